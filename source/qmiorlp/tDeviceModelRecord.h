// The constant description of every board model the plug-in serves: what the board has, how its
// generation and family are tagged, and which supervisors, experts, calibrators and managers
// serve it (by class name). Nothing writes a record; readers find theirs by product id and keep
// the pointer.
//
// Some words carry only a value here; the code that reads them gives them their meaning. Where a
// reader knows a member under another name, the member's comment says so.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qmior/tScaledValue.h"

namespace nQVELRLP100 {

using nQVELR100::tScaledRange;

struct tCalRanges;

// Four ASCII characters, the first one in the lowest byte.
constexpr uint32_t makeTag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

inline constexpr uint32_t kEngineTagZORA = makeTag(" zor");    // older generation
inline constexpr uint32_t kEngineTagDravik = makeTag(" drk");  // newer generation
inline constexpr uint32_t kFamilyTagOstrel = makeTag("  os");
inline constexpr uint32_t kGenerationTagYld = makeTag(" yld");
inline constexpr uint32_t kGenerationTagYlp = makeTag(" ylp");
inline constexpr uint32_t kGenerationTagPell = makeTag("pell");
inline constexpr uint32_t kGenerationTagNp = makeTag("  np");
inline constexpr uint32_t kGenerationTagNp2 = makeTag(" np2");
static_assert(kEngineTagZORA == 0x726f7a20 && kEngineTagDravik == 0x6b726420);

inline constexpr uint32_t kOlderCounterMaximum = 16777216;    // 2^24
inline constexpr uint32_t kNewerCounterMaximum = 4294967295;  // 2^32 - 1

// A hardware counter's range.
struct tCounterLimits {
    uint32_t minimum;
    uint32_t maximum;
};

struct tModelFlagsRecord {
    uint32_t leadingWords[2];  // 1, 0
    uint32_t modelFlags[2];    // both 1 on PCI-Z820, PCI-Z822, PCI-Z880 and PXI-Z880
};

// ---- analog input -------------------------------------------------------------------------

// Codes of the internal sources an internal channel connects to the converter's inputs.
inline constexpr uint32_t kInputSelectorNone = 4294967295;
inline constexpr uint32_t kInputSelectorAOGround = 256;
inline constexpr uint32_t kInputSelectorAIGround = 257;
inline constexpr uint32_t kInputSelectorCalibrationReference = 261;
inline constexpr uint32_t kInputSelectorCalibrationSourceMiddle = 271;
inline constexpr uint32_t kInputSelectorCalibrationSourceHigh = 272;
inline constexpr uint32_t kInputSelectorAO0 = 300;
inline constexpr uint32_t kInputSelectorAO1 = 301;
inline constexpr uint32_t kInputSelectorAOX = 332;

struct tModelInternalChannel {
    const char16_t* name;  // such as u"_calref_vs_aignd"
    uint32_t positiveInput;
    uint32_t negativeInput;
};

struct tModelAIGainRecord {
    // Null-terminated; the first entry is always "_external_channel". Known to the channel
    // experts as the front end's internal-channel list.
    const tModelInternalChannel* const* internalChannels;
    uint32_t gainWords[8];
};

// One row of a model's range table; a row with a null range ends the table.
struct tModelAIRangeRow {
    const tScaledRange* range;
    uint32_t gainCode;
    uint32_t reserved;
};

// Kinds 0 to 4, 10 and 11 remove their candidate, kinds 5 to 9 keep only it.
struct tAIFrontEndConstraint {
    uint32_t kind;
    const tScaledRange* value;  // the address of one of the candidates
    uint32_t firstMatch;
    uint32_t secondMatch;  // kinds 3, 4, 8 and 9 only
};

// The input ranges a channel may have. Known to the channel experts as the range constraint set.
struct tModelAIRangeSet {
    // Null-terminated; each entry is one of the shared scaled-range constants, so a candidate is
    // recognised by its address.
    const tScaledRange* const* candidates;
    const tModelAIRangeRow* rangeTable;               // the gain-code table
    const tAIFrontEndConstraint* const* constraints;  // null on every model
};

// Capability records of the input front end that no model of the table has; their layout is the
// analog input experts'.
struct tModelAICurrentScalingRecord {
    double scale;  // the input range's divisor and multiplier
    double upperLimit;
    double lowerLimit;
    uint32_t flag;  // non-zero: no current scaling
};

struct tModelAIResistanceRecord {
    double upperLimit;
    double lowerLimit;
    // Zero-terminated allowed resistance configurations for the measurement types 10278 and
    // 10301.
    const uint32_t* configurations10278;
    const uint32_t* configurations10301;
};

struct tModelAIBridgeRecord {
    uint32_t flag;  // non-zero: a quarter bridge (135 = 10270) is unlimited, in unit 5
    double upperLimit;
    double lowerLimit;
};

// One excitation a front end can give: its kind (0 nothing chosen yet, 1 an internal level,
// 2 external, 3 none), its value and a code carried into the scanning front end's record.
struct tAIExcitationRecord {
    uint32_t kind;
    nQVELR100::tScaledValue value;
    uint32_t code;
};
inline constexpr uint32_t kExcitationInitial = 0;
inline constexpr uint32_t kExcitationInternal = 1;
inline constexpr uint32_t kExcitationExternal = 2;
inline constexpr uint32_t kExcitationNone = 3;
// The three records every excitation sub-expert knows; a capability offers the external and the
// no-excitation record by these addresses.
extern const tAIExcitationRecord kInitialExcitationRecord;   // {0, 0 V, 10442}
extern const tAIExcitationRecord kExternalExcitationRecord;  // {2, 0 V, 11456}
extern const tAIExcitationRecord kNoExcitationRecord;        // {3, 0 V, 10442}

// The largest current or voltage level; with flag 0 the largest level offered counts instead.
struct tModelAIExcitationLimit {
    uint32_t flag;
    nQVELR100::tScaledValue maximum;
};

// A level offered only when the channel's positive input code (condition 0), negative input
// code (1) or measurement-type code (2) equals the value; any other condition never.
struct tModelAIExcitationCondition {
    uint64_t condition;
    const tAIExcitationRecord* record;
    uint32_t value;
};

struct tModelAIExcitationTable {
    const void* unusedFirst;
    const tModelAIExcitationLimit* currentLimit;
    const void* unusedThird;
    const tModelAIExcitationLimit* voltageLimit;
    const tAIExcitationRecord* const* available;            // null-terminated; always offered
    const tModelAIExcitationCondition* const* conditional;  // null-terminated
};

struct tModelAIExcitationRecord {
    const tModelAIExcitationTable* table;
    uint32_t perChannelFlag;  // non-zero: channels may differ
};

// Known to the channel experts as the channel front-end description.
struct tModelAIInputRecord {
    uint32_t sharedFilterWord;  // 0 on every model
    uint32_t reservedWords[3];
    const tModelAIGainRecord* gain;
    uint32_t reservedOne;   // 1
    uint32_t cutoffCount;   // low-pass filter cutoffs
    const double* cutoffs;  // hertz, ascending; null when none
    uint64_t reserved;
    const tScaledRange* inputRange;  // the default input range
    double upperInputLimit;          // volts; the interval description's limits
    double lowerInputLimit;
    const tModelAICurrentScalingRecord* currentScaling;  // null on every model
    const tModelAIResistanceRecord* resistance;          // null on every model
    const uint32_t* negativeInputOffset;                 // null on every model
    uint64_t reservedBeforeRanges;
    const tModelAIRangeSet* rangeSet;
    uint64_t autoZeroCapability;                 // only bit 31 is read; 0 on every model
    const tModelAIBridgeRecord* bridge;          // null on every model
    const tModelAIExcitationRecord* excitation;  // null on every model
};

struct tModelConverterPair {
    uint32_t first;
    uint32_t second;
};

struct tModelADCRecord {
    uint32_t leadingWord;              // 16777215
    uint32_t resolution;               // bits; samples are 16-bit below 17 bits, else 32-bit
    uint32_t piecewiseFlag;            // 1; 0 would select the piecewise scaling stage
    uint32_t alternativeResolution;    // the resolution again
    uint32_t extraConversionsPerScan;  // also the extra-sample count of the timing expert
    uint32_t minimumSampleDivisor;     // the fastest sample period again
    // -1 as a signed word where the divisor is unbounded; read as the unsigned maximum
    // sample divisor.
    uint32_t maximumSampleDivisor;
    uint32_t converterWordC;
    uint32_t converterWordD;
    uint32_t scanningFlag;                     // 0 on every model
    const uint32_t* olderConverterWords;       // older generation: {0, 0, 1, 12590} or {0, 0, 0}
    const uint32_t* newerConverterWords;       // newer generation: {0}
    const tModelConverterPair* converterPair;  // older generation only
};

struct tModelAIFrontEndRecord {
    const tModelADCRecord* adc;
    const tModelAIInputRecord* input;
    // Ticks of the 20 MHz timebase, equal on every model. Also the sample-clock divisor of the
    // calibration readings, and the two converter divisors (one channel, more channels).
    uint32_t fastestSamplePeriod;
    uint32_t fastestConvertPeriod;
    uint64_t reserved;
};

// Known to the AI experts as the AI timing record and the divisor-limit record.
struct tModelAICounterRecord {
    uint32_t reservedWords[5];
    tCounterLimits startDelay;
    tCounterLimits sampleDivisor;
    tCounterLimits pretrigger;
    // Its minimum (2) is also the twelfth word that the immediate-tap settings read as "the
    // second table's word".
    tCounterLimits posttrigger;
    uint32_t reservedOne;  // 1
    uint32_t reservedZero;
    const uint32_t* olderTimingWords;  // older generation: nine words
    const uint32_t* newerTimingWords;  // newer generation: two words
};

// The on-board calibration component of the " ylp" and "pell" lines; one record per side.
struct tModelPellunRecord {
    uint32_t side;                  // 0 AI, 1 AO
    uint32_t sideWord;              // 128 on the AI side, 192 on the AO side
    uint32_t reservedBytes;         // 32; also the FIFO threshold in bytes of the AI data format
    uint32_t blockWord;             // 4
    const char* const* imageNames;  // below the install folder's "fpgaFiles/"
    const char* furtherImage;       // "" on the "pell" line
    uint32_t largeFIFOMark;         // 4096; also the AO experts' half-memory transfer bound
    uint32_t reserved;
};

// Known to the AI experts as the memory descriptor, the AI memory record, the AI data format
// record and the count record.
struct tModelAIDataPathRecord {
    uint32_t memorySize;      // AI FIFO or on-board memory size
    uint32_t transferWidth;   // 4
    uint32_t bytesPerSample;  // 2
    uint32_t leftJustifiedFlag;
    const uint32_t* olderDataPathWords;  // older generation: {0, 0, 0, 10348}
    // The on-board calibration component (its image names, its threshold); null without one.
    const tModelPellunRecord* component;
};

struct tModelAnalogTriggerClassTable {
    const char* supervisor;
    const char* subExpert;
    const char* chipSubExpert;
};

struct tModelAnalogTriggerRecord {
    uint32_t kind;             // 0, 1 or 2
    uint32_t levelResolution;  // bits
    uint32_t hasDedicatedSource;
    uint32_t reserved;
    double dedicatedSourceUpper;  // volts
    double dedicatedSourceLower;
    const char* const* dedicatedSourceTerminals;  // null-terminated, or null
    uint32_t codesDescending;
    uint32_t invertedByDefault;
    uint32_t asymmetricHysteresisRange;
    uint32_t reservedAfterFlags;
    const tModelAnalogTriggerClassTable* classes;
};

// Known to the AI experts as the capability record, the AI DMA record and the flag record.
struct tModelAIOptionRecord {
    uint32_t enabledFlags[3];  // all set; the first is the DMA-available flag
    uint32_t force6284Flag;
    uint32_t unbufferedDMAFlag;
    uint32_t singlePointDMAFlag;
    uint32_t unbufferedDMASampleWidth;
    uint32_t customThresholdFlag;  // also the FIFO flag
    double trailingValue;          // 1e-8 on PXIe-Z866, the only record that has it; 0 elsewhere
};

struct tModelAIClassTable {
    const char* adcSupervisor;
    const char* deviceFIFOSupervisor;
    const char* dmaTapSupervisor;
    const char* immediateTapSupervisor;
    const char* immediateDMATapSupervisor;
    const char* interruptTapSupervisor;
    const char* scanningFrontEndSupervisor;
    const char* subsystemSupervisor;
    const char* timingControllerSupervisor;
    const char* waitForNextSampleClockSupervisor;
    const char* timingExpert;
    const char* sampleOutputRouteExpert;
};

struct tModelAIRecord {
    uint32_t channelCount;
    const tModelAIFrontEndRecord* frontEnd;
    const tModelAICounterRecord* counters;
    const tModelAIDataPathRecord* dataPath;
    const tModelAnalogTriggerRecord* analogTrigger;  // null without an analog trigger
    uint32_t modeFlags[4];       // the last three are also known as the three mode flags
    uint32_t couplingCheckWord;  // 0; non-zero would check the coupling of shared channels
    const tModelAIOptionRecord* options;
    const tModelAIClassTable* classes;
    uint32_t forcedUnsignedFlag;
    uint32_t committedRangeFlag;
    // Also the hardware-timed-single-point flag (the flag for 12522) of the AI experts.
    uint32_t pairedChannelsFlag;
    uint32_t physicalChannelChangeFlag;
};

// ---- analog output ------------------------------------------------------------------------

struct tModelAOClassTable {
    const char* dacSupervisor;
    const char* immediateWriterSupervisor;
    const char* unusedSupervisors[3];  // ""
    const char* timingSupervisor;
};

// A DAC range the board cannot change; no model has one. It applies while enabled is not 0.
struct tModelAOFixedRangeRecord {
    uint32_t enabled;
    double low;
    double high;
};

struct tModelAOUpdateDivisor {
    // 2; also the mode count. The AO timing expert acts only when it is non-zero.
    uint32_t minimum;
    uint32_t fastest;  // 5, 80 on PCI-Z890
    uint32_t fastestAgain;
    uint32_t maximum;  // the AO timing expert divides by it for the update counter
};

struct tModelAORecord {
    // 2; the AO device expert divides the channel property by it. Also read as the bytes per
    // sample and as the AO channel count.
    uint32_t channelWord;
    uint32_t resolution;  // bits
    uint32_t bufferSize;  // samples of the AO FIFO or on-board memory
    uint32_t indexBound;  // also the sample alignment
    uint32_t calibrationChannelCount;
    uint32_t channelCount;
    const tModelPellunRecord* component;  // the on-board memory and its image names, or null
    uint32_t offsetBinaryFlag;
    uint32_t unipolarFlag;
    double unipolarUpperLimit;
    double unipolarLowerLimit;
    uint32_t bipolarFlag;  // 1
    uint32_t reservedAfterBipolar;
    double outputUpperLimit;  // volts; the DAC range limits
    double outputLowerLimit;
    double referenceUpperLimit;  // volts; the channel's output limits
    double referenceLowerLimit;
    uint32_t reservedWords[4];
    uint32_t referenceWord;           // 1
    uint32_t referenceCount;          // 1
    const double* externalReference;  // the reference values: {10}
    uint32_t offsetWord;              // 0
    uint32_t offsetCount;             // 1; the offset attributes are served only above 1
    const double* offsetValues;       // {0}
    double externalInputUpperLimit;   // 0
    double externalInputLowerLimit;
    const char* const* externalReferenceTerminals;  // null on every model
    const char* const* externalOffsetTerminals;     // null on every model
    uint32_t topCodeFlag;                           // 1 on the older generation
    const tModelAOFixedRangeRecord* fixedDACRange;  // null; also the optional output-range record
    uint32_t consecutiveChannelsFlag;               // 0
    uint32_t optionWords[4];                        // 1, 0, 1, 1
    uint32_t pairWords[2];                          // 1, 1
    uint32_t transferWord;                          // 2
    uint32_t default6287Flag;                       // 0; the AO device expert reads it
    tCounterLimits repeatLimits;                    // the maximum is the repeat maximum
    tCounterLimits sampleCountLimits;               // minimum finite samples, chunk maximum
    tCounterLimits startDelay;
    tModelAOUpdateDivisor updateDivisor;
    uint32_t fixedDivisor;         // 0
    uint32_t newerGenerationWord;  // 1 on the newer generation
    uint32_t reservedBeforeDeviceWord;
    uint32_t deviceExpertWord;          // 0; the AO device expert reads it
    uint32_t defaultTransferMechanism;  // 0, 1 or 2 for 10054, 10204 and 12590
    const tModelAOClassTable* classes;
    const uint32_t* olderOptions;  // older generation: fourteen words
    const uint32_t* newerOptions;  // newer generation: six words
    uint32_t reservedBeforeFlags;
    uint32_t hardwareTimedSinglePointFlag;  // the flag for 12522
    uint32_t secondFlag;
    uint32_t reservedTrailing;
};

// ---- static digital I/O, EEPROM, calibration -----------------------------------------------

struct tModelDIOPortRecord {
    uint32_t generationWord;  // 0 older, 1 newer
    uint32_t lineCount;
    uint32_t portWord;
    uint32_t reserved;
    const char* supervisor;   // the port's runtime supervisor, "" when none
    uint32_t clockedCapable;  // correlated (clocked) digital I/O
    uint32_t reservedTrailing;
};

struct tModelDIOPortTable {
    uint32_t generationWord;                  // 0 older, 1 newer
    const tModelDIOPortRecord* const* ports;  // null-terminated, by port number
    const uint32_t* portWords;
    uint32_t wordA;
    // 1, 2 or 3: the newer driver client offers the programmable power-up device expert.
    uint32_t powerUpStateCapability;
};

struct tModelEEPROMRecord {
    uint32_t formatKind;  // 8, 9 or 0
    const char* supervisor;
    uint32_t calibrationLayout;  // the board calibration layout number
    const char* runtimeManager;
    int32_t reservedMinusOne;
    uint32_t reservedWords[3];
};

// External reference limits, volts.
struct tModelReferenceLimits {
    double maximum;
    double minimum;
};

// One older calibration layout table: the calibration DAC controller it belongs to and the board
// calibration layout it describes.
struct tModelCalibrationLayoutTable {
    uint32_t controller;  // 0 AI, 1 AO
    uint32_t layoutNumber;
};

// Known to the calibration managers as the reference-voltage pair (AI and AO controller entries).
struct tModelCalibrationLayout {
    const tModelCalibrationLayoutTable* aiController;
    const tModelCalibrationLayoutTable* aoController;
};

inline constexpr uint32_t kTemperatureSensorDS1620 = 1;
inline constexpr uint32_t kTemperatureSensorLM50 = 2;
inline constexpr uint32_t kTemperatureSensorAD7814 = 3;

struct tModelCalibrationRecord {
    const char* boardCalibrator;
    const char* aiCalibrationDataRetriever;
    const char* aoCalibrationDataRetriever;
    const char* analogTriggerCalibrationDataRetriever;  // "" when none
    const char* referenceVoltageSupervisor;             // "" on the newer generation
    const char* calibrationPWMSupervisor;
    const char* temperatureSensorSupervisor;  // "" when the sensor is read through AI
    const tCalRanges* calibrationRanges;      // newer generation only
    // Null-terminated; an external reference value must lie within the first entry.
    const tModelReferenceLimits* const* externalReferenceLimits;
    const char* calibrationManager;
    uint32_t contextKind;          // 15856
    uint32_t storedValueWords[3];  // the first is also the count of stored calibration values
    uint32_t recordValue;          // 12; the calibration managers answer it
    uint32_t reserved;
    const tModelCalibrationLayout* olderCalibrationLayout;  // older generation only
    uint32_t temperatureSensorKind;
    uint32_t temperatureInversionFlag;  // 0
    uint32_t lineWord;                  // 1 on the " yld" and " ylp" lines, 2 on the others
    uint32_t externalCalibrationSupported;
    uint32_t selfCalibrationSupported;
    double outputRangeScale;  // 0
    uint32_t reservedTrailing;
};

// ---- routing ------------------------------------------------------------------------------

inline constexpr uint32_t kChannelKindAO = 1;
inline constexpr uint32_t kChannelKindAI = 2;
inline constexpr uint32_t kChannelKindCounter = 3;  // also the frequency output
inline constexpr uint32_t kChannelKindDigital = 4;  // a port or a line

// Markers of a descriptor's index lists.
inline constexpr int32_t kTerminalConfigurationSkipped = 4;
inline constexpr int32_t kTerminalConfigurationListEnd = 5;
inline constexpr int32_t kChannelUsageListEnd = 33;

// The framework's terminal-configuration values, indexed 0 to 3.
extern const uint32_t kTerminalConfigurationCodes[4];
// The framework's usage-type values, indexed 0 to 32.
extern const uint32_t kChannelUsageCodes[33];

// The index lists every AI channel descriptor shares. Code that tells descriptors apart by their
// lists compares these addresses.
extern const int32_t kAITerminalConfiguration12529List[2];  // index 1 only
extern const int32_t kAITerminalConfiguration10106List[2];  // index 0 only
extern const int32_t kAIUsageTypeList[10];

// The head every channel descriptor has; `kind` and the device expert tell which tail follows.
struct tModelChannelDescriptor {
    uint32_t kind;
    const char16_t* name;  // physical channel name, such as u"ai0" or u"port0/line3"
    uint32_t code;         // 0, 1 or 2
    // Indexes into kTerminalConfigurationCodes ending with 5; 4 stands for none. Shared lists,
    // compared by identity.
    const int32_t* terminalConfigurations;
    const int32_t* usageTypes;  // indexes into kChannelUsageCodes ending with 33
    const char* deviceExpert;   // "" for a port
    uint32_t lineFlag;          // 1 on a digital line
    uint32_t reserved;
};

// An optional configuration of a channel; no descriptor has one.
struct tModelChannelConfiguration {
    uint32_t number;
    const char16_t* name;
};

struct tModelAIChannelDescriptor : tModelChannelDescriptor {
    uint32_t channelNumber;        // also the first front-end code (positive input index)
    uint32_t secondChannelNumber;  // the channel number plus 8 (negative input index)
    int32_t thirdInput;            // -1, none
    const tModelChannelConfiguration* configuration;  // null
    uint32_t reservedAfterConfiguration;
    uint32_t variant;  // 3 on the " yld" and " ylp" lines, 1 on the others
    uint32_t reservedAfterVariant;
    const char* narrowName;  // ""
};

struct tModelAOChannelDescriptor : tModelChannelDescriptor {
    uint32_t channelNumber;
    uint32_t reservedTail;
};

using tModelChannelList = const tModelChannelDescriptor* const*;

// A port: a digital descriptor with an empty device expert.
struct tModelPortDescriptor : tModelChannelDescriptor {
    uint32_t hardwarePort;
    uint32_t reservedWords[3];
    uint32_t portInformationWord;  // 1, copied into the port's physical channel information
    uint32_t reservedAfterInformation;
    tModelChannelList lines;  // whose names become the port's line names
};

// A line: a digital descriptor with a device expert.
struct tModelLineDescriptor : tModelChannelDescriptor {
    uint32_t hardwarePort;
    uint32_t lineNumber;  // within the hardware port: "port2/line0" may be line 8 of port 1
};

// Counters of the newer generation carry a tail; the older ones are plain heads.
struct tModelCounterDescriptor : tModelChannelDescriptor {
    uint32_t counterTail[2];  // 4, 0
};

// Known to the AI experts as the AI terminal pin list; ascending by terminal index.
struct tModelTerminalEntry {
    int32_t terminalIndex;
    const char16_t* connectorName;  // empty in every entry
    uint32_t pin;
};

struct tModelTerminalEntryRange {
    const tModelTerminalEntry* begin;
    const tModelTerminalEntry* end;  // past the last
};

struct tModelConnectionRecord {
    const char* const* connectionNames;  // null-terminated accessory connection kinds
    uint64_t reserved;
};

struct tModelRoutingRecord {
    const char* routableRegistrar;
    uint32_t leadingWords[2];  // 1, 1
    tModelChannelList aiChannels;
    tModelChannelList secondAIChannels;  // null on every model
    tModelChannelList thirdAIChannels;   // null on every model
    tModelChannelList aoChannels;        // null without analog output
    tModelChannelList portsAndLines;
    tModelChannelList counters;  // counters and the frequency output
    const tModelTerminalEntryRange* terminalEntries;
    const tModelConnectionRecord* connections;
    uint32_t accessoryConnectorIndex;  // 0
    const char* accessoryName;         // "" on every board
    uint32_t accessoryNameLookupFlag;  // 0
    uint32_t thirdInputGroundFlag;     // 1 on PCI-Z890
    uint32_t channelUsageCodeCount;    // 33
    uint32_t reserved;
};

// ---- clocked digital I/O, images, auxiliary, timing, bus, line filter -----------------------

struct tModelCDIOClassTable {
    const char* inputDMATapSupervisor;
    const char* inputFIFOSupervisor;
    const char* inputInterruptTapSupervisor;
    const char* inputImmediateTapSupervisor;
    const char* outputDMATapSupervisor;
    const char* outputFIFOSupervisor;
    const char* outputInterruptTapSupervisor;
    const char* outputImmediateTapSupervisor;
};

struct tModelCDIORecord {
    uint32_t fifoDepth;   // samples
    uint32_t sampleSize;  // bytes
    uint32_t onboardRegeneration;
    uint32_t hardwareTimedSinglePointFlag;  // the flag for 12522; 0
    const tModelCDIOClassTable* classes;
    double maximumInputRate;
    double maximumOutputRate;
};

struct tModelConfigurationImageRecord {
    const char* imageFile;  // below the install folder's "fpgaFiles/"
    uint64_t reserved;
    uint32_t imageKind;  // 2
    uint32_t reservedTrailing;
};

struct tModelAuxRateEntry {
    const double* values;  // zero-terminated
    double value;
};

struct tModelAuxLimitsEntry {
    uint32_t leadingWords[2];  // 1, 1
    uint32_t flag;             // 0 on PXIe-Z866
    uint32_t reserved;
    double first;
    double second;
};

struct tModelAuxRecord {
    const tModelAuxRateEntry* rates;
    const double* olderLineValue;  // on the " yld" and " ylp" lines only
    const double* auxiliaryValue;
    const tModelAuxLimitsEntry* limits;
};

struct tModelTimingRecord {
    double timebaseRate;  // hertz
    double rate;
    const uint32_t* timebaseDivisors;            // zero-terminated
    const char16_t* const* timebaseNames;        // parallel to the divisors
    uint32_t timebaseExportFlag;                 // also the master-timebase flag
    const char16_t* const* masterTimebaseNames;  // null on the newer generation
    uint32_t referenceClockFlag;
    double referenceRate;
    uint32_t referenceRateCount;
    const double* referenceRates;
    const char16_t* const* referenceRateTerminals;
    const char16_t* defaultTimebase;
    const char* const* timebaseSubExpert;  // the class name of the timebase sub-expert
    uint32_t exportRoute;                  // 1
};

struct tModelBusRecord {
    uint32_t busKind;  // 2 PCI, 3 PXI, 7 PXI Express
    uint32_t reserved;
    uint32_t dmaWord;  // 3, or 8 on the newer generation
    uint32_t wordB;
    const uint32_t* busOptions;  // {1, 0, 1, 10050}
    uint64_t reservedBeforeCode;
    uint32_t busCode;  // the ninth word: 3, 4 or 6
    uint32_t reservedTrailing;
};

struct tModelLineFilterRecord {
    uint32_t pfiLineCount;  // filterable lines
    uint32_t busLineCount;  // 8
    uint32_t reservedOne;
    uint32_t reservedWords[5];
    uint32_t settingCount;
    uint32_t reserved;
    const double* intervals;  // seconds, one per setting
};

struct tModelIdentityBlock {
    uint32_t leadingWord;  // 1
    uint32_t familyTag;
    uint32_t identityFlagA;     // PXI-Z840, PXI-Z850, PCI-Z890 and PXIe-Z866
    uint32_t identityFlagB;     // the "pell", "  np" and " np2" lines
    uint32_t constantWords[3];  // 1, 1, 1
    uint32_t reserved;
    const char* modelName;
    uint32_t trailingOne;
    uint32_t trailingZero;
};

struct tDeviceModelRecord {
    const char* modelName;
    uint32_t productId;
    uint32_t engineTag;
    uint32_t familyTag;
    uint32_t generationTag;
    uint32_t headerWords[2];  // 1, 3
    const char* pinoutHelpTopic;
    const tModelFlagsRecord* flags;  // null on the newer generation
    const tModelAIRecord* analogInput;
    const tModelAORecord* analogOutput;  // null without analog output
    const tModelDIOPortTable* staticDIO;
    const tModelEEPROMRecord* eeprom;
    const tModelCalibrationRecord* calibration;
    const tModelRoutingRecord* routing;
    const tModelCDIORecord* clockedDIO;                        // null without clocked digital I/O
    const tModelConfigurationImageRecord* configurationImage;  // null without an image
    const tModelAuxRecord* auxiliary;
    const tModelTimingRecord* timing;
    uint32_t reservedOne;  // 1
    const tModelBusRecord* bus;
    const tModelLineFilterRecord* lineFilter;  // newer generation only
    tModelIdentityBlock identity;
};

inline constexpr uint32_t kDeviceModelCount = 18;
extern const tDeviceModelRecord* const kDeviceModelTable[kDeviceModelCount];

// The first record with the product id. None: -223747 (also over a warning) and null. Nothing
// with an error in the status.
const tDeviceModelRecord* findDeviceModelRecord(uint32_t productId, int32_t& status);
// For tests only: the search finds these records (not owned; null or 0 ends it) before the
// table's, so that experts can meet boards the table does not have.
void setDeviceModelRecordsForTests(const tDeviceModelRecord* const* records, std::size_t count);

}  // namespace nQVELRLP100
