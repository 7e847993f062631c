// The device-level expert of every analog output task: its channel experts, the buffer
// library's DMA output expert, the calibration-data retriever, the seven settings managers, the
// device attributes, the physical-channel map and the ground-DAC-reference strategy.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qbuf/iOutputDMADataTransferExpert.h"
#include "qbuf/tBufferOutputStreamSettings.h"
#include "qbuf/tDMAConfigParamBlock.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iAttributeRetrievalStrategy.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/streamFlavors.h"
#include "qexp/tAttribute.h"
#include "qexp/tTerminal.h"
#include "qhwc/tQDCConfiguration.h"
#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "qmiox/ao/tGroundDACReferenceCommittalStrategy.h"
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/factoryDeleters.h"
#include "qmiox/tSettingsManager.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQVELX100 {

// Takes the analog output part of a task on one device from its configuration to a chosen writer
// and a filled set of driver settings. Channels are created after initialize, analyzeChannels
// condenses their settings into one record, and compile turns that record into a transfer path, a
// request condition and, where the path streams, a data terminal. These decisions stay in the
// object, where the getters and the later commit, start, stop and uncommit calls find them.
// Analysis therefore has to come before compile. On-demand reads keep separate state, in which
// reading the flags leaves channel names behind for a following read.
class tAORefactorChannelExpert;
class tWaitForNextSampleClockExpert;

// Every base is inherited virtually, so bases they have in common, such as tObject, exist once in
// the object. The language forbids static_cast from a virtual base down to this class; code that
// holds only an interface pointer needs dynamic_cast or queryExpertInterface to reach another
// part.
class tAORefactorDeviceExpert : public virtual nQOBJ100::tObject,
                                public virtual nQEXP200::iDeviceExpertAccessor,
                                public virtual nQEXP200::iDeviceExpert,
                                public virtual nQMEX200::iTerminalProviderExpert,
                                public virtual nQEXP200::iControlProviderExpert,
                                public virtual nQEXP200::iAttributeProvider,
                                public virtual nQEXP200::iAttributeRetrievalStrategy {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tNameList = std::vector<tName>;
    using tAdder = nQEXP200::iControlProviderExpert::tAdder;

    static constexpr const char* kClassName = "nQVELX100::tAORefactorDeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/aoRefactor/tAORefactorDeviceExpert";
    // The Line constants are fixed numbers, not __LINE__, so moving code does not change the
    // position that is reported. They are not sorted either: kChannelMapLine is 455 although it
    // stands after 611. Keep a value when the code around its use moves.
    static constexpr uint32_t kSecondInitializeLine = 212;
    static constexpr uint32_t kNotInitializedLine = 218;
    static constexpr uint32_t kNoAORecordLine = 301;
    static constexpr uint32_t kChildListLine = 488;
    static constexpr uint32_t kNoPhysicalChannelLine = 520;
    static constexpr uint32_t kUnknownChannelLine = 531;
    static constexpr uint32_t kDACInUseLine = 545;
    static constexpr uint32_t kNotConsecutiveLine = 559;
    static constexpr uint32_t kChannelListLine = 611;
    static constexpr uint32_t kChannelMapLine = 455;
    static constexpr uint32_t kNoChannelsLine = 640;
    static constexpr uint32_t kChannelsDisagreeLine = 672;
    static constexpr uint32_t kOnboardWithoutRegenerationLine = 684;
    static constexpr uint32_t kOnboardWithoutTransferLine = 691;
    static constexpr uint32_t kGroundingNotAllowedLine = 742;
    // There is no error code of its own for this position; kErrGroundingNotAllowed is the only
    // grounding code, and the line number is what tells the two grounding cases apart.
    static constexpr uint32_t kNotGroundableLine = 736;
    static constexpr uint32_t kBufferAboveOnboardLine = 806;
    static constexpr uint32_t kCountTooLargeLine = 826;
    static constexpr uint32_t kBufferWithoutTimingLine = 851;
    static constexpr uint32_t kOnboardSizeLine = 913;
    // Shares kErrOnboardSizeNotAllowed with kOnboardSizeLine, which is why
    // _reportOnboardSizeNotAllowed takes the line as a parameter: 913 and 936 mark two different
    // checks behind the same code.
    static constexpr uint32_t kOnboardSizeNotInTableLine = 936;
    static constexpr uint32_t kOnboardBytesLine = 955;
    // The writer and stream configuration.
    static constexpr uint32_t kWaitModeNotBufferedLine = 1012;
    static constexpr uint32_t kDeepMemoryInterruptsLine = 1071;
    static constexpr uint32_t kBufferBelowChunkLine = 1104;
    static constexpr uint32_t kBufferWithoutTransferLine = 1131;
    static constexpr uint32_t kOnboardOnlyBufferedLine = 1139;
    static constexpr uint32_t kWriterCountLine = 1166;
    static constexpr uint32_t kSamplesNotAlignedLine = 1205;
    static constexpr uint32_t kBufferNotAlignedLine = 1214;
    static constexpr uint32_t kTransferNotWholeWordsLine = 1312;
    static constexpr uint32_t kBufferNotMultipleLine = 1330;
    static constexpr uint32_t kTimingListLine = 1431;
    static constexpr uint32_t kSinglePointWithoutPIOLine = 1478;
    static constexpr uint32_t kNoBufferWithoutPIOLine = 1486;
    static constexpr uint32_t kSinglePointWithBufferLine = 1497;
    static constexpr uint32_t kOnboardOnlyPacedLine = 1521;
    static constexpr uint32_t kOnboardOnlySinglePointLine = 1527;
    static constexpr uint32_t kWaitExpertLine = 1589;
    // The on-demand retrieval.
    static constexpr uint32_t kRetrievalCountLine = 1702;
    static constexpr uint32_t kRetrievalNamesLine = 1731;
    // Belongs to kErrNamesNotFresh: the names were asked for when no flags read had left a new
    // list behind.
    static constexpr uint32_t kNamesNotFreshLine = 1763;
    static constexpr uint32_t kNotRetrievedLine = 1777;

    // The codes are negative int32_t values and match the Line constants by name, for example
    // kErrDACInUse with kDACInUseLine. There are fewer codes than lines, so adding a check does
    // not always need a new code, but it does need its own line to remain distinguishable.
    static constexpr int32_t kErrNotAnAOChannel = -200170;
    static constexpr int32_t kErrDACInUse = -200371;
    static constexpr int32_t kErrNotConsecutive = -200219;
    static constexpr int32_t kErrChannelsDisagree = -200106;
    static constexpr int32_t kErrOnboardWithoutRegeneration = -200656;
    static constexpr int32_t kErrOnboardWithoutTransfer = -200819;
    static constexpr int32_t kErrGroundingNotAllowed = -200669;
    static constexpr int32_t kErrOnboardSizeNotAllowed = -200077;
    static constexpr int32_t kErrBufferAboveOnboard = -200341;
    static constexpr int32_t kErrCountTooLarge = -50175;
    static constexpr int32_t kErrBufferWithoutTiming = -200217;
    static constexpr int32_t kErrWaitModeNotBuffered = -200923;
    static constexpr int32_t kErrDeepMemoryInterrupts = -200452;
    static constexpr int32_t kErrBufferBelowChunk = -200294;
    static constexpr int32_t kErrBufferWithoutTransfer = -200767;
    static constexpr int32_t kErrOnboardOnlyBuffered = -200169;
    static constexpr int32_t kErrSamplesNotAligned = -200692;
    static constexpr int32_t kErrBufferNotAligned = -200693;
    static constexpr int32_t kErrTransferNotWholeWords = -200917;
    static constexpr int32_t kErrBufferNotMultiple = -200877;
    static constexpr int32_t kErrSinglePointWithoutPIO = -200769;
    static constexpr int32_t kErrNoBufferWithoutPIO = -200768;
    static constexpr int32_t kErrSinglePointWithBuffer = -200690;
    static constexpr int32_t kErrOnboardOnlyPaced = -200830;
    static constexpr int32_t kErrOnboardOnlySinglePoint = -200995;
    static constexpr int32_t kErrNamesNotFresh = -201194;

    // Attribute values the analysis and the compile test.
    static constexpr int32_t kRegenerationAllowed = 10097;
    static constexpr int32_t kRegenerationNotAllowed = 10158;
    // Values of attribute 308, the transfer mechanism kept in tAnalysis::first308. That field is
    // uint32_t while these constants are int32_t, so a comparison mixes signedness; the values are
    // positive, which keeps it exact.
    static constexpr int32_t kProgrammedIO = 10264;
    static constexpr int32_t kDMA = 10054;
    static constexpr int32_t kInterrupts = 10204;
    // Counts as a DMA path in _isDMAPath. A test against kDMA alone would leave USB bulk tasks out
    // of whatever the two mechanisms share.
    static constexpr int32_t kUSBBulk = 12590;
    static constexpr uint32_t kDefaultBufferWithTransfer = 1000;
    // Request conditions (6204) and wait modes (8881).
    static constexpr int32_t kOnboardMemoryEmpty = 10235;
    // The request conditions are values of 6204, and the one finally chosen is kept in
    // tAnalysis::first6204, from where getRequestCondition returns it.
    static constexpr int32_t kOnboardMemoryHalfFullOrLess = 10239;
    static constexpr int32_t kOnboardMemoryNotFull = 10242;
    static constexpr int32_t kWaitForInterrupt = 12524;
    static constexpr int32_t kPoll = 12525;
    static constexpr int32_t kYield = 12547;
    // Control codes of the committed parts.
    static constexpr uint32_t kCommit = 1;
    // Commit, start, stop and uncommit are numbered 1 to 4 in the order in which a task passes
    // through them.
    static constexpr uint32_t kStart = 2;
    static constexpr uint32_t kStop = 3;
    static constexpr uint32_t kUncommit = 4;
    // Start has an extra first phase and stop an extra second phase, each with its own code, so a
    // part that takes part in them must tell 4100 from kStart and 4101 from kStop.
    static constexpr uint32_t kStartFirstPhase = 4100;
    static constexpr uint32_t kStopSecondPhase = 4101;
    // Control code for reading the flags of 10730; 260 does the same for 10732. It reaches the
    // shared helper _retrieveChannelFlags as controlCode, so both attribute pairs can use one
    // implementation.
    static constexpr uint32_t kRead10730 = 259;
    static constexpr uint32_t kRead10732 = 260;
    static constexpr uint32_t kSamplesProducedControl = 258;
    static constexpr uint32_t kDeviceFlagProperty = 0x58C00025;

    static constexpr uint32_t kOnboardMemoryProperty = 0x58C003E9;
    static constexpr uint32_t kGroundingOnCode = 257;
    // Has the same number as kSamplesProducedControl. The value 258 alone therefore does not say
    // which request is meant, and the two constants must not be merged or exchanged.
    static constexpr uint32_t kGroundingOffCode = 258;
    static constexpr const char* kDummyRetrieverClassName =
        "nQVELX100::tDummyAOCalibrationDataRetriever";
    // These names are plain strings, so the compiler does not notice when a factory class is
    // renamed or moved to another namespace; the text here has to be changed along with it.
    static constexpr const char* kInterruptWriterFactory = "nQVELR100::tAOInterruptWriterFactory";
    static constexpr const char* kDMAWriterFactory = "nQVELR100::tAO_DMAWriterFactory";
    static constexpr const char* kImmediateWriterFactory = "nQVELR100::tAOImmedWriterFactory";

    // Beside 10730 and 10732: whether the names are fresh, and the channels last read.
    struct tOnDemandNames {
        // Nonzero while channels holds the result of a flags read that nobody has collected yet.
        // It starts at 0, so asking for names before any flags read is an error instead of an
        // empty list.
        uint32_t fresh = 0;
        tNameList channels;
    };
    // What channel analysis and compilation found.
    struct tAnalysis {
        // The fields starting with "first" take the first channel's value. One value can stand for
        // the whole task because the channels share one writer and must agree; a disagreement is
        // reported as kErrChannelsDisagree.
        uint32_t first6202 = 0;
        uint32_t first6192 = 0;
        uint32_t first6287 = 0;
        uint32_t first308 = 0;  // the transfer mechanism
        uint32_t first6204 = 0;
        uint32_t regeneration = 0;
        // Kept apart from the values because a value alone does not show whether the user asked
        // for it or it is merely a default. Compile needs the difference when it decides whether
        // it may choose for itself.
        uint32_t requested6287 = 0;  // 6287, 6204 or 308 in state 1 on some channel
        uint32_t requested6204 = 0;
        uint32_t requested308 = 0;
        uint32_t hardwareTimedSinglePoint = 0;
        uint32_t continuousWithoutBuffer = 0;
    };
    // The interrupt and DMA paths have been committed.
    struct tPathFlags {
        uint32_t interrupt = 0;
        uint32_t dma = 0;
    };
    struct tOnboardMemory {
        // The divisor for samples, so it has to be set before samples is computed; it starts at 0.
        // With 2 bytes per sample, a memory of 16384 bytes gives 8192 samples, counted for the
        // device and not per channel.
        uint32_t bytesPerSample = 0;
        uint32_t samples = 0;  // the device's AO memory over the bytes per sample
        uint32_t halfMemoryShare = 0;
        // Starts at 1 because each count is a multiple of 1, so an untouched divisor rejects
        // nothing, whereas 0 would make a remainder test undefined.
        uint32_t divisibleA = 1;
        uint32_t divisibleB = 1;
    };

    // Defined out of line together with the destructor: both may have to destroy the unique_ptr
    // members, and the channel and wait expert types are only forward declared here. Defaulting
    // either one in this header would fail to compile.
    tAORefactorDeviceExpert();
    ~tAORefactorDeviceExpert() override;

    // iDeviceExpert
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // Null clears the link (what a parent does when it goes).
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    // The child is stored as a raw pointer and is not owned, so whoever adds it keeps it alive for
    // as long as this expert may still reach it.
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    // The new expert is owned by mChannels and the caller only borrows the returned pointer.
    // Refusals go to status and have separate codes: a name that is not an analog output channel,
    // a DAC already in use, and channels that are not consecutive.
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    // Verifies every channel and their agreement on what the device's one writer serves for
    // all of them. A task without channels has nothing to analyze.
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    // Decides buffer, onboard buffer, transfer mechanism and writer, commits the timing and
    // writes the decided mechanism and condition back into every channel. -50004 for a task
    // without channels.
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    // The pointer refers to an attribute owned by an expert, so the caller must not delete it.
    // This overload asks on behalf of one channel, the next one on behalf of the device.
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    // The data terminal of the path compiled, none when it streams nothing; on the DMA path the
    // DMA output expert's.
    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override;
    // Like its three siblings, this hands operations to the adder for the caller to run later. It
    // depends on what compile decided, so it belongs after a successful compile.
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    // 10730 and 10732 read the per-channel values from the DAC part; 10731 and 10733 answer
    // the channels of the last such read, once.
    void retrieveAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override;

    // iAttributeProvider: the device attribute queries.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        // Forwards to the accessor query, so that iAttributeProvider and iDeviceExpertAccessor
        // cannot give different answers for the same id.
        return queryDeviceAttributePtr(id, status);
    }
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override {
        // The channel form forwards in the same way; putting lookup logic here would make the two
        // interfaces drift apart.
        return queryDeviceAttributePtr(id, channel, status);
    }

    // What the compilation and the tests read.
    const tInitializationState& getInitializationState() const { return mInit; }
    // A borrowed pointer, null until a model record has been set.
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    const tName& getDeviceName() const { return mDeviceName; }
    nQEXP200::iDeviceExpert* getParentExpert() const { return mParent; }
    const std::vector<nQEXP200::iDeviceExpert*>& getChildExperts() const { return mChildren; }
    // Builds a new vector of borrowed pointers on each call. It is a snapshot: a channel created
    // afterwards is missing from it, and the pointers do not keep the channel experts alive.
    std::vector<tAORefactorChannelExpert*> getChannelExperts() const;
    const std::map<tName, uint32_t>& getPhysicalChannelMap() const { return mPhysicalChannels; }
    iAOCalibrationDataRetriever* getCalibrationDataRetriever() const { return mRetriever.get(); }
    // Null as long as no DMA output expert exists, so test it before use. The object stays owned
    // here, as with the other getters that return get() of a member.
    nQBUFX100::iOutputDMADataTransferExpert* getDMAOutputExpert() const { return mDMAExpert.get(); }
    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities.get(); }
    nQMEX200::iStreamFlavor* getOutputStreamFlavor() const { return mOutputFlavor.get(); }
    nQMEX200::iStreamFlavor* getBufferOutputStreamFlavor() const {
        return mBufferOutputFlavor.get();
    }
    nQHWC100::tQDCConfiguration* getHardwareConfiguration() const { return mHardware.get(); }
    tAORefactorTimingExpert* getTimingExpert() const { return mTiming.get(); }
    // The mechanism and request condition the compile decided (the first channel's 308 and
    // 6204 after analysis).
    uint32_t getTransferMechanism() const { return mAnalysis.first308; }
    // Means different things over time: 0 before analysis, then the first channel's own 6204, and
    // after compile the condition that was decided.
    uint32_t getRequestCondition() const { return mAnalysis.first6204; }
    // Returns a modifiable reference, unlike the const getters around it, so changes made by the
    // caller act directly on this expert's strategy.
    tGroundDACReferenceCommittalStrategy& getGroundDACReferenceStrategy() { return mGroundDAC; }
    const tOnboardMemory& getOnboardMemory() const { return mMemory; }
    const tAnalysis& getAnalysis() const { return mAnalysis; }
    const tPathFlags& getPathFlags() const { return mPaths; }
    const tOnDemandNames& get10730Names() const { return m10730Names; }
    const tOnDemandNames& get10732Names() const { return m10732Names; }
    uint64_t getLast8981() const { return mLast8981; }
    const nQBUFD100::tDMAConfigParamBlock& getDMAConfiguration() const { return mDMAConfiguration; }
    // Null while the compiled path streams nothing.
    const nQMEX200::tTerminal* getDataTerminal() const {
        // Gives the address of the value inside the optional, so the pointer is good only until
        // the terminal is reset or this expert is destroyed. Ask again after another compile
        // instead of keeping it.
        return mDataTerminal ? &*mDataTerminal : nullptr;
    }
    tWaitForNextSampleClockExpert* getWaitForNextSampleClockExpert() const {
        return mWaitForNextSampleClock.get();
    }

  private:
    // Combines the answer with a status, so a public method can leave early on false with the
    // error for a missing initialization already recorded.
    bool _ready(nQSTAT100::tStatus2& status) const;
    // Looks only among the attribute members of this class. It has no status parameter, so a
    // caller can recognize an id that is not held here only by the returned pointer.
    nQEXP200::iAttribute* _ownAttribute(nQATTR100::tAttributeID id);
    // The parent's accessor part; null without a parent or when it has none.
    nQEXP200::iDeviceExpertAccessor* _parentAccessor() const;
    void _initializeSettingsManagers(nQRTX220::iPrimitiveSettingsManager& runtime,
                                     nQSTAT100::tStatus2& status);
    void _buildPhysicalChannelMap(nQSTAT100::tStatus2& status);
    void _createCalibrationDataRetriever(nQSTAT100::tStatus2& status);
    // The channel name is a pointer because it is optional: null stands for an error that concerns
    // only the physical channel. The method is const and reports through status alone.
    void _reportChannelError(int32_t code, uint32_t line, const tName& physicalChannel,
                             const tName* channel, nQSTAT100::tStatus2& status) const;

    // Compilation, step by step.
    bool _anyChannelRequests(nQATTR100::tAttributeID id) const;
    void _attachGroundingStrategy(nQSTAT100::tStatus2& status);
    void _resetUnbufferedTiming(nQSTAT100::tStatus2& status);
    void _decideOnboardBuffer(nQSTAT100::tStatus2& status);
    // Takes the allowed sizes along with the requested one, so that the error can tell the user
    // which values would have been accepted.
    void _reportOnboardSizeNotAllowed(uint64_t requested, const std::vector<uint64_t>& allowed,
                                      uint32_t line, nQSTAT100::tStatus2& status) const;
    // Has to run after mechanism and condition are settled in mAnalysis, since these are what the
    // channels receive. Earlier, the channels would get back the first channel's values from
    // analysis instead of the decision.
    void _writeBackTransfer(nQSTAT100::tStatus2& status);
    // The writer and stream configuration of the path the compile chose.
    void _configureBufferBehavior(uint32_t hardwareTimed, nQSTAT100::tStatus2& status);
    // The sleep time is a pointer so that "no sleep time given" stays distinct from a sleep of 0
    // milliseconds.
    void _applyBufferBehavior(uint32_t behavior, const uint32_t* sleepMilliseconds,
                              nQSTAT100::tStatus2& status);
    // Decides the request condition (kept as the first channel's 6204) and, on the interrupt
    // path, the interrupt chunk in samples.
    void _chooseRequestCondition(uint64_t& interruptChunk, uint64_t n, uint64_t onboardPerChannel,
                                 uint64_t halfPerChannel, nQSTAT100::tStatus2& status);
    // A sample count and a buffer size that miss the alignment have separate codes,
    // kErrSamplesNotAligned and kErrBufferNotAligned, so the user learns which of the two to
    // change.
    void _checkSampleAlignment(bool continuous, nQSTAT100::tStatus2& status);
    // The DAC records of every channel in list order; with a writer id each channel's output
    // scaling too, at byte offsets 0, 2, 4, ...
    void _fillDACSettings(uint32_t mode, const uint32_t* scaledForWriter,
                          nQSTAT100::tStatus2& status);
    // The writer's id comes back through writerID. _fillDACSettings accepts such an id by pointer
    // to add the output scaling, with the third channel at byte offset 4, so the id must be known
    // before that call; null there leaves the scaling out.
    void _configureInterruptPath(uint64_t interruptChunk, int32_t conditionCode,
                                 uint64_t thresholdBytes, const nQRTL100::tEnvironmentID& user,
                                 uint32_t& writerID, nQSTAT100::tStatus2& status);
    // Returns the writer's id in the same way as the interrupt path, so the steps that follow need
    // not know which of the two was taken.
    void _configureDMAPath(uint32_t& writerID, nQSTAT100::tStatus2& status);
    // Fills mDataTerminal. The flavor is passed as a raw pointer and ownership stays with
    // mOutputFlavor or mBufferOutputFlavor, so it must not be deleted through the terminal.
    void _setDataTerminal(nQMEX200::iStreamFlavor* flavor, const nQRTL100::tEnvironmentID& where,
                          uint64_t rawDataWidth, uint32_t primitiveID, uint32_t masking,
                          nQSTAT100::tStatus2& status);
    void _configureBufferedWriter(const nQRTL100::tEnvironmentID& kernel,
                                  const nQRTL100::tEnvironmentID& user,
                                  nQSTAT100::tStatus2& status);
    // The alternative to _configureBufferedWriter for tasks without a buffer. Single-point and
    // unbuffered tasks that ask for a mechanism other than programmed I/O have their own errors,
    // kErrSinglePointWithoutPIO and kErrNoBufferWithoutPIO.
    void _configureUnbufferedWriter(uint32_t hardwareTimed, uint32_t flag8608,
                                    const nQRTL100::tEnvironmentID& kernel,
                                    const nQRTL100::tEnvironmentID& user,
                                    nQSTAT100::tStatus2& status);
    void _commitWaitForNextSampleClock(nQSTAT100::tStatus2& status);
    // The DMA and USB bulk paths.
    bool _isDMAPath() const;

    // The on-demand retrieval of one pair (10730 with 10731, or 10732 with 10733).
    void _retrieveChannelFlags(nQEXP200::tAttribute<uint32_t>& flags, tOnDemandNames& names,
                               uint32_t controlCode, nQSTAT100::tStatus2& status);
    // Answers from the names the last flags read left behind and uses them up. Reading 10730 and
    // then 10731 gives the channel list; reading 10731 again gives -201194 until 10730 has been
    // read once more. The 10732 and 10733 pair has its own record, so the pairs do not disturb
    // each other.
    void _retrieveChannelNames(nQEXP200::tAttribute<tNameList>& list, tOnDemandNames& names,
                               nQSTAT100::tStatus2& status);

    // Declared so that the plain members die last; the owned parts go first, explicitly, in
    // the destructor.
    std::map<tName, uint32_t> mPhysicalChannels;
    nQEXP200::iTaskFacade* mFacade = nullptr;         // the framework's, which outlives its experts
    nQEXP200::iDeviceExpert* mParent = nullptr;       // cleared by the parent when it goes
    std::vector<nQEXP200::iDeviceExpert*> mChildren;  // not owned
    nCFGDB::IcfgdbObjectEZPtr mConfiguration;
    // Not owned and const: the record is only read through this pointer.
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tName mDeviceName;
    nQBUFD100::tDMAConfigParamBlock mDMAConfiguration;
    std::optional<nQMEX200::tTerminal> mDataTerminal;  // none until a path streams
    nQOBJ100::tGUID mDevice;
    tGroundDACReferenceCommittalStrategy mGroundDAC;

    // Each attribute is constructed with its id, which is also the number in the member's name, so
    // a new one must carry the same number in both places. The list attributes 10731 and 10733
    // belong to the flag attributes 10730 and 10732.
    nQEXP200::tAttribute<tNameList> m10731{10731};
    nQEXP200::tAttribute<uint32_t> m10730{10730};
    nQEXP200::tAttribute<tNameList> m10733{10733};
    nQEXP200::tAttribute<uint32_t> m10732{10732};
    nQEXP200::tAttribute<uint64_t> m6253{6253};
    nQEXP200::tAttribute<uint64_t> m8971{8971};
    nQEXP200::tAttributeEnum<nQATTR100::tRegenerationMode> m5203{5203};
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> m8881{8881};
    nQEXP200::tAttribute<double> m8882{8882};
    tOnDemandNames m10730Names;
    tOnDemandNames m10732Names;
    // Written by analysis and then changed by compile, which stores the decided condition over the
    // first channel's. Code that wants the user's original settings has to ask the channels before
    // the write-back.
    tAnalysis mAnalysis;

  public:
    // The settings managers, in the model's order.
    tSettingsManager<nQVELR100::tAO_DACSettings> dac;
    tSettingsManager<nQVELR100::tAOImmedWriterSettings> immediateWriter;
    tSettingsManager<nQVELR100::tAOWaitForNextSampleClockSettings> waitForNextSampleClock;
    tSettingsManager<nQVELR100::tAOInterruptWriterSettings> interruptWriter;
    tSettingsManager<nQVELR100::tAO_DMAWriterSettings> dmaWriter;
    // The stream settings exist once for user mode and once for kernel mode, matching the user and
    // kernel environment ids that the writer configuration methods receive.
    tSettingsManager<nQBUFR100::tBufferOutputStreamUserModeSettings> userModeStream;
    tSettingsManager<nQBUFR100::tBufferOutputStreamKernelModeSettings> kernelModeStream;

  private:
    tInitializationState mInit;
    bool mInitializing = false;
    tPathFlags mPaths;
    tOnboardMemory mMemory;
    // The timing expert's 8981 as the DMA path last saw it.
    uint64_t mLast8981 = 0;

    std::unique_ptr<nQHWC100::tQDCConfiguration> mHardware;
    // Has its own pointer type instead of a plain unique_ptr, so the retriever must be released
    // through that type and not with delete.
    tBrokeredPtr<iAOCalibrationDataRetriever> mRetriever;
    tTerminalUtilitiesPtr mTerminalUtilities;
    std::unique_ptr<tAORefactorTimingExpert> mTiming;
    std::unique_ptr<tWaitForNextSampleClockExpert> mWaitForNextSampleClock;
    // The deleter is part of the type because the expert comes from a factory. Taking the raw
    // pointer out with release() and deleting it directly would bypass that deleter.
    std::unique_ptr<nQBUFX100::iOutputDMADataTransferExpert, tFactoryOutputDMAExpertDeleter>
        mDMAExpert;
    // The order here is the channel list order, which fixes each channel's place in the DAC
    // settings. Each expert is allocated separately, so growing the vector moves only the owning
    // pointers, and those handed out by createChannel stay valid.
    std::vector<std::unique_ptr<tAORefactorChannelExpert>> mChannels;
    // Both flavors need their factory's deleter as well. They are the last members declared, so
    // without an explicit reset they would be destroyed first.
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mOutputFlavor;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mBufferOutputFlavor;
};

}  // namespace nQVELX100
