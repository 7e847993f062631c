// The 18 board models. Models that share a sub-record point to the same constant.
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELRLP100 {

// Describes the supported board models as constant data and finds a model's record by product id.
// Small records for ranges, converters, triggers, routing and calibration are built from the
// bottom up: constexpr helpers fill in what boards have in common, per-board constants supply the
// rest, and one top record per model points at the results. The records are ready at compile time,
// so start-up code in other units can read them. Values go in by position, so argument and field
// order matters throughout. A lookup searches records installed by a test before the built-in
// table; that override is the only mutable state and has no lock.
constinit const uint32_t kTerminalConfigurationCodes[4] = {10106, 12529, 10083, 10078};

// The usage lists further down hold positions in this array, not the codes themselves. Inserting
// or reordering entries would silently change what the channels offer, so new codes belong at the
// end. Position 8 is 1000010322, position 15 is 1100010322 and the last, 32, is 1300010421.
constinit const uint32_t kChannelUsageCodes[33] = {
    1000010134, 1000010351, 1000010278, 1000010300, 1000010311, 1000010301, 1000010302,
    1000010303, 1000010322, 1000010350, 1000010323, 1000010354, 1000010356, 1000014835,
    1100010134, 1100010322, 1100014750, 1400010125, 1400010179, 1400010256, 1400010359,
    1400010289, 1400010267, 1400010360, 1400010361, 1500010062, 1500010063, 1500010064,
    1500010119, 1500010268, 1500010269, 1200010420, 1300010421};

// The entry 1 is a position in kTerminalConfigurationCodes and leads to 12529, the code in this
// list's name. The end marker is needed because a channel descriptor keeps a bare pointer without
// a length.
constinit const int32_t kAITerminalConfiguration12529List[2] = {1, kTerminalConfigurationListEnd};
// Position 0 leads to 10106 in the same way. Zero is a valid entry here, so it cannot serve as the
// end of the list.
constinit const int32_t kAITerminalConfiguration10106List[2] = {0, kTerminalConfigurationListEnd};
// Picks nine of the positions 0 to 13 and leaves out 1, 4, 9, 11 and 12. All analog input channels
// share this list, so a change here reaches every board.
constinit const int32_t kAIUsageTypeList[10] = {0, 2, 3, 5, 6, 7, 8, 10, 13, kChannelUsageListEnd};

namespace {

// The largest 32-bit value lies outside the signal numbers used by the internal channels (256 to
// 332), so kExternalChannel can carry it on both sides without naming an on-board signal.
constexpr uint32_t kAll = 4294967295;

// ---- shared names ---------------------------------------------------------------------------

constexpr const char* kAIDeviceExpert = "nQVELX100::tAIDeviceExpert";
// Classes are named as text, so a misspelled name still compiles. Keeping a shared name in one
// constant keeps the records that use it in agreement.
constexpr const char* kAODeviceExpert = "nQVELX100::tAODeviceExpert";
constexpr const char* kZORAEEPROMSupervisor = "nQVELR100::tZORAEEPROMSupervisor";
constexpr const char* kDravikEEPROMSupervisor = "nQVELR100::tDravikEEPROMSupervisor";
constexpr const char* kEEPROMRuntimeManager = "nQVELR100::tMIOEEPROMRuntimeManager";
constexpr const char* kRefVoltageSupervisor = "nQVELR100::tRefVoltageControllerSupervisor";
constexpr const char* kCalPWMSupervisor = "nQVELR100::tCalPWMSupervisor";
constexpr const char* kTemperatureSupervisor = "nQVELR100::tTemperatureSensorSupervisor";
// Must equal tOstrelCalibrationManager::kClassName character for character. Nothing at compile
// time ties the two strings together, so renaming the class means changing this text as well.
constexpr const char* kOstrelCalibrationManager = "nQVELR100::tOstrelCalibrationManager";
constexpr const char* kDravikCalibrationManager = "nQVELR100::tDravikCalibrationManager";
// Older boards get the two dummy retrievers and newer boards the two Dravik ones. calibration()
// makes that choice from its newer flag, so the board records do not name an AI or AO retriever
// themselves.
constexpr const char* kDummyAIRetriever = "nQVELX100::tDummyAICalibrationDataRetriever";
constexpr const char* kDummyAORetriever = "nQVELX100::tDummyAOCalibrationDataRetriever";
constexpr const char* kDravikAIRetriever = "nQVELX100::tDravikOstrelAICalibrationDataRetriever";
constexpr const char* kDravikAORetriever = "nQVELX100::tDravikOstrelAOCalibrationDataRetriever";
constexpr const char* kCDIOImmedDigSupervisor = "nQVELR100::tCDIOImmedDigSupervisor";
constexpr const char* kDravik37PinDigSupervisor = "nQVELR100::tDravik37PinDigSupervisor";
constexpr const char* kDravikPFIDigSupervisor = "nQVELR100::tDravikPFIDigSupervisor";

// ---- analog input: range sets ---------------------------------------------------------------

constexpr const tScaledRange* kCandidatesYldYlp[] = {
    kRangeBipolar50V, kRangeBipolar20V,   kRangeBipolar10V,   kRangeBipolar5V, kRangeBipolar2V,
    kRangeBipolar1V,  kRangeBipolar500mV, kRangeBipolar200mV, nullptr};
// Each range spans half of the one before it. The null pointer ends the list, because the range
// set that points here stores no count.
constexpr const tScaledRange* kCandidatesPell[] = {
    kRangeBipolar10V, kRangeBipolar5V, kRangeBipolar2500mV, kRangeBipolar1250mV, nullptr};
// This one-entry list is paired with the eight-row table in kRangeSetNp. The 5 V range therefore
// takes its code from that table's row, 0xFFFF0002, and needs no table of its own.
constexpr const tScaledRange* kCandidatesNp[] = {kRangeBipolar5V, nullptr};
constexpr const tScaledRange* kCandidatesDravik[] = {kRangeBipolar10V, kRangeBipolar5V,
                                                     kRangeBipolar2V, kRangeBipolar1V, nullptr};

// Each row ties a range constant to its code. The codes do not follow the order of the ranges: 50
// V and 20 V have 0x0A and 0x0B in the low half, while 10 V down to 200 mV run from 1 to 6. The
// row with the null range ends the table.
constexpr tModelAIRangeRow kRangeTableYldYlp[] = {{kRangeBipolar50V, 0xFFFF000A, 0},
                                                  {kRangeBipolar20V, 0xFFFF000B, 0},
                                                  {kRangeBipolar10V, 0xFFFF0001, 0},
                                                  {kRangeBipolar5V, 0xFFFF0002, 0},
                                                  {kRangeBipolar2V, 0xFFFF0003, 0},
                                                  {kRangeBipolar1V, 0xFFFF0004, 0},
                                                  {kRangeBipolar500mV, 0xFFFF0005, 0},
                                                  {kRangeBipolar200mV, 0xFFFF0006, 0},
                                                  {nullptr, 0, 0}};
// The low half of each code has a single bit set, and the bit moves down as the range halves: 8
// for 10 V, 4 for 5 V, 2 for 2.5 V and 1 for 1.25 V. A further range could not simply take the
// next number.
constexpr tModelAIRangeRow kRangeTablePell[] = {{kRangeBipolar10V, 0xFFFF0008, 0},
                                                {kRangeBipolar5V, 0xFFFF0004, 0},
                                                {kRangeBipolar2500mV, 0xFFFF0002, 0},
                                                {kRangeBipolar1250mV, 0xFFFF0001, 0},
                                                {nullptr, 0, 0}};
// Here the low half is a plain running number from 0 to 3, in the order of the rows. Code 0 is a
// real range, the 10 V one, so it must not be read as "none".
constexpr tModelAIRangeRow kRangeTableDravik[] = {{kRangeBipolar10V, 0xFFFF0000, 0},
                                                  {kRangeBipolar5V, 0xFFFF0001, 0},
                                                  {kRangeBipolar2V, 0xFFFF0002, 0},
                                                  {kRangeBipolar1V, 0xFFFF0003, 0},
                                                  {nullptr, 0, 0}};

// A range set joins the ranges a board offers with the table of their codes. Each candidate needs
// a row in that table, which holds for all four sets; a range added to a candidate list alone
// would have no code.
constexpr tModelAIRangeSet kRangeSetYldYlp = {kCandidatesYldYlp, kRangeTableYldYlp, nullptr};
constexpr tModelAIRangeSet kRangeSetPell = {kCandidatesPell, kRangeTablePell, nullptr};
constexpr tModelAIRangeSet kRangeSetNp = {kCandidatesNp, kRangeTableYldYlp, nullptr};
constexpr tModelAIRangeSet kRangeSetDravik = {kCandidatesDravik, kRangeTableDravik, nullptr};

// ---- analog input: internal channels and gain records ---------------------------------------

constexpr tModelInternalChannel kExternalChannel = {u"_external_channel", kAll, kAll};
// The two numbers follow the two halves of the name: the signal before "vs", then the signal it is
// measured against. The same signal keeps its number across entries: aognd is 256, aignd 257,
// calref 261, calSrcMid 271, calSrcHi 272, ao0 300 and ao1 301.
constexpr tModelInternalChannel kAOGndVsAOGnd = {u"_aognd_vs_aognd", 256, 256};
constexpr tModelInternalChannel kAOGndVsAIGnd = {u"_aognd_vs_aignd", 256, 257};
constexpr tModelInternalChannel kAO0VsAOGnd = {u"_ao0_vs_aognd", 300, 256};
constexpr tModelInternalChannel kAO1VsAOGnd = {u"_ao1_vs_aognd", 301, 256};
constexpr tModelInternalChannel kCalRefVsCalRef = {u"_calref_vs_calref", 261, 261};
constexpr tModelInternalChannel kCalRefVsAIGnd = {u"_calref_vs_aignd", 261, 257};
constexpr tModelInternalChannel kAO0VsCalRef = {u"_ao0_vs_calref", 300, 261};
constexpr tModelInternalChannel kAO1VsCalRef = {u"_ao1_vs_calref", 301, 261};
constexpr tModelInternalChannel kAIGndVsAIGnd = {u"_aignd_vs_aignd", 257, 257};
constexpr tModelInternalChannel kCalSrcMidVsAIGnd = {u"_calSrcMid_vs_aignd", 271, 257};
constexpr tModelInternalChannel kCalSrcHiVsAIGnd = {u"_calSrcHi_vs_aignd", 272, 257};
// Here the reference is the first signal and calSrcHi the second, so the numbers are 261 and 272.
// Swapping them would describe the same pair with the opposite sign.
constexpr tModelInternalChannel kCalRefVsCalSrcHi = {u"_calref_vs_calSrcHi", 261, 272};
constexpr tModelInternalChannel kCalSrcMidVsCalSrcHi = {u"_calSrcMid_vs_calSrcHi", 271, 272};
constexpr tModelInternalChannel kCalSrcHiVsCalSrcHi = {u"_calSrcHi_vs_calSrcHi", 272, 272};
constexpr tModelInternalChannel kAIGndVsCalSrcHi = {u"_aignd_vs_calSrcHi", 257, 272};
// One entry with the number 332 stands in the PCI-Z890 list where other boards list ao0 and ao1
// separately.
constexpr tModelInternalChannel kAOXVsAOGnd = {u"_aoX_vs_aognd", 332, 256};

// Lists of internal channels hold pointers, so an entry such as kCalRefVsAIGnd exists once and is
// shared between boards. The null pointer ends each list.
constexpr const tModelInternalChannel* kInternalYldYlp[] = {
    &kExternalChannel, &kAOGndVsAOGnd,  &kAOGndVsAIGnd, &kAO0VsAOGnd,  &kAO1VsAOGnd,
    &kCalRefVsCalRef,  &kCalRefVsAIGnd, &kAO0VsCalRef,  &kAO1VsCalRef, nullptr};
// The boards with this list have no analog output record, and accordingly no ao0 or ao1 entry
// appears. Their entries compare aignd, calref and the two calibration sources.
constexpr const tModelInternalChannel* kInternalPell[] = {
    &kExternalChannel,     &kAIGndVsAIGnd,
    &kCalRefVsAIGnd,       &kCalSrcMidVsAIGnd,
    &kCalSrcHiVsAIGnd,     &kCalRefVsCalSrcHi,
    &kCalSrcMidVsCalSrcHi, &kCalSrcHiVsCalSrcHi,
    &kAIGndVsCalSrcHi,     nullptr};
// Differs from the list above by leaving out the two calSrcMid entries.
constexpr const tModelInternalChannel* kInternalNp[] = {
    &kExternalChannel,  &kAIGndVsAIGnd,       &kCalRefVsAIGnd,   &kCalSrcHiVsAIGnd,
    &kCalRefVsCalSrcHi, &kCalSrcHiVsCalSrcHi, &kAIGndVsCalSrcHi, nullptr};
constexpr const tModelInternalChannel* kInternalZ890[] = {
    &kExternalChannel,    &kAIGndVsAIGnd,    &kCalRefVsAIGnd,
    &kCalSrcHiVsAIGnd,    &kAIGndVsCalSrcHi, &kCalRefVsCalSrcHi,
    &kCalSrcHiVsCalSrcHi, &kAOXVsAOGnd,      nullptr};
// The PXIe-Z866 has both calSrcMid and the ao0 and ao1 entries, but not calSrcHi against itself.
// Its order differs from the other lists, so a position in one list means nothing in another.
constexpr const tModelInternalChannel* kInternalZ866[] = {
    &kExternalChannel, &kAIGndVsAIGnd,     &kCalRefVsAIGnd, &kCalSrcHiVsAIGnd, &kCalSrcMidVsAIGnd,
    &kAIGndVsCalSrcHi, &kCalRefVsCalSrcHi, &kAO0VsAOGnd,    &kAO1VsAOGnd,      nullptr};

// A gain record pairs the internal channel list with eight figures. The figures are read by
// position, so a zero has to stay in its place to keep the later ones aligned.
constexpr tModelAIGainRecord kGainYld = {kInternalYldYlp,
                                         {0, 500000, 5000, 0, 10000, 400000, 0, 0}};
// The PCI and PXI boards of the Z840 differ in the third and fifth figures. That is why the two
// keep separate records all the way up: gain, input, front end and AI record.
constexpr tModelAIGainRecord kGainPCIZ840 = {kInternalYldYlp,
                                             {0, 10000, 5000, 0, 1500, 400000, 200000, 0}};
constexpr tModelAIGainRecord kGainPXIZ840 = {kInternalYldYlp,
                                             {0, 10000, 10000, 0, 15000, 400000, 200000, 0}};
// The Z850 needs one gain record for both its PCI and PXI board, unlike the Z840.
constexpr tModelAIGainRecord kGainZ850 = {kInternalYldYlp,
                                          {0, 10000, 5000, 0, 15000, 400000, 200000, 0}};
constexpr tModelAIGainRecord kGainZ862Z864 = {kInternalPell,
                                              {20000, 100000, 100000, 10000, 0, 0, 0, 0}};
// Shares the channel list and the first and fourth figures with the Z862 and Z864, but has zeros
// where those have 100000. The two groups cannot be merged for that reason.
constexpr tModelAIGainRecord kGainZ872Z874 = {kInternalPell, {20000, 0, 0, 10000, 0, 0, 0, 0}};
constexpr tModelAIGainRecord kGainNp = {kInternalNp, {0, 0, 0, 10000, 0, 0, 0, 0}};
constexpr tModelAIGainRecord kGainZ890 = {kInternalZ890,
                                          {20000, 100000, 100000, 10000, 0, 0, 0, 0}};
constexpr tModelAIGainRecord kGainZ866 = {kInternalZ866,
                                          {20000, 100000, 100000, 10000, 0, 0, 0, 0}};

// ---- analog input: input, converter and front-end records -----------------------------------

constexpr double kCutoffsZ840[] = {50000, 500000};
// The cutoff arrays have no end marker. Their length is passed to input() beside the pointer, so
// adding a value here means raising that count too.
constexpr double kCutoffsZ850[] = {100000};

// Builds an input record from the six things that vary between boards and fixes the rest.
// cutoffCount must equal the length of cutoffs; boards without cutoffs pass 0 and a null pointer.
constexpr tModelAIInputRecord input(const tModelAIGainRecord* gain, uint32_t cutoffCount,
                                    const double* cutoffs, const tScaledRange* inputRange,
                                    double upperLimit, const tModelAIRangeSet* rangeSet) {
    // The lower limit is the negated upper limit, so this helper can describe symmetrical inputs
    // only: 42 becomes the pair 42 and -42. The braces fill the record by position, and two
    // neighbouring values of one type can be swapped without a compile error.
    return {0,       {0, 0, 0},  gain,       1,           cutoffCount, cutoffs,
            0,       inputRange, upperLimit, -upperLimit, nullptr,     nullptr,
            nullptr, 0,          rangeSet,   0,           nullptr,     nullptr};
}

// The limit of 42 is larger than the 10 V input range beside it and smaller than the widest
// candidate, the 50 V range. The limit and the ranges are separate facts and do not follow from
// each other.
constexpr tModelAIInputRecord kInputYld =
    input(&kGainYld, 0, nullptr, kRangeBipolar10V, 42, &kRangeSetYldYlp);
constexpr tModelAIInputRecord kInputPCIZ840 =
    input(&kGainPCIZ840, 2, kCutoffsZ840, kRangeBipolar10V, 42, &kRangeSetYldYlp);
constexpr tModelAIInputRecord kInputPXIZ840 =
    input(&kGainPXIZ840, 2, kCutoffsZ840, kRangeBipolar10V, 42, &kRangeSetYldYlp);
constexpr tModelAIInputRecord kInputZ850 =
    input(&kGainZ850, 1, kCutoffsZ850, kRangeBipolar10V, 42, &kRangeSetYldYlp);
constexpr tModelAIInputRecord kInputZ862Z864 =
    input(&kGainZ862Z864, 0, nullptr, kRangeBipolar10V, 10, &kRangeSetPell);
constexpr tModelAIInputRecord kInputZ872Z874 =
    input(&kGainZ872Z874, 0, nullptr, kRangeBipolar10V, 10, &kRangeSetPell);
// Range, limit and candidate list all say 5 V here. Changing one of them means checking the other
// two.
constexpr tModelAIInputRecord kInputNp =
    input(&kGainNp, 0, nullptr, kRangeBipolar5V, 5, &kRangeSetNp);
constexpr tModelAIInputRecord kInputZ890 =
    input(&kGainZ890, 0, nullptr, kRangeBipolar10V, 10, &kRangeSetDravik);
constexpr tModelAIInputRecord kInputZ866 =
    input(&kGainZ866, 0, nullptr, kRangeBipolar10V, 10, &kRangeSetDravik);

constexpr uint32_t kOlderConverterWords[] = {0, 0, 1, 12590};
// Has three elements where kOlderConverterWords has four, so an index of 3 does not exist for the
// Z840.
constexpr uint32_t kOlderConverterWordsZ840[] = {0, 0, 0};
constexpr uint32_t kNewerConverterWords[] = {0};

// Both numbers are zero here and in kPairNp, but the two stay separate constants, so one group can
// change without the other.
constexpr tModelConverterPair kPairYld = {0, 0};
constexpr tModelConverterPair kPairZ840 = {2, 2};
constexpr tModelConverterPair kPairZ850 = {2, 69};
constexpr tModelConverterPair kPairZ862Z864 = {1, 114};
constexpr tModelConverterPair kPairZ872Z874 = {1, 17};
constexpr tModelConverterPair kPairNp = {0, 0};

// Builds a converter record. Exactly one of olderWords and newerWords is set by each call below,
// and the boards that pass newerWords pass no converter pair.
constexpr tModelADCRecord adc(uint32_t resolution, uint32_t period, uint32_t a, int32_t b,
                              uint32_t c, uint32_t d, const uint32_t* olderWords,
                              const uint32_t* newerWords, const tModelConverterPair* pair) {
    // The record order is not the parameter order: a comes before period. kADCYld passes 4 and
    // then 3, and the record holds 3 and then 4. The resolution is stored twice, and the cast
    // turns a b of -1 into 4294967295.
    return {16777215, resolution, 1, resolution, a,          period, static_cast<uint32_t>(b),
            c,        d,          0, olderWords, newerWords, pair};
}

constexpr tModelADCRecord kADCYld =
    adc(12, 4, 3, 20000, 1, 2, kOlderConverterWords, nullptr, &kPairYld);
// The only 12-bit converter besides the one of the Z820 and Z822, and the only one with the
// three-word array.
constexpr tModelADCRecord kADCZ840 =
    adc(12, 2, 2, 1000, 1, 1, kOlderConverterWordsZ840, nullptr, &kPairZ840);
constexpr tModelADCRecord kADCZ850 =
    adc(16, 25, 0, -1, 0, 2, kOlderConverterWords, nullptr, &kPairZ850);
constexpr tModelADCRecord kADCZ862Z864 =
    adc(16, 40, 0, -1, 0, 2, kOlderConverterWords, nullptr, &kPairZ862Z864);
// The Z872 and Z874 convert with 14 bits. Apart from the resolution, the period and the pair, the
// record equals that of the Z862 and Z864.
constexpr tModelADCRecord kADCZ872Z874 =
    adc(14, 8, 0, -1, 0, 2, kOlderConverterWords, nullptr, &kPairZ872Z874);
constexpr tModelADCRecord kADCNp =
    adc(16, 80, 0, -1, 0, 2, kOlderConverterWords, nullptr, &kPairNp);
// Newer boards fill the other word pointer and leave the older one and the pair null. Code that
// reads a converter record therefore has to know the generation before it follows these pointers.
constexpr tModelADCRecord kADCZ890 =
    adc(16, 80, 0, -1, 1, 1, nullptr, kNewerConverterWords, nullptr);
constexpr tModelADCRecord kADCZ866 =
    adc(16, 5, 0, -1, 0, 1, nullptr, kNewerConverterWords, nullptr);

// The third and fourth numbers repeat the period given to the converter record: 4 here, 25 for the
// Z850, 80 for the Np boards. They are written out by hand, so a changed period has to be changed
// in both places.
constexpr tModelAIFrontEndRecord kFrontEndYld = {&kADCYld, &kInputYld, 4, 4, 0};
constexpr tModelAIFrontEndRecord kFrontEndPCIZ840 = {&kADCZ840, &kInputPCIZ840, 2, 2, 0};
constexpr tModelAIFrontEndRecord kFrontEndPXIZ840 = {&kADCZ840, &kInputPXIZ840, 2, 2, 0};
constexpr tModelAIFrontEndRecord kFrontEndZ850 = {&kADCZ850, &kInputZ850, 25, 25, 0};
constexpr tModelAIFrontEndRecord kFrontEndZ862Z864 = {&kADCZ862Z864, &kInputZ862Z864, 40, 40, 0};
constexpr tModelAIFrontEndRecord kFrontEndZ872Z874 = {&kADCZ872Z874, &kInputZ872Z874, 8, 8, 0};
constexpr tModelAIFrontEndRecord kFrontEndNp = {&kADCNp, &kInputNp, 80, 80, 0};
constexpr tModelAIFrontEndRecord kFrontEndZ890 = {&kADCZ890, &kInputZ890, 80, 80, 0};
constexpr tModelAIFrontEndRecord kFrontEndZ866 = {&kADCZ866, &kInputZ866, 5, 5, 0};

// ---- analog input: counters, data path, on-board calibration component ----------------------

constexpr uint32_t kOlderAITimingWords[] = {0, 0, 2, 3, 3, 0, 1, 0, 1};
constexpr uint32_t kNewerAITimingWords[] = {3, 1};

// Fills four counter ranges that share the lower bound 2 and the same maximum. Like the converter
// records, one of the two word pointers is set and the other is null.
constexpr tModelAICounterRecord counters(uint32_t maximum, const uint32_t* olderWords,
                                         const uint32_t* newerWords) {
    return {{0, 0, 0, 0, 0}, {2, maximum}, {2, maximum}, {2, maximum}, {2, maximum}, 1, 0,
            olderWords,      newerWords};
}
// Only the counter maximum and the timing words differ between the generations. One record per
// generation therefore serves all boards, and ai() picks it.
constexpr tModelAICounterRecord kAICountersOlder =
    counters(kOlderCounterMaximum, kOlderAITimingWords, nullptr);
constexpr tModelAICounterRecord kAICountersNewer =
    counters(kNewerCounterMaximum, nullptr, kNewerAITimingWords);

// A null-terminated list, although it holds one image now. A second path can be added before the
// null without touching the records that point here.
constexpr const char* kPellunAIImages[] = {"kvpell/kvpell04.cfg", nullptr};
constexpr const char* kPellunAOImages[] = {"kvpell/kvpell05.cfg", nullptr};
// The AI and AO components of the Z840 and Z850 name the same second image but different image
// lists. They also differ in the first two numbers, 0 and 128 here against 1 and 192 for AO.
constexpr tModelPellunRecord kPellunAIYlp = {
    0, 128, 32, 4, kPellunAIImages, "kvpell/kvpell03.cfg", 4096, 0};
constexpr tModelPellunRecord kPellunAIPell = {0, 128, 32, 4, kPellunAIImages, "", 4096, 0};
constexpr tModelPellunRecord kPellunAOYlp = {
    1, 192, 32, 4, kPellunAOImages, "kvpell/kvpell03.cfg", 4096, 0};

constexpr uint32_t kOlderDataPathWords[] = {0, 0, 0, 10348};

// The last pointer is null because this board has no Pellun component. All data paths with such a
// component also have a first figure of 33554432 or more, while those without stay at 32764 or
// below.
constexpr tModelAIDataPathRecord kDataPathYld = {16384, 4, 2, 0, kOlderDataPathWords, nullptr};
constexpr tModelAIDataPathRecord kDataPathYlp = {67108864,     4, 2, 0, kOlderDataPathWords,
                                                 &kPellunAIYlp};
// The four-channel Z862 has half the first figure of the eight-channel Z864, 33554432 against
// 67108864. The rest of the two records is the same.
constexpr tModelAIDataPathRecord kDataPathZ862 = {33554432,      4, 2, 0, kOlderDataPathWords,
                                                  &kPellunAIPell};
constexpr tModelAIDataPathRecord kDataPathZ864 = {67108864,      4, 2, 0, kOlderDataPathWords,
                                                  &kPellunAIPell};
// The fourth number is 1 for the two 14-bit boards, Z872 and Z874, and 0 for the others. This
// keeps them from sharing the records of the Z862 and Z864.
constexpr tModelAIDataPathRecord kDataPathZ872 = {33554432,      4, 2, 1, kOlderDataPathWords,
                                                  &kPellunAIPell};
constexpr tModelAIDataPathRecord kDataPathZ874 = {67108864,      4, 2, 1, kOlderDataPathWords,
                                                  &kPellunAIPell};
constexpr tModelAIDataPathRecord kDataPathNp = {4080, 4, 2, 0, kOlderDataPathWords, nullptr};
// Newer boards have neither the older words nor a Pellun component, so both pointers are null.
constexpr tModelAIDataPathRecord kDataPathZ890 = {16380, 4, 2, 0, nullptr, nullptr};
constexpr tModelAIDataPathRecord kDataPathZ866 = {32764, 4, 2, 0, nullptr, nullptr};

// ---- analog input: analog trigger, options, classes ------------------------------------------

constexpr tModelAnalogTriggerClassTable kTriggerClassesZORA = {
    "nQVELR100::tBaseAnalogTriggerSupervisor", "nQVELX100::tAnalogTriggerSubExpert",
    "nQVELX100::tZORAAnalogTriggerSubExpert"};
// Differs from the ZORA table in the last name alone; the supervisor and the sub-expert before it
// are common to both generations.
constexpr tModelAnalogTriggerClassTable kTriggerClassesDravik = {
    "nQVELR100::tBaseAnalogTriggerSupervisor", "nQVELX100::tAnalogTriggerSubExpert",
    "nQVELX100::tDravikAnalogTriggerSubExpert"};

constexpr const char* kTriggerTerminalsPFI0[] = {"PFI0", nullptr};

// Builds an analog trigger record. The dedicated flag decides four things together, so a board
// cannot end up with a terminal list but no limits, or the other way round.
constexpr tModelAnalogTriggerRecord trigger(uint32_t kind, uint32_t bits, bool dedicated,
                                            uint32_t descending, uint32_t inverted,
                                            const tModelAnalogTriggerClassTable* classes) {
    // With dedicated set, the record gets a 1, the limits 10 and -10 and the PFI0 list; otherwise
    // it gets 0, two zero limits and a null list. A reader has to accept the null list for the
    // Pell boards and the Z866.
    return {kind,
            bits,
            dedicated ? 1u : 0u,
            0,
            dedicated ? 10.0 : 0.0,
            dedicated ? -10.0 : 0.0,
            dedicated ? kTriggerTerminalsPFI0 : nullptr,
            descending,
            inverted,
            0,
            0,
            classes};
}

constexpr tModelAnalogTriggerRecord kTriggerYld = trigger(0, 8, true, 0, 0, &kTriggerClassesZORA);
constexpr tModelAnalogTriggerRecord kTriggerZ840 = trigger(2, 8, true, 0, 0, &kTriggerClassesZORA);
constexpr tModelAnalogTriggerRecord kTriggerZ850 = trigger(2, 12, true, 0, 0, &kTriggerClassesZORA);
constexpr tModelAnalogTriggerRecord kTriggerPell = trigger(1, 8, false, 0, 0, &kTriggerClassesZORA);
// The one trigger with descending and inverted set, with a resolution of 10 bits and the Dravik
// class table. Codes for this board cannot be computed with the rules of the others.
constexpr tModelAnalogTriggerRecord kTriggerZ866 =
    trigger(2, 10, false, 1, 1, &kTriggerClassesDravik);

constexpr tModelAIOptionRecord kAIOptionsPlain = {{1, 1, 1}, 0, 0, 0, 0, 0, 0};
// Goes with the last argument of ai(): the boards that use these options, Np and PCI-Z890, also
// pass paired as 1. Both have to change together.
constexpr tModelAIOptionRecord kAIOptionsPaired = {{1, 1, 1}, 0, 0, 0, 2, 1, 0};
// The sixth number is 1 as in the paired options, yet the board passes paired as 0. It is also the
// only option record with a last value other than zero.
constexpr tModelAIOptionRecord kAIOptionsZ866 = {{1, 1, 1}, 0, 0, 0, 0, 1, 1e-8};

constexpr tModelAIClassTable kAIClassesOlder = {"nQVELR100::tBaseAIADCSupervisor",
                                                "nQVELR100::tBaseAIDeviceFIFOSupervisor",
                                                "nQVELR100::tBaseAIDMATapSupervisor",
                                                "nQVELR100::tAIImmediateTapSupervisor",
                                                "nQVELR100::tAIImmediateDMATapSupervisor",
                                                "nQVELR100::tBaseAIInterruptTapSupervisor",
                                                "nQVELR100::tBaseAIScanningFrontEndSupervisor",
                                                "nQVELR100::tBaseAISubsystemSupervisor",
                                                "nQVELR100::tBaseAITimingControllerSupervisor",
                                                "nQVELR100::tBaseAIWFNSCSupervisor",
                                                "nQVELX100::tAISampleLevelTimingExpert",
                                                "nQVELX100::tZORASampleOutputRouteExpert"};
// Two entries differ from the older table: the immediate tap supervisor and the route expert at
// the end. The other names are the same in both tables and have to be kept in step.
constexpr tModelAIClassTable kAIClassesNewer = {"nQVELR100::tBaseAIADCSupervisor",
                                                "nQVELR100::tBaseAIDeviceFIFOSupervisor",
                                                "nQVELR100::tBaseAIDMATapSupervisor",
                                                "nQVELR100::tDravikOstrelAIImmediateTapSupervisor",
                                                "nQVELR100::tAIImmediateDMATapSupervisor",
                                                "nQVELR100::tBaseAIInterruptTapSupervisor",
                                                "nQVELR100::tBaseAIScanningFrontEndSupervisor",
                                                "nQVELR100::tBaseAISubsystemSupervisor",
                                                "nQVELR100::tBaseAITimingControllerSupervisor",
                                                "nQVELR100::tBaseAIWFNSCSupervisor",
                                                "nQVELX100::tAISampleLevelTimingExpert",
                                                "nQVELX100::tDravikSampleOutputRouteExpert"};

// Builds an analog input record. A board without an analog trigger passes null for trigger, as the
// Np boards and the PCI-Z890 do.
constexpr tModelAIRecord ai(uint32_t channels, const tModelAIFrontEndRecord* frontEnd,
                            const tModelAIDataPathRecord* dataPath,
                            const tModelAnalogTriggerRecord* trigger,
                            const tModelAIOptionRecord* options, bool newer, uint32_t paired) {
    // The newer flag picks the counter record, the class table and the fourth flag, so these
    // cannot be mixed. The front end and data path come from the caller and are not checked:
    // passing an older front end with newer set would compile.
    return {channels, frontEnd, newer ? &kAICountersNewer : &kAICountersOlder,
            dataPath, trigger,  {1, 1, 1, newer ? 0u : 1u},
            0,        options,  newer ? &kAIClassesNewer : &kAIClassesOlder,
            0,        0,        paired,
            0};
}

// The channel count agrees with the channels in the board's routing list, here four entries of
// kAIListYld4. The two are kept by hand and have to change together.
constexpr tModelAIRecord kAIZ820 =
    ai(4, &kFrontEndYld, &kDataPathYld, &kTriggerYld, &kAIOptionsPlain, false, 0);
// The Z822 is the Z820 with two channels; everything behind the pointers is shared.
constexpr tModelAIRecord kAIZ822 =
    ai(2, &kFrontEndYld, &kDataPathYld, &kTriggerYld, &kAIOptionsPlain, false, 0);
// Separate from kAIPXIZ840 because the front ends lead to different gain figures. The remaining
// arguments are the same.
constexpr tModelAIRecord kAIPCIZ840 =
    ai(4, &kFrontEndPCIZ840, &kDataPathYlp, &kTriggerZ840, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIPXIZ840 =
    ai(4, &kFrontEndPXIZ840, &kDataPathYlp, &kTriggerZ840, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIZ850 =
    ai(4, &kFrontEndZ850, &kDataPathYlp, &kTriggerZ850, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIZ862 =
    ai(4, &kFrontEndZ862Z864, &kDataPathZ862, &kTriggerPell, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIZ864 =
    ai(8, &kFrontEndZ862Z864, &kDataPathZ864, &kTriggerPell, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIZ872 =
    ai(4, &kFrontEndZ872Z874, &kDataPathZ872, &kTriggerPell, &kAIOptionsPlain, false, 0);
constexpr tModelAIRecord kAIZ874 =
    ai(8, &kFrontEndZ872Z874, &kDataPathZ874, &kTriggerPell, &kAIOptionsPlain, false, 0);
// Eight channels, no trigger and the paired options. One record serves both the PCI and the PXI
// board.
constexpr tModelAIRecord kAINp =
    ai(8, &kFrontEndNp, &kDataPathNp, nullptr, &kAIOptionsPaired, false, 1);
constexpr tModelAIRecord kAIZ890 =
    ai(4, &kFrontEndZ890, &kDataPathZ890, nullptr, &kAIOptionsPaired, true, 1);
// Uses the newer counters and classes like the PCI-Z890, but has an analog trigger and is not
// paired. The newer flag therefore says nothing about those two properties.
constexpr tModelAIRecord kAIZ866 =
    ai(4, &kFrontEndZ866, &kDataPathZ866, &kTriggerZ866, &kAIOptionsZ866, true, 0);

// ---- analog output ----------------------------------------------------------------------------

constexpr tModelAOClassTable kAOClasses = {"nQVELR100::tAO_DACSupervisor",
                                           "nQVELR100::tAOImmedWriterSupervisor",
                                           {"", "", ""},
                                           "nQVELR100::tAOTimingSupervisor"};
constexpr uint32_t kAOOlderOptions[] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 10045};
constexpr uint32_t kAONewerOptions[] = {0, 0, 1, 1, 1, 0};
// A one-element array, because the output record takes a pointer to the values and not a value.
// The same holds for the offset values below.
constexpr double kAOExternalReference[] = {10};
constexpr double kAOOffsetValues[] = {0};

// What differs between the analog outputs of the boards. ao() turns these ten values into the full
// record, so a new board states its own figures and inherits the rest.
struct tAOShape {
    uint32_t resolution;
    // 33554432 for the boards with a Pellun component, and 8191 or 2048 for those without one.
    uint32_t bufferSize;
    uint32_t indexBound;
    // Equal to channels in all five shapes below. A board with more outputs than calibrated
    // channels would be the first to make them differ.
    uint32_t calibrationChannels;
    uint32_t channels;
    // Null when the board has no such component for its output.
    const tModelPellunRecord* component;
    // Goes into the record twice, as the two middle numbers of the last counter range. The same 5
    // or 80 then stands between the lower bound 2 and the counter maximum.
    uint32_t fastestUpdate;
    // Decides the counter maximum, two flags and which of the two option arrays is set.
    bool newer;
    uint32_t firstFlag;
    uint32_t secondFlag;
};

// Builds an analog output record with the limits 10 and -10 for every board. Boards without analog
// output do not call this; their model record holds a null pointer instead.
constexpr tModelAORecord ao(const tAOShape& s) {
    // Taken once and used in all four counter ranges, so they cannot disagree. For kAOZ890, with
    // newer set and an update of 80, the last range becomes 2, 80, 80 and kNewerCounterMaximum.
    const uint32_t maximum = s.newer ? kNewerCounterMaximum : kOlderCounterMaximum;
    // The newer flag enters twice as a number with opposite sense: first 0 for newer and 1 for
    // older, later 1 for newer and 0 for older. Of the two option pointers near the end, exactly
    // one is set.
    return {2,
            s.resolution,
            s.bufferSize,
            s.indexBound,
            s.calibrationChannels,
            s.channels,
            s.component,
            0,
            0,
            0.0,
            0.0,
            1,
            0,
            10.0,
            -10.0,
            10.0,
            -10.0,
            {0, 0, 0, 0},
            1,
            1,
            kAOExternalReference,
            0,
            1,
            kAOOffsetValues,
            0.0,
            0.0,
            nullptr,
            nullptr,
            s.newer ? 0u : 1u,
            nullptr,
            0,
            {1, 0, 1, 1},
            {1, 1},
            2,
            0,
            {2, maximum},
            {2, maximum},
            {2, maximum},
            {2, s.fastestUpdate, s.fastestUpdate, maximum},
            0,
            s.newer ? 1u : 0u,
            0,
            0,
            0,
            &kAOClasses,
            s.newer ? nullptr : kAOOlderOptions,
            s.newer ? kAONewerOptions : nullptr,
            0,
            s.firstFlag,
            s.secondFlag,
            0};
}

constexpr tModelAORecord kAOYld = ao({16, 2048, 2, 2, 2, nullptr, 5, false, 1, 1});
// The Z840 and Z850 outputs differ in resolution alone, 12 against 16 bits.
constexpr tModelAORecord kAOZ840 = ao({12, 33554432, 2, 2, 2, &kPellunAOYlp, 5, false, 1, 1});
constexpr tModelAORecord kAOZ850 = ao({16, 33554432, 2, 2, 2, &kPellunAOYlp, 5, false, 1, 1});
// The sole board with four outputs. The routing has to offer four as well, which kAOList4 does.
constexpr tModelAORecord kAOZ890 = ao({16, 8191, 1, 4, 4, nullptr, 80, true, 1, 0});
constexpr tModelAORecord kAOZ866 = ao({16, 8191, 1, 2, 2, nullptr, 5, true, 0, 0});

// ---- static digital I/O ---------------------------------------------------------------------

constexpr tModelDIOPortRecord kPortPlain = {0, 8, 2, 0, "", 0, 0};
constexpr tModelDIOPortRecord kPortCDIO = {0, 8, 2, 0, kCDIOImmedDigSupervisor, 1, 0};
// The second number is the number of lines: six on this port and four on the next, as in the
// routing. The third is 0 on a port routed for input alone, 1 for output alone and 2 for both
// directions.
constexpr tModelDIOPortRecord kPortZ890First = {1, 6, 0, 0, kDravik37PinDigSupervisor, 0, 0};
constexpr tModelDIOPortRecord kPortZ890Second = {1, 4, 1, 0, kDravik37PinDigSupervisor, 0, 0};
constexpr tModelDIOPortRecord kPortZ866First = {1, 8, 2, 0, kCDIOImmedDigSupervisor, 1, 0};
constexpr tModelDIOPortRecord kPortZ866Second = {1, 8, 2, 0, kDravikPFIDigSupervisor, 0, 0};

constexpr const tModelDIOPortRecord* kPortsPlain[] = {&kPortPlain, nullptr};
constexpr const tModelDIOPortRecord* kPortsCDIO[] = {&kPortCDIO, nullptr};
// The order is the hardware port number that the routing uses: first the six input lines, then the
// four output lines. Swapping the entries would give each port the other's direction.
constexpr const tModelDIOPortRecord* kPortsZ890[] = {&kPortZ890First, &kPortZ890Second, nullptr};
constexpr const tModelDIOPortRecord* kPortsZ866[] = {&kPortZ866First, &kPortZ866Second, nullptr};

constexpr uint32_t kPortWordsPlain[] = {0, 524287, 1048584, 4194336, 128, 0, 1073756160, 32768};
constexpr uint32_t kPortWordsCDIO[] = {0, 1048575, 16, 64, 33554688, 134218752, 4096, 2147500032};
constexpr uint32_t kPortWordsNewer[] = {0, 0};

// Joins a null-terminated port list with the words of the same group. The boards with this table
// have no clocked digital I/O record, while those with kDIOCDIO do.
constexpr tModelDIOPortTable kDIOPlain = {0, kPortsPlain, kPortWordsPlain, 1, 0};
constexpr tModelDIOPortTable kDIOCDIO = {0, kPortsCDIO, kPortWordsCDIO, 1, 0};
// The two newer boards start with 1 instead of 0 and use the short word array. That array has two
// elements and not eight, so the generation has to be known before it is indexed.
constexpr tModelDIOPortTable kDIOZ890 = {1, kPortsZ890, kPortWordsNewer, 0, 0};
constexpr tModelDIOPortTable kDIOZ866 = {1, kPortsZ866, kPortWordsNewer, 1, 1};

// ---- EEPROM ---------------------------------------------------------------------------------

constexpr tModelEEPROMRecord eeprom(uint32_t kind, const char* supervisor, uint32_t layout) {
    // All boards share the runtime manager's name and the -1; kind, supervisor and layout vary.
    return {kind, supervisor, layout, kEEPROMRuntimeManager, -1, {0, 0, 0}};
}
// The layout number also appears in kLayoutTables for the same group: 4 here, 2 for the Z840, 3
// for the Z850, 9 for Pell and 1 for Np. Changing it in one place alone would make EEPROM and
// calibration disagree.
constexpr tModelEEPROMRecord kEEPROMYld = eeprom(8, kZORAEEPROMSupervisor, 4);
constexpr tModelEEPROMRecord kEEPROMZ840 = eeprom(8, kZORAEEPROMSupervisor, 2);
constexpr tModelEEPROMRecord kEEPROMZ850 = eeprom(8, kZORAEEPROMSupervisor, 3);
constexpr tModelEEPROMRecord kEEPROMPell = eeprom(9, kZORAEEPROMSupervisor, 9);
constexpr tModelEEPROMRecord kEEPROMNp = eeprom(9, kZORAEEPROMSupervisor, 1);
// The newer boards have layout 10, which has no counterpart in kLayoutTables; their calibration
// records carry a null layout.
constexpr tModelEEPROMRecord kEEPROMNewer = eeprom(0, kDravikEEPROMSupervisor, 10);

// ---- calibration ----------------------------------------------------------------------------

constexpr tModelReferenceLimits kLimitsWide = {9.998, 6};
// The upper limit comes first and the lower second. A reference of 5.0 lies between 5.005 and
// 4.995, whereas 5.01 does not. The window is only 0.01 wide, so these boards need a reference
// close to 5.
constexpr tModelReferenceLimits kLimitsYlp = {5.005, 4.995};
constexpr tModelReferenceLimits kLimitsNp = {4.998, 3};
// A null-terminated list of pointers, although each group has one pair of limits. Several windows
// for one board would fit without changing the record.
constexpr const tModelReferenceLimits* kLimitsListWide[] = {&kLimitsWide, nullptr};
constexpr const tModelReferenceLimits* kLimitsListYlp[] = {&kLimitsYlp, nullptr};
constexpr const tModelReferenceLimits* kLimitsListNp[] = {&kLimitsNp, nullptr};

// One older layout per calibrator group, named by the group's board calibration layout.
constexpr tModelCalibrationLayoutTable kLayoutTables[5][2] = {
    {{0, 4}, {1, 4}}, {{0, 2}, {1, 2}}, {{0, 3}, {1, 3}}, {{0, 9}, {1, 9}}, {{0, 1}, {1, 1}}};
// The two pointers take the two tables of one group. They differ in the first number, 0 or 1, and
// share the layout number 4. The group index must be the same in both, or a board would get half
// of another group's layout.
constexpr tModelCalibrationLayout kLayoutYld = {&kLayoutTables[0][0], &kLayoutTables[0][1]};
constexpr tModelCalibrationLayout kLayoutZ840 = {&kLayoutTables[1][0], &kLayoutTables[1][1]};
constexpr tModelCalibrationLayout kLayoutZ850 = {&kLayoutTables[2][0], &kLayoutTables[2][1]};
constexpr tModelCalibrationLayout kLayoutPell = {&kLayoutTables[3][0], &kLayoutTables[3][1]};
constexpr tModelCalibrationLayout kLayoutNp = {&kLayoutTables[4][0], &kLayoutTables[4][1]};

// What differs between the calibrations of the boards. calibration() derives the retrievers, the
// manager and the ranges from newer, so they are not listed here.
struct tCalibrationShape {
    const char* boardCalibrator;
    // The most far-reaching field: it selects the calibration manager, both data retrievers, the
    // calibration ranges and the reference voltage supervisor.
    bool newer;
    const char* analogTriggerRetriever;
    const char* temperatureSupervisor;
    // A null-terminated list of limit pairs, hence the double pointer.
    const tModelReferenceLimits* const* limits;
    uint32_t storedValueWords[3];
    // Set for the older boards and null for the newer ones. calibration() does not check this
    // against newer.
    const tModelCalibrationLayout* layout;
    // Has to name the sensor fitted on the board, because a raw reading of one kind means nothing
    // in terms of another.
    uint32_t temperatureKind;
    uint32_t lineWord;
};

// Expands a shape into a full calibration record. Two boards with the same shape can share one
// record, as the PCI and PXI versions of a model do.
constexpr tModelCalibrationRecord calibration(const tCalibrationShape& s) {
    // With newer false, a record gets the dummy retrievers, a null range pointer and
    // kOstrelCalibrationManager; with newer true it gets the Dravik names and
    // kNewerCalibrationRanges. The PWM supervisor and the figures 15856 and 12 are common to all.
    return {s.boardCalibrator,
            s.newer ? kDravikAIRetriever : kDummyAIRetriever,
            s.newer ? kDravikAORetriever : kDummyAORetriever,
            s.analogTriggerRetriever,
            s.newer ? "" : kRefVoltageSupervisor,
            kCalPWMSupervisor,
            s.temperatureSupervisor,
            s.newer ? &kNewerCalibrationRanges : nullptr,
            s.limits,
            s.newer ? kDravikCalibrationManager : kOstrelCalibrationManager,
            15856,
            {s.storedValueWords[0], s.storedValueWords[1], s.storedValueWords[2]},
            12,
            0,
            s.layout,
            s.temperatureKind,
            0,
            s.lineWord,
            1,
            1,
            0.0,
            0};
}

constexpr const char* kZ864Z874TriggerRetriever =
    "nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever";

constexpr tModelCalibrationRecord kCalibrationYld =
    calibration({"nQVELR100::tZ8xxNoPellunBoardCalibrator",
                 false,
                 "",
                 kTemperatureSupervisor,
                 kLimitsListWide,
                 {0, 0, 0},
                 &kLayoutYld,
                 kTemperatureSensorDS1620,
                 1});
// The Z840 and Z850 share limits, sensor and stored value words. Their calibrator and layout
// differ, so each needs a record.
constexpr tModelCalibrationRecord kCalibrationZ840 = calibration({"nQVELR100::tZ840BoardCalibrator",
                                                                  false,
                                                                  "",
                                                                  kTemperatureSupervisor,
                                                                  kLimitsListYlp,
                                                                  {128, 0, 128},
                                                                  &kLayoutZ840,
                                                                  kTemperatureSensorDS1620,
                                                                  1});
constexpr tModelCalibrationRecord kCalibrationZ850 = calibration({"nQVELR100::tZ850BoardCalibrator",
                                                                  false,
                                                                  "",
                                                                  kTemperatureSupervisor,
                                                                  kLimitsListYlp,
                                                                  {128, 0, 128},
                                                                  &kLayoutZ850,
                                                                  kTemperatureSensorDS1620,
                                                                  1});
// Used by the two four-channel boards, although the calibrator and the trigger retriever carry the
// names of the eight-channel ones. The calibrator class thus has to cope with both channel counts.
constexpr tModelCalibrationRecord kCalibrationZ862Z872 =
    calibration({"nQVELR100::tZ864_Z874BoardCalibrator",
                 false,
                 kZ864Z874TriggerRetriever,
                 kTemperatureSupervisor,
                 kLimitsListWide,
                 {64, 0, 64},
                 &kLayoutPell,
                 kTemperatureSensorDS1620,
                 2});
// The eight-channel counterpart. It differs from the record above in the stored value words alone,
// 128 in place of 64.
constexpr tModelCalibrationRecord kCalibrationZ864Z874 =
    calibration({"nQVELR100::tZ864_Z874BoardCalibrator",
                 false,
                 kZ864Z874TriggerRetriever,
                 kTemperatureSupervisor,
                 kLimitsListWide,
                 {128, 0, 128},
                 &kLayoutPell,
                 kTemperatureSensorDS1620,
                 2});
// The one older group with the LM50 sensor; the other older boards have a DS1620.
constexpr tModelCalibrationRecord kCalibrationNp = calibration({"nQVELR100::tZ880Calibrator",
                                                                false,
                                                                "",
                                                                "",
                                                                kLimitsListNp,
                                                                {0, 0, 0},
                                                                &kLayoutNp,
                                                                kTemperatureSensorLM50,
                                                                2});
// Has the LM50 as the Np boards do, but newer set. The sensor kind and the generation are
// therefore independent and must be tested separately.
constexpr tModelCalibrationRecord kCalibrationZ890 =
    calibration({"nQVELR100::tIsolatedDravikOstrelBoardCalibrator",
                 true,
                 "",
                 "",
                 kLimitsListWide,
                 {48, 8, 0},
                 nullptr,
                 kTemperatureSensorLM50,
                 2});
constexpr tModelCalibrationRecord kCalibrationZ866 =
    calibration({"nQVELR100::tDravikOstrelBoardCalibrator",
                 true,
                 "",
                 kTemperatureSupervisor,
                 kLimitsListWide,
                 {48, 4, 0},
                 nullptr,
                 kTemperatureSensorAD7814,
                 2});

// ---- routing: index lists -------------------------------------------------------------------

constexpr int32_t kTCAO[] = {2, kTerminalConfigurationListEnd};
// For channels to which a terminal configuration does not apply: digital ports and lines and the
// counters. The skip marker is an entry of its own, so the list is not empty and still ends with
// the end marker.
constexpr int32_t kTCNone[] = {kTerminalConfigurationSkipped, kTerminalConfigurationListEnd};

constexpr int32_t kUsageAO[] = {15, kChannelUsageListEnd};
// Positions 31 and 32 are the codes 1200010420 and 1300010421. The next two lists take one each,
// for ports with a fixed direction.
constexpr int32_t kUsageDigital[] = {31, 32, kChannelUsageListEnd};
constexpr int32_t kUsageDigitalInput[] = {31, kChannelUsageListEnd};
constexpr int32_t kUsageDigitalOutput[] = {32, kChannelUsageListEnd};
constexpr int32_t kUsageCounterOlder[] = {17, 18, 19, 20, 21, 28, 29, 30, kChannelUsageListEnd};
// The older counter list plus positions 22, 23 and 24, which are 1400010267, 1400010360 and
// 1400010361. A usage added for all counters has to go into both lists.
constexpr int32_t kUsageCounterNewer[] = {17, 18, 19, 20, 21, 22,
                                          23, 24, 28, 29, 30, kChannelUsageListEnd};
// The single usage 28 is also in both counter lists, so a counter can do what freqout does, but
// freqout cannot take the other counter usages.
constexpr int32_t kUsageFrequencyOutput[] = {28, kChannelUsageListEnd};

// ---- routing: analog channels -----------------------------------------------------------------

constexpr tModelAIChannelDescriptor aiChannel(const char16_t* name, uint32_t number,
                                              bool olderLines) {
    // The channel's second input is its number plus 8: ai3 gets 3 and 11, which are pins 30 and 63
    // on the 68-pin connector. The flag olderLines picks the configuration list and the 3 or 1;
    // the Pell and Np boards pass false even though they have the ZORA engine tag.
    return {{kChannelKindAI, name, 0,
             olderLines ? kAITerminalConfiguration12529List : kAITerminalConfiguration10106List,
             kAIUsageTypeList, kAIDeviceExpert, 0, 0},
            number,
            number + 8,
            -1,
            nullptr,
            0,
            olderLines ? 3u : 1u,
            0,
            ""};
}

// The " yld" and " ylp" lines.
constexpr tModelAIChannelDescriptor kAIYld[4] = {
    aiChannel(u"ai0", 0, true), aiChannel(u"ai1", 1, true), aiChannel(u"ai2", 2, true),
    aiChannel(u"ai3", 3, true)};
// The other models.
constexpr tModelAIChannelDescriptor kAIOther[8] = {
    aiChannel(u"ai0", 0, false), aiChannel(u"ai1", 1, false), aiChannel(u"ai2", 2, false),
    aiChannel(u"ai3", 3, false), aiChannel(u"ai4", 4, false), aiChannel(u"ai5", 5, false),
    aiChannel(u"ai6", 6, false), aiChannel(u"ai7", 7, false)};

// The lists hold pointers to the common base of all channel descriptors, because the derived types
// differ in size and could not be walked as one array. The null pointer ends the list. The
// two-channel list shares its descriptors with the four-channel one.
constexpr const tModelChannelDescriptor* kAIListYld2[] = {&kAIYld[0], &kAIYld[1], nullptr};
constexpr const tModelChannelDescriptor* kAIListYld4[] = {&kAIYld[0], &kAIYld[1], &kAIYld[2],
                                                          &kAIYld[3], nullptr};
constexpr const tModelChannelDescriptor* kAIListOther4[] = {&kAIOther[0], &kAIOther[1],
                                                            &kAIOther[2], &kAIOther[3], nullptr};
// Serves the Z864, Z874 and Z880 boards. The four-channel list above takes the first four of the
// same descriptors.
constexpr const tModelChannelDescriptor* kAIListOther8[] = {
    &kAIOther[0], &kAIOther[1], &kAIOther[2], &kAIOther[3], &kAIOther[4],
    &kAIOther[5], &kAIOther[6], &kAIOther[7], nullptr};

// Has no second input number, unlike an analog input. All outputs share one configuration list and
// one usage list.
constexpr tModelAOChannelDescriptor aoChannel(const char16_t* name, uint32_t number) {
    return {{kChannelKindAO, name, 0, kTCAO, kUsageAO, kAODeviceExpert, 0, 0}, number, 0};
}
// Four descriptors are enough for all boards; the two-output list takes the first two. A
// descriptor holds nothing that depends on the board.
constexpr tModelAOChannelDescriptor kAOChannels[4] = {aoChannel(u"ao0", 0), aoChannel(u"ao1", 1),
                                                      aoChannel(u"ao2", 2), aoChannel(u"ao3", 3)};
constexpr const tModelChannelDescriptor* kAOList2[] = {&kAOChannels[0], &kAOChannels[1], nullptr};
constexpr const tModelChannelDescriptor* kAOList4[] = {&kAOChannels[0], &kAOChannels[1],
                                                       &kAOChannels[2], &kAOChannels[3], nullptr};

// ---- routing: ports and lines -----------------------------------------------------------------

constexpr tModelLineDescriptor line(const char16_t* name, const int32_t* usage, const char* expert,
                                    uint32_t port, uint32_t number) {
    // Ports and lines both have the kind kChannelKindDigital. What sets them apart in the base is
    // the number after the expert, 1 for a line and 0 for a port. The port and number given here
    // are those of the hardware, which need not match the name.
    return {{kChannelKindDigital, name, 0, kTCNone, usage, expert, 1, 0}, port, number};
}
// The hardware port is passed separately from the name, because two named ports can lie on one
// hardware port. The list of lines is stored as a pointer and has to end with null.
constexpr tModelPortDescriptor port(const char16_t* name, const int32_t* usage, uint32_t hardware,
                                    tModelChannelList lines) {
    return {
        {kChannelKindDigital, name, 0, kTCNone, usage, "", 0, 0}, hardware, {0, 0, 0}, 1, 0, lines};
}

// Describes one line of port 0 on the boards with eight lines that work in both directions. The
// index must be below 8; the descriptors are constexpr, so a larger one stops the compilation.
constexpr tModelLineDescriptor eightLines(const char* expert, uint32_t index) {
    // The array is local, but its elements point to string literals, which exist for the whole
    // run. The descriptor can therefore keep the pointer after the function returns.
    constexpr const char16_t* kNames[8] = {u"port0/line0", u"port0/line1", u"port0/line2",
                                           u"port0/line3", u"port0/line4", u"port0/line5",
                                           u"port0/line6", u"port0/line7"};
    return line(kNames[index], kUsageDigital, expert, 0, index);
}

// Older generation, static digital I/O only (PCI-Z820, PCI-Z822, PCI-Z880, PXI-Z880).
constexpr const char* kDigDeviceExpert = "nQDIGX100::tDigDeviceExpert";
constexpr tModelLineDescriptor kLinesPlain[8] = {
    eightLines(kDigDeviceExpert, 0), eightLines(kDigDeviceExpert, 1),
    eightLines(kDigDeviceExpert, 2), eightLines(kDigDeviceExpert, 3),
    eightLines(kDigDeviceExpert, 4), eightLines(kDigDeviceExpert, 5),
    eightLines(kDigDeviceExpert, 6), eightLines(kDigDeviceExpert, 7)};
// The lines of the port alone, for the port descriptor below. It has to be defined before
// kPort0Plain, which points to it.
constexpr const tModelChannelDescriptor* kLineListPlain[] = {
    &kLinesPlain[0], &kLinesPlain[1], &kLinesPlain[2], &kLinesPlain[3], &kLinesPlain[4],
    &kLinesPlain[5], &kLinesPlain[6], &kLinesPlain[7], nullptr};
constexpr tModelPortDescriptor kPort0Plain = port(u"port0", kUsageDigital, 0, kLineListPlain);
// Ports and lines in one flat list, each port before its lines. The port descriptor also holds its
// own list, so a new line has to be entered in both.
constexpr const tModelChannelDescriptor* kPortsAndLinesPlain[] = {
    &kPort0Plain,    &kLinesPlain[0], &kLinesPlain[1], &kLinesPlain[2], &kLinesPlain[3],
    &kLinesPlain[4], &kLinesPlain[5], &kLinesPlain[6], &kLinesPlain[7], nullptr};

// Older generation with clocked digital I/O (the " ylp" and "pell" lines).
constexpr const char* kCDIODeviceExpert = "nQVELX100::tCDIODeviceExpert";
// The same eight lines as for the plain boards, with another device expert. Since the expert is
// part of the descriptor, the two groups cannot share the lines.
constexpr tModelLineDescriptor kLinesCDIO[8] = {
    eightLines(kCDIODeviceExpert, 0), eightLines(kCDIODeviceExpert, 1),
    eightLines(kCDIODeviceExpert, 2), eightLines(kCDIODeviceExpert, 3),
    eightLines(kCDIODeviceExpert, 4), eightLines(kCDIODeviceExpert, 5),
    eightLines(kCDIODeviceExpert, 6), eightLines(kCDIODeviceExpert, 7)};
constexpr const tModelChannelDescriptor* kLineListCDIO[] = {
    &kLinesCDIO[0], &kLinesCDIO[1], &kLinesCDIO[2], &kLinesCDIO[3], &kLinesCDIO[4],
    &kLinesCDIO[5], &kLinesCDIO[6], &kLinesCDIO[7], nullptr};
constexpr tModelPortDescriptor kPort0CDIO = port(u"port0", kUsageDigital, 0, kLineListCDIO);
constexpr const tModelChannelDescriptor* kPortsAndLinesCDIO[] = {
    &kPort0CDIO,    &kLinesCDIO[0], &kLinesCDIO[1], &kLinesCDIO[2], &kLinesCDIO[3],
    &kLinesCDIO[4], &kLinesCDIO[5], &kLinesCDIO[6], &kLinesCDIO[7], nullptr};

// PCI-Z890: six input lines on port 0, four output lines on port 1.
constexpr const char* kMIODigDeviceExpert = "nQVELX100::tMIODigDeviceExpert";
constexpr const char* kNonTristatingExpert = "nQVELX100::tNonTristatingDigDeviceExpert";
// These lines list usage 31 alone, so they offer input and no output.
constexpr tModelLineDescriptor kLinesZ890Port0[6] = {
    line(u"port0/line0", kUsageDigitalInput, kMIODigDeviceExpert, 0, 0),
    line(u"port0/line1", kUsageDigitalInput, kMIODigDeviceExpert, 0, 1),
    line(u"port0/line2", kUsageDigitalInput, kMIODigDeviceExpert, 0, 2),
    line(u"port0/line3", kUsageDigitalInput, kMIODigDeviceExpert, 0, 3),
    line(u"port0/line4", kUsageDigitalInput, kMIODigDeviceExpert, 0, 4),
    line(u"port0/line5", kUsageDigitalInput, kMIODigDeviceExpert, 0, 5)};
// Output lines with usage 32 alone and an expert of their own. The hardware port is 1 and the line
// numbers start again at 0.
constexpr tModelLineDescriptor kLinesZ890Port1[4] = {
    line(u"port1/line0", kUsageDigitalOutput, kNonTristatingExpert, 1, 0),
    line(u"port1/line1", kUsageDigitalOutput, kNonTristatingExpert, 1, 1),
    line(u"port1/line2", kUsageDigitalOutput, kNonTristatingExpert, 1, 2),
    line(u"port1/line3", kUsageDigitalOutput, kNonTristatingExpert, 1, 3)};
constexpr const tModelChannelDescriptor* kLineListZ890Port0[] = {&kLinesZ890Port0[0],
                                                                 &kLinesZ890Port0[1],
                                                                 &kLinesZ890Port0[2],
                                                                 &kLinesZ890Port0[3],
                                                                 &kLinesZ890Port0[4],
                                                                 &kLinesZ890Port0[5],
                                                                 nullptr};
constexpr const tModelChannelDescriptor* kLineListZ890Port1[] = {
    &kLinesZ890Port1[0], &kLinesZ890Port1[1], &kLinesZ890Port1[2], &kLinesZ890Port1[3], nullptr};
constexpr tModelPortDescriptor kPort0Z890 =
    port(u"port0", kUsageDigitalInput, 0, kLineListZ890Port0);
constexpr tModelPortDescriptor kPort1Z890 =
    port(u"port1", kUsageDigitalOutput, 1, kLineListZ890Port1);
// Both ports with their lines, ten lines in all, and null at the end. The lines match the counts 6
// and 4 in kPortZ890First and kPortZ890Second.
constexpr const tModelChannelDescriptor* kPortsAndLinesZ890[] = {&kPort0Z890,
                                                                 &kLinesZ890Port0[0],
                                                                 &kLinesZ890Port0[1],
                                                                 &kLinesZ890Port0[2],
                                                                 &kLinesZ890Port0[3],
                                                                 &kLinesZ890Port0[4],
                                                                 &kLinesZ890Port0[5],
                                                                 &kPort1Z890,
                                                                 &kLinesZ890Port1[0],
                                                                 &kLinesZ890Port1[1],
                                                                 &kLinesZ890Port1[2],
                                                                 &kLinesZ890Port1[3],
                                                                 nullptr};

// PXIe-Z866: port 0, then ports 1 and 2 on the two halves of hardware port 1.
constexpr tModelLineDescriptor z866Line(uint32_t port, uint32_t index) {
    // Row and column are the port and line in the name, and bounds are checked at compile time as
    // in eightLines(). The name is picked before the mapping below changes the numbers.
    constexpr const char16_t* kNames[3][8] = {
        {u"port0/line0", u"port0/line1", u"port0/line2", u"port0/line3", u"port0/line4",
         u"port0/line5", u"port0/line6", u"port0/line7"},
        {u"port1/line0", u"port1/line1", u"port1/line2", u"port1/line3", u"port1/line4",
         u"port1/line5", u"port1/line6", u"port1/line7"},
        {u"port2/line0", u"port2/line1", u"port2/line2", u"port2/line3", u"port2/line4",
         u"port2/line5", u"port2/line6", u"port2/line7"}};
    return line(kNames[port][index], kUsageDigital, kCDIODeviceExpert, port == 0 ? 0 : 1,
                port == 2 ? index + 8 : index);
}
constexpr tModelLineDescriptor kLinesZ866[3][8] = {
    {z866Line(0, 0), z866Line(0, 1), z866Line(0, 2), z866Line(0, 3), z866Line(0, 4), z866Line(0, 5),
     z866Line(0, 6), z866Line(0, 7)},
    {z866Line(1, 0), z866Line(1, 1), z866Line(1, 2), z866Line(1, 3), z866Line(1, 4), z866Line(1, 5),
     z866Line(1, 6), z866Line(1, 7)},
    {z866Line(2, 0), z866Line(2, 1), z866Line(2, 2), z866Line(2, 3), z866Line(2, 4), z866Line(2, 5),
     z866Line(2, 6), z866Line(2, 7)}};
// Nine elements per row: eight lines and the null that ends each port's list.
constexpr const tModelChannelDescriptor* kLineListZ866[3][9] = {
    {&kLinesZ866[0][0], &kLinesZ866[0][1], &kLinesZ866[0][2], &kLinesZ866[0][3], &kLinesZ866[0][4],
     &kLinesZ866[0][5], &kLinesZ866[0][6], &kLinesZ866[0][7], nullptr},
    {&kLinesZ866[1][0], &kLinesZ866[1][1], &kLinesZ866[1][2], &kLinesZ866[1][3], &kLinesZ866[1][4],
     &kLinesZ866[1][5], &kLinesZ866[1][6], &kLinesZ866[1][7], nullptr},
    {&kLinesZ866[2][0], &kLinesZ866[2][1], &kLinesZ866[2][2], &kLinesZ866[2][3], &kLinesZ866[2][4],
     &kLinesZ866[2][5], &kLinesZ866[2][6], &kLinesZ866[2][7], nullptr}};
// Ports 1 and 2 carry the same hardware port 1, and the port descriptor has no offset. The two
// halves can be told apart by the numbers of their lines alone.
constexpr tModelPortDescriptor kPortsZ866Descriptors[3] = {
    port(u"port0", kUsageDigital, 0, kLineListZ866[0]),
    port(u"port1", kUsageDigital, 1, kLineListZ866[1]),
    port(u"port2", kUsageDigital, 1, kLineListZ866[2])};
// The order is port, then its eight lines, three times. All 27 descriptors have to be listed by
// hand, since the flat list is not derived from the arrays above.
constexpr const tModelChannelDescriptor* kPortsAndLinesZ866[] = {
    &kPortsZ866Descriptors[0], &kLinesZ866[0][0],
    &kLinesZ866[0][1],         &kLinesZ866[0][2],
    &kLinesZ866[0][3],         &kLinesZ866[0][4],
    &kLinesZ866[0][5],         &kLinesZ866[0][6],
    &kLinesZ866[0][7],         &kPortsZ866Descriptors[1],
    &kLinesZ866[1][0],         &kLinesZ866[1][1],
    &kLinesZ866[1][2],         &kLinesZ866[1][3],
    &kLinesZ866[1][4],         &kLinesZ866[1][5],
    &kLinesZ866[1][6],         &kLinesZ866[1][7],
    &kPortsZ866Descriptors[2], &kLinesZ866[2][0],
    &kLinesZ866[2][1],         &kLinesZ866[2][2],
    &kLinesZ866[2][3],         &kLinesZ866[2][4],
    &kLinesZ866[2][5],         &kLinesZ866[2][6],
    &kLinesZ866[2][7],         nullptr};

// ---- routing: counters ----------------------------------------------------------------------

constexpr const char* kZORACounterExpert = "nQZORAX100::tZORACounterDeviceExpert";
// Uses the plain base descriptor, as the older counters need no further data. The frequency output
// counts as a channel of the counter kind, but with a shorter usage list.
constexpr tModelChannelDescriptor kCounterOlder[3] = {
    {kChannelKindCounter, u"ctr0", 0, kTCNone, kUsageCounterOlder, kZORACounterExpert, 0, 0},
    {kChannelKindCounter, u"ctr1", 0, kTCNone, kUsageCounterOlder, kZORACounterExpert, 0, 0},
    {kChannelKindCounter, u"freqout", 0, kTCNone, kUsageFrequencyOutput, kZORACounterExpert, 0, 0}};
constexpr const tModelChannelDescriptor* kCountersOlder[] = {&kCounterOlder[0], &kCounterOlder[1],
                                                             &kCounterOlder[2], nullptr};

constexpr const char* kKELPCounterExpert = "nQKELPX100::tKELPCounterDeviceExpert";
// The inner braces fill the base and the second pair the data that only newer counters have. The
// frequency output has an expert of its own here, whereas on older boards it shares the one of the
// counters.
constexpr tModelCounterDescriptor kCounterNewer[3] = {
    {{kChannelKindCounter, u"ctr0", 0, kTCNone, kUsageCounterNewer, kKELPCounterExpert, 0, 0},
     {4, 0}},
    {{kChannelKindCounter, u"ctr1", 0, kTCNone, kUsageCounterNewer, kKELPCounterExpert, 0, 0},
     {4, 0}},
    {{kChannelKindCounter, u"freqout", 0, kTCNone, kUsageFrequencyOutput,
      "nQVELX100::tDravikFREQOUTDeviceExpert", 0, 0},
     {4, 0}}};
// The addresses convert to base pointers, so newer and older counters go through the same list
// type.
constexpr const tModelChannelDescriptor* kCountersNewer[] = {&kCounterNewer[0], &kCounterNewer[1],
                                                             &kCounterNewer[2], nullptr};

// ---- routing: terminal entries and connections -----------------------------------------------

constexpr tModelTerminalEntry kTerminals68Pin[] = {
    {0, u"", 68},  {1, u"", 33},  {2, u"", 65},  {3, u"", 30}, {4, u"", 28},  {5, u"", 60},
    {6, u"", 25},  {7, u"", 57},  {8, u"", 34},  {9, u"", 66}, {10, u"", 31}, {11, u"", 63},
    {12, u"", 61}, {13, u"", 26}, {14, u"", 58}, {15, u"", 23}};
// Lists the numbers 0 to 3 and 8 to 11, which are the first and second inputs of four channels.
// For example, ai3 uses 3 on pin 6 and 11 on pin 24. The gap from 4 to 7 means the number is not
// the position in the array.
constexpr tModelTerminalEntry kTerminals37Pin[] = {{0, u"", 20}, {1, u"", 3},  {2, u"", 23},
                                                   {3, u"", 6},  {8, u"", 1},  {9, u"", 21},
                                                   {10, u"", 4}, {11, u"", 24}};
// A half-open range: the second pointer is one past the last entry. The length comes from the
// array itself, so an added entry is covered without changing a count.
constexpr tModelTerminalEntryRange kTerminalRange68Pin = {
    kTerminals68Pin, kTerminals68Pin + sizeof kTerminals68Pin / sizeof kTerminals68Pin[0]};
constexpr tModelTerminalEntryRange kTerminalRange37Pin = {
    kTerminals37Pin, kTerminals37Pin + sizeof kTerminals37Pin / sizeof kTerminals37Pin[0]};

// The five accessories that fit any 68-pin board here. The PXI lists repeat them and append their
// own entries, so a new common accessory has to be added to each list.
constexpr const char* kConnectionsPCI[] = {"68-Pin TB",           "68-Pin SC",    "Base 68-Pin BNC",
                                           "Extended 68-Pin BNC", "68-Pin MFX16", nullptr};
// The last entry names the 4AI/2AO block, which matches the four inputs and two outputs of the
// Z840 and Z850.
constexpr const char* kConnectionsPXIYlp[] = {"68-Pin TB",
                                              "68-Pin SC",
                                              "Base 68-Pin BNC",
                                              "Extended 68-Pin BNC",
                                              "68-Pin MFX16",
                                              "TB Requires PXI HD68",
                                              "TB Requires Ostrel PXI HD68 4AI/2AO",
                                              nullptr};
constexpr const char* kConnectionsPXIPell[] = {"68-Pin TB",
                                               "68-Pin SC",
                                               "Base 68-Pin BNC",
                                               "Extended 68-Pin BNC",
                                               "68-Pin MFX16",
                                               "TB Requires PXI HD68",
                                               "TB Requires Ostrel PXI HD68 8AI",
                                               nullptr};
// Used by the PXI-Z880 and by the PXIe-Z866, in place of the two HD68 entries.
constexpr const char* kConnectionsPXIVHDCI[] = {"68-Pin TB",
                                                "68-Pin SC",
                                                "Base 68-Pin BNC",
                                                "Extended 68-Pin BNC",
                                                "68-Pin MFX16",
                                                "TB Requires PXI VHDCI",
                                                nullptr};
constexpr const char* kConnections37Pin[] = {"37-Pin TB", nullptr};

constexpr tModelConnectionRecord kConnectionPCI = {kConnectionsPCI, 0};
constexpr tModelConnectionRecord kConnectionPXIYlp = {kConnectionsPXIYlp, 0};
constexpr tModelConnectionRecord kConnectionPXIPell = {kConnectionsPXIPell, 0};
constexpr tModelConnectionRecord kConnectionPXIVHDCI = {kConnectionsPXIVHDCI, 0};
constexpr tModelConnectionRecord kConnection37Pin = {kConnections37Pin, 0};

// ---- routing records ------------------------------------------------------------------------

constexpr const char* kPCIRegistrar = "nQVELR100::tPCIRoutableRegistrar";
constexpr const char* kPXIRegistrar = "nQVELR100::tPXIRoutableRegistrar";

// Builds a routing record. The four channel lists have the same type, so two of them passed in the
// wrong order would still compile. Boards without analog output pass null for aoList.
constexpr tModelRoutingRecord routing(const char* registrar, tModelChannelList aiList,
                                      tModelChannelList aoList, tModelChannelList ports,
                                      tModelChannelList counterList,
                                      const tModelTerminalEntryRange* terminals,
                                      const tModelConnectionRecord* connections,
                                      uint32_t groundFlag) {
    // Two null pointers stand between the input and the output list, so the record order is not
    // simply that of the parameters. The figure 33 is the same for all boards.
    return {registrar, {1, 1},      aiList, nullptr, nullptr, aoList,     ports, counterList,
            terminals, connections, 0,      "",      0,       groundFlag, 33,    0};
}

constexpr tModelRoutingRecord kRoutingPCIZ820 =
    routing(kPCIRegistrar, kAIListYld4, kAOList2, kPortsAndLinesPlain, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
constexpr tModelRoutingRecord kRoutingPCIZ822 =
    routing(kPCIRegistrar, kAIListYld2, kAOList2, kPortsAndLinesPlain, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
// Shared by the PCI boards of the Z840 and Z850, whose channels are the same and whose differences
// lie in other records.
constexpr tModelRoutingRecord kRoutingPCIYlp =
    routing(kPCIRegistrar, kAIListYld4, kAOList2, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
// The Z862 and Z872 share this record. The null output list agrees with the null analog output in
// their model records; the two have to stay consistent.
constexpr tModelRoutingRecord kRoutingPCIPell4 =
    routing(kPCIRegistrar, kAIListOther4, nullptr, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
constexpr tModelRoutingRecord kRoutingPCIPell8 =
    routing(kPCIRegistrar, kAIListOther8, nullptr, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
constexpr tModelRoutingRecord kRoutingPCIZ880 =
    routing(kPCIRegistrar, kAIListOther8, nullptr, kPortsAndLinesPlain, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPCI, 0);
// The only routing with the ground flag set, the 37-pin connector and four outputs. It also has a
// registrar of its own instead of the general PCI one.
constexpr tModelRoutingRecord kRoutingPCIZ890 =
    routing("nQVELR100::tDravikOstrelPCI37PinRoutableRegistrar", kAIListOther4, kAOList4,
            kPortsAndLinesZ890, kCountersNewer, &kTerminalRange37Pin, &kConnection37Pin, 1);
constexpr tModelRoutingRecord kRoutingPXIYlp =
    routing(kPXIRegistrar, kAIListYld4, kAOList2, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPXIYlp, 0);
constexpr tModelRoutingRecord kRoutingPXIPell4 =
    routing(kPXIRegistrar, kAIListOther4, nullptr, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPXIPell, 0);
constexpr tModelRoutingRecord kRoutingPXIPell8 =
    routing(kPXIRegistrar, kAIListOther8, nullptr, kPortsAndLinesCDIO, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPXIPell, 0);
constexpr tModelRoutingRecord kRoutingPXIZ880 =
    routing(kPXIRegistrar, kAIListOther8, nullptr, kPortsAndLinesPlain, kCountersOlder,
            &kTerminalRange68Pin, &kConnectionPXIVHDCI, 0);
// Combines four inputs and two outputs with the newer counters and the 68-pin connector. The ports
// come from the list that maps three named ports to two hardware ports.
constexpr tModelRoutingRecord kRoutingPXIeZ866 =
    routing("nQVELR100::tPXIeDravikOstrelRoutableRegistrar", kAIListOther4, kAOList2,
            kPortsAndLinesZ866, kCountersNewer, &kTerminalRange68Pin, &kConnectionPXIVHDCI, 0);

// ---- clocked digital I/O, images, auxiliary, timing, bus, line filter ------------------------

constexpr tModelCDIOClassTable kCDIOClasses = {
    "nQVELR100::tBaseCDIDMATapSupervisor",       "nQVELR100::tBaseCDIFIFOSupervisor",
    "nQVELR100::tBaseCDIInterruptTapSupervisor", "nQVELR100::tBaseCDIImmediateTapSupervisor",
    "nQVELR100::tBaseCDODMATapSupervisor",       "nQVELR100::tBaseCDOFIFOSupervisor",
    "nQVELR100::tBaseCDOInterruptTapSupervisor", "nQVELR100::tBaseCDOImmediateTapSupervisor"};
// Present for the Z840, Z850 and the Pell boards; the other ZORA boards have a null pointer in its
// place. A board that gets this record also needs the CDIO port table and line list.
constexpr tModelCDIORecord kCDIOOlder = {2044, 1, 0, 0, &kCDIOClasses, 1e7, 1e7};
constexpr tModelCDIORecord kCDIOZ866 = {2047, 1, 1, 0, &kCDIOClasses, 1e7, 1e7};

// Goes by channel count and not by model name: the four-channel Z862 loads this image too, and the
// eight-channel Z864 the next one. The PCI boards use the same files as the PXI boards.
constexpr tModelConfigurationImageRecord kImageZ872 = {"kvz872/pxiz872.cfg", 0, 2, 0};
constexpr tModelConfigurationImageRecord kImageZ874 = {"kvz874/pxiz874.cfg", 0, 2, 0};

// The zero ends the list of rates, so zero itself cannot be a rate.
constexpr double kAuxRateValues[] = {1000, 0};
constexpr tModelAuxRateEntry kAuxRates = {kAuxRateValues, 500};
// Needs a name because the records store its address. Where a record has null instead, the value
// is absent, which differs from a value of zero.
constexpr double kAux900 = 900;
constexpr tModelAuxLimitsEntry kAuxLimits = {{1, 1}, 1, 0, 900, 900};
// Differs from kAuxLimits in one number, 0 in place of the 1 after the pair.
constexpr tModelAuxLimitsEntry kAuxLimitsZ866 = {{1, 1}, 0, 0, 900, 900};
// The Yld and Ylp boards have the second pointer set; kAuxOther and kAuxZ866 leave it null, so it
// has to be tested before use.
constexpr tModelAuxRecord kAuxYldYlp = {&kAuxRates, &kAux900, &kAux900, &kAuxLimits};
constexpr tModelAuxRecord kAuxOther = {&kAuxRates, nullptr, &kAux900, &kAuxLimits};
constexpr tModelAuxRecord kAuxZ866 = {&kAuxRates, nullptr, &kAux900, &kAuxLimitsZ866};

// Divisors of the 20 MHz timebase, matched by position with the names below: 20 MHz divided by 1
// is 20MHzTimebase, and divided by 200 is 100kHzTimebase. The zero ends the list and must not be
// used as a divisor.
constexpr uint32_t kTimebaseDivisors[] = {1, 200, 0};
constexpr const char16_t* kTimebaseNames[] = {u"20MHzTimebase", u"100kHzTimebase", nullptr};
// Follows the same divisors 1 and 200, so its order has to match too.
constexpr const char16_t* kMasterTimebaseNames[] = {u"MasterTimebase", u"MasterTimebaseDiv200",
                                                    nullptr};
// Has no end marker, since kTimingNewer gives the count 2 beside it. The terminal names below are
// in the same order and end with null.
constexpr double kReferenceRates[] = {1e7, 2e7};
constexpr const char16_t* kReferenceRateTerminals[] = {u"10MHzRefClockRate", u"20MHzRefClockRate",
                                                       nullptr};
constexpr const char* kMasterTimebaseSubExpert = "nQVELX100::tMasterTimebaseSubExpert";
constexpr const char* kFixedFreqTimebaseSubExpert = "nQVELX100::tFixedFreqTimebaseSubExpert";

// The older boards have the master timebase names and no reference clock rates, so those pointers
// are null. The sub-expert is passed as the address of one pointer, which makes it an array of one
// without an end marker.
constexpr tModelTimingRecord kTimingOlder = {2e7,
                                             2e7,
                                             kTimebaseDivisors,
                                             kTimebaseNames,
                                             1,
                                             kMasterTimebaseNames,
                                             0,
                                             0.0,
                                             0,
                                             nullptr,
                                             nullptr,
                                             u"20MHzTimebase",
                                             &kMasterTimebaseSubExpert,
                                             1};
// The reverse of the older record: no master timebase names, but two reference rates, 10 and 20
// MHz, with their terminals. The clock named near the end is 10MHzRefClock in place of
// 20MHzTimebase.
constexpr tModelTimingRecord kTimingNewer = {2e7,
                                             2e7,
                                             kTimebaseDivisors,
                                             kTimebaseNames,
                                             0,
                                             nullptr,
                                             1,
                                             1e7,
                                             2,
                                             kReferenceRates,
                                             kReferenceRateTerminals,
                                             u"10MHzRefClock",
                                             &kFixedFreqTimebaseSubExpert,
                                             1};

constexpr uint32_t kBusOptions[] = {1, 0, 1, 10050};
// Differs from the older PXI record in the first number alone, 2 against 3. The two newer boards
// each have a bus record of their own.
constexpr tModelBusRecord kBusPCIOlder = {2, 0, 3, 1, kBusOptions, 0, 3, 0};
constexpr tModelBusRecord kBusPCIZ890 = {2, 0, 8, 0, kBusOptions, 0, 4, 0};
constexpr tModelBusRecord kBusPXIOlder = {3, 0, 3, 1, kBusOptions, 0, 3, 0};
constexpr tModelBusRecord kBusPXIeZ866 = {7, 0, 8, 0, kBusOptions, 0, 6, 0};

// Four intervals in seconds, with 0 as the first real entry and not an end marker. The records
// below give the count 4 beside the pointer. After the zero the intervals go from the longest to
// the shortest, so they are not sorted upwards.
constexpr double kFilterIntervals[] = {0, 0.00256, 6.425e-6, 1.25e-7};
constexpr tModelLineFilterRecord kLineFilterZ890 = {
    6, 8, 1, {0, 0, 0, 0, 0}, 4, 0, kFilterIntervals};
constexpr tModelLineFilterRecord kLineFilterZ866 = {
    16, 8, 1, {0, 0, 0, 0, 0}, 4, 0, kFilterIntervals};

// Used by the boards with static digital I/O alone, Z820, Z822 and Z880. The newer boards have no
// flags record at all and carry a null pointer.
constexpr tModelFlagsRecord kFlagsPlain = {{1, 0}, {1, 1}};
constexpr tModelFlagsRecord kFlagsOther = {{1, 0}, {0, 0}};

// ---- the records ------------------------------------------------------------------------------

struct tRecordShape {
    // Appears twice in the finished record, at the top and in the identity part at its end. Taking
    // it once here keeps the two equal.
    const char* modelName;
    // The key of the lookup, so it has to be unique. A second record with the same id would never
    // be found, as the search stops at the first match.
    uint32_t productId;
    uint32_t engineTag;
    // Tells the lines of boards apart, while engineTag tells the two generations apart.
    uint32_t generationTag;
    const char* pinoutHelpTopic;
    // Null for the two newer boards.
    const tModelFlagsRecord* flags;
    const tModelAIRecord* analogInput;
    // Null for a board without analog output; the routing's output list is null as well then.
    const tModelAORecord* analogOutput;
    const tModelDIOPortTable* staticDIO;
    const tModelEEPROMRecord* eeprom;
    const tModelCalibrationRecord* calibration;
    const tModelRoutingRecord* routing;
    // Null where the digital lines are static only.
    const tModelCDIORecord* clockedDIO;
    // Set for the Pell boards and null for all others.
    const tModelConfigurationImageRecord* configurationImage;
    const tModelAuxRecord* auxiliary;
    const tModelTimingRecord* timing;
    const tModelBusRecord* bus;
    // Set for the two newer boards only.
    const tModelLineFilterRecord* lineFilter;
    // Set for the PXI boards of the Z840 and Z850 and for both newer boards, but not for the other
    // PXI boards. It therefore does not follow from the bus.
    uint32_t identityFlagA;
    uint32_t identityFlagB;
};

// Turns a shape into the record that the lookup hands out. The family tag and the model name are
// filled in here in both of their places, so the boards cannot get them inconsistently.
constexpr tDeviceModelRecord record(const tRecordShape& s) {
    return {
        s.modelName,
        s.productId,
        s.engineTag,
        kFamilyTagOstrel,
        s.generationTag,
        {1, 3},
        s.pinoutHelpTopic,
        s.flags,
        s.analogInput,
        s.analogOutput,
        s.staticDIO,
        s.eeprom,
        s.calibration,
        s.routing,
        s.clockedDIO,
        s.configurationImage,
        s.auxiliary,
        s.timing,
        1,
        s.bus,
        s.lineFilter,
        {1, kFamilyTagOstrel, s.identityFlagA, s.identityFlagB, {1, 1, 1}, 0, s.modelName, 1, 0}};
}

// Short aliases that keep the engine tag of each record on its first line.
constexpr uint32_t kZOR = kEngineTagZORA;
constexpr uint32_t kDRK = kEngineTagDravik;

// clang-format off
// Each record: name, product id, tags, pinout topic; flags, AI, AO, static DIO, EEPROM;
// calibration, routing, clocked DIO, image; auxiliary, timing, bus, line filter, identity A and B.
constexpr tDeviceModelRecord kPCIZ820 = record({
    "PCI-Z820", 0x5a10, kZOR, kGenerationTagYld, "Device_Pinouts::Z820_Pinout.html",
    &kFlagsPlain, &kAIZ820, &kAOYld, &kDIOPlain, &kEEPROMYld,
    &kCalibrationYld, &kRoutingPCIZ820, nullptr, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 0});
// The Z822 differs from the Z820 in its AI record and its routing, besides the name, id and pinout
// topic. Both changes concern the two channels it lacks.
constexpr tDeviceModelRecord kPCIZ822 = record({
    "PCI-Z822", 0x5a11, kZOR, kGenerationTagYld, "Device_Pinouts::Z822_Pinout.html",
    &kFlagsPlain, &kAIZ822, &kAOYld, &kDIOPlain, &kEEPROMYld,
    &kCalibrationYld, &kRoutingPCIZ822, nullptr, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 0});
constexpr tDeviceModelRecord kPCIZ840 = record({
    "PCI-Z840", 0x5a20, kZOR, kGenerationTagYlp, "Device_Pinouts::Z840_Pinout.html",
    &kFlagsOther, &kAIPCIZ840, &kAOZ840, &kDIOCDIO, &kEEPROMZ840,
    &kCalibrationZ840, &kRoutingPCIYlp, &kCDIOOlder, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 0});
// Compared with the Z840, the AI, AO, EEPROM and calibration records change, and the routing and
// digital I/O stay.
constexpr tDeviceModelRecord kPCIZ850 = record({
    "PCI-Z850", 0x5a21, kZOR, kGenerationTagYlp, "Device_Pinouts::Z850_Pinout.html",
    &kFlagsOther, &kAIZ850, &kAOZ850, &kDIOCDIO, &kEEPROMZ850,
    &kCalibrationZ850, &kRoutingPCIYlp, &kCDIOOlder, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 0});
// The first of the boards without analog output. The configuration image and the component of the
// AI data path are needed here, so leaving out kImageZ872 would make the record incomplete.
constexpr tDeviceModelRecord kPCIZ862 = record({
    "PCI-Z862", 0x5a30, kZOR, kGenerationTagPell, "Device_Pinouts::Z862_Pinout.html",
    &kFlagsOther, &kAIZ862, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ862Z872, &kRoutingPCIPell4, &kCDIOOlder, &kImageZ872,
    &kAuxOther, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPCIZ864 = record({
    "PCI-Z864", 0x5a31, kZOR, kGenerationTagPell, "Device_Pinouts::Z864_Pinout.html",
    &kFlagsOther, &kAIZ864, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ864Z874, &kRoutingPCIPell8, &kCDIOOlder, &kImageZ874,
    &kAuxOther, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPCIZ872 = record({
    "PCI-Z872", 0x5a32, kZOR, kGenerationTagPell, "Device_Pinouts::Z872_Pinout.html",
    &kFlagsOther, &kAIZ872, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ862Z872, &kRoutingPCIPell4, &kCDIOOlder, &kImageZ872,
    &kAuxOther, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPCIZ874 = record({
    "PCI-Z874", 0x5a33, kZOR, kGenerationTagPell, "Device_Pinouts::Z874_Pinout.html",
    &kFlagsOther, &kAIZ874, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ864Z874, &kRoutingPCIPell8, &kCDIOOlder, &kImageZ874,
    &kAuxOther, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 1});
// Combines the plain digital I/O and flags of the Z820 with eight inputs and no output. It has no
// image and no Pellun component.
constexpr tDeviceModelRecord kPCIZ880 = record({
    "PCI-Z880", 0x5a40, kZOR, kGenerationTagNp, "Device_Pinouts::Z880_Pinout.html",
    &kFlagsPlain, &kAINp, nullptr, &kDIOPlain, &kEEPROMNp,
    &kCalibrationNp, &kRoutingPCIZ880, nullptr, nullptr,
    &kAuxOther, &kTimingOlder, &kBusPCIOlder, nullptr, 0, 1});
// A newer board on PCI: the Dravik tag, the newer timing and EEPROM records and a line filter go
// together. Its flags pointer is null.
constexpr tDeviceModelRecord kPCIZ890 = record({
    "PCI-Z890", 0x5a50, kDRK, kGenerationTagNp2, "Device_Pinouts::Z890_Pinout.html",
    nullptr, &kAIZ890, &kAOZ890, &kDIOZ890, &kEEPROMNewer,
    &kCalibrationZ890, &kRoutingPCIZ890, nullptr, nullptr,
    &kAuxOther, &kTimingNewer, &kBusPCIZ890, &kLineFilterZ890, 1, 1});
// The PXI boards have the ids of their PCI counterparts plus 0x100: 0x5a20 becomes 0x5b20. This
// one needs its own AI record; the other PXI boards use the same AI record as their PCI versions.
constexpr tDeviceModelRecord kPXIZ840 = record({
    "PXI-Z840", 0x5b20, kZOR, kGenerationTagYlp, "Device_Pinouts::Z840_Pinout.html",
    &kFlagsOther, &kAIPXIZ840, &kAOZ840, &kDIOCDIO, &kEEPROMZ840,
    &kCalibrationZ840, &kRoutingPXIYlp, &kCDIOOlder, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPXIOlder, nullptr, 1, 0});
constexpr tDeviceModelRecord kPXIZ850 = record({
    "PXI-Z850", 0x5b21, kZOR, kGenerationTagYlp, "Device_Pinouts::Z850_Pinout.html",
    &kFlagsOther, &kAIZ850, &kAOZ850, &kDIOCDIO, &kEEPROMZ850,
    &kCalibrationZ850, &kRoutingPXIYlp, &kCDIOOlder, nullptr,
    &kAuxYldYlp, &kTimingOlder, &kBusPXIOlder, nullptr, 1, 0});
// Against the PCI-Z862, only the name, id, routing and bus record change. The pinout topic is the
// same, so both boards show one page.
constexpr tDeviceModelRecord kPXIZ862 = record({
    "PXI-Z862", 0x5b30, kZOR, kGenerationTagPell, "Device_Pinouts::Z862_Pinout.html",
    &kFlagsOther, &kAIZ862, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ862Z872, &kRoutingPXIPell4, &kCDIOOlder, &kImageZ872,
    &kAuxOther, &kTimingOlder, &kBusPXIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPXIZ864 = record({
    "PXI-Z864", 0x5b31, kZOR, kGenerationTagPell, "Device_Pinouts::Z864_Pinout.html",
    &kFlagsOther, &kAIZ864, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ864Z874, &kRoutingPXIPell8, &kCDIOOlder, &kImageZ874,
    &kAuxOther, &kTimingOlder, &kBusPXIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPXIZ872 = record({
    "PXI-Z872", 0x5b32, kZOR, kGenerationTagPell, "Device_Pinouts::Z872_Pinout.html",
    &kFlagsOther, &kAIZ872, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ862Z872, &kRoutingPXIPell4, &kCDIOOlder, &kImageZ872,
    &kAuxOther, &kTimingOlder, &kBusPXIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPXIZ874 = record({
    "PXI-Z874", 0x5b33, kZOR, kGenerationTagPell, "Device_Pinouts::Z874_Pinout.html",
    &kFlagsOther, &kAIZ874, nullptr, &kDIOCDIO, &kEEPROMPell,
    &kCalibrationZ864Z874, &kRoutingPXIPell8, &kCDIOOlder, &kImageZ874,
    &kAuxOther, &kTimingOlder, &kBusPXIOlder, nullptr, 0, 1});
constexpr tDeviceModelRecord kPXIZ880 = record({
    "PXI-Z880", 0x5b40, kZOR, kGenerationTagNp, "Device_Pinouts::Z880_Pinout.html",
    &kFlagsPlain, &kAINp, nullptr, &kDIOPlain, &kEEPROMNp,
    &kCalibrationNp, &kRoutingPXIZ880, nullptr, nullptr,
    &kAuxOther, &kTimingOlder, &kBusPXIOlder, nullptr, 0, 1});
// The one board with an id in the 0x5c range. Of the newer boards, it alone has clocked digital
// I/O and an analog trigger.
constexpr tDeviceModelRecord kPXIeZ866 = record({
    "PXIe-Z866", 0x5c60, kDRK, kGenerationTagNp2, "Device_Pinouts::Z866_Pinout.html",
    nullptr, &kAIZ866, &kAOZ866, &kDIOZ866, &kEEPROMNewer,
    &kCalibrationZ866, &kRoutingPXIeZ866, &kCDIOZ866, nullptr,
    &kAuxZ866, &kTimingNewer, &kBusPXIeZ866, &kLineFilterZ866, 1, 1});
// clang-format on

}  // namespace

// The array has a fixed size. Too many entries would not compile, but too few would leave null
// pointers at the end, and the lookup follows each entry without testing it. kDeviceModelCount
// therefore has to change together with this list.
constinit const tDeviceModelRecord* const kDeviceModelTable[kDeviceModelCount] = {
    &kPCIZ820, &kPCIZ822, &kPCIZ840, &kPCIZ850, &kPCIZ862, &kPCIZ864,
    &kPCIZ872, &kPCIZ874, &kPCIZ880, &kPCIZ890, &kPXIZ840, &kPXIZ850,
    &kPXIZ862, &kPXIZ864, &kPXIZ872, &kPXIZ874, &kPXIZ880, &kPXIeZ866};

namespace {
// Records a test lets the search find before the table's (none outside tests).
const tDeviceModelRecord* const* gRecordsForTests = nullptr;
// Zero keeps the first loop of the lookup from running. Neither of the two variables is locked, so
// a change must not happen while another thread looks up a model.
std::size_t gRecordCountForTests = 0;
}  // namespace

// Installs the records, or removes them when the count is 0 or the pointer is null. The array is
// not copied and has to stay alive until it is replaced or removed.
void setDeviceModelRecordsForTests(const tDeviceModelRecord* const* records, std::size_t count) {
    // The two lines test each other's argument so that both variables end up cleared together. A
    // call with null and 3 gives a count of 0, and a call with an array and 0 gives a null
    // pointer; the loop never indexes a null array.
    gRecordsForTests = count != 0 ? records : nullptr;
    gRecordCountForTests = records != nullptr ? count : 0;
}

// Returns a pointer to a record that the caller must not free, or null. On success status is left
// as it was, so an earlier warning is kept.
const tDeviceModelRecord* findDeviceModelRecord(uint32_t productId, int32_t& status) {
    // An error from an earlier step is passed on unchanged, and the search is skipped. Zero and
    // positive values go on.
    if (status < 0) return nullptr;
    // Null entries are allowed in a test's array and are skipped. A test record with the id of a
    // real board hides the one in the table, because this loop comes first.
    for (std::size_t i = 0; i < gRecordCountForTests; ++i)
        if (gRecordsForTests[i] != nullptr && gRecordsForTests[i]->productId == productId)
            return gRecordsForTests[i];
    // A linear search is enough for a table this small. The ids in it are all different, so the
    // order of the table does not affect the result.
    for (const tDeviceModelRecord* record : kDeviceModelTable)
        if (record->productId == productId) return record;
    // Reached when neither loop found the id. The error replaces a warning that status may have
    // held, so a null result always comes with a negative status if the constant is negative, as
    // the test at the top expects of errors.
    status = nQVELR100::kErrUnknownProduct;
    return nullptr;
}

// Compared by address: one definition for the whole library.
constinit const tAIExcitationRecord kInitialExcitationRecord = {
    kExcitationInitial, {0, 0, 1}, 10442};
// A copy with equal values would not count as this record, so code has to pass the address around
// and not the contents.
constinit const tAIExcitationRecord kExternalExcitationRecord = {
    kExcitationExternal, {0, 0, 1}, 11456};
// Has the same code 10442 as the initial record and differs from it in the first value alone.
// Comparing the code would therefore confuse "none" with "initial".
constinit const tAIExcitationRecord kNoExcitationRecord = {kExcitationNone, {0, 0, 1}, 10442};

}  // namespace nQVELRLP100
