// The board table against the published model data: one row of expectations per model, then
// invariants over the whole table and the product-id lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELRLP100;

// Takes the bytes from the lowest up, which undoes makeTag: 0x726f7a20 gives 0x20, 0x7a, 0x6f,
// 0x72, the text " zor". The leading spaces are part of a tag, so the expected strings must keep
// them.
std::string tagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += static_cast<char>((tag >> (8 * i)) & 0xFF);
    return text;
}

// Cuts each UTF-16 unit down to one char, which is exact for ASCII names but would garble others.
// A null pointer gives an empty string, so a comparison through this helper cannot tell null from
// empty.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

// Collects the descriptors up to the terminating null pointer. A null list gives an empty vector,
// which lets callers walk the analog output list of a board that has none without a check of their
// own.
std::vector<const tModelChannelDescriptor*> entries(tModelChannelList list) {
    std::vector<const tModelChannelDescriptor*> out;
    for (; list != nullptr && *list != nullptr; ++list) out.push_back(*list);
    return out;
}

// Keeps the order of the list, so a comparison with an expected vector also fails when two
// channels have changed places.
std::vector<std::string> names(tModelChannelList list) {
    std::vector<std::string> out;
    for (const auto* descriptor : entries(list)) out.push_back(narrow(descriptor->name));
    return out;
}

// Copies the values before the end marker and leaves the marker out; a list without it would be
// read past its end. Callers name T explicitly where it cannot be deduced, such as when the marker
// is nullptr or when a plain 0 meets a uint32_t list.
template <class T>
std::vector<T> until(const T* list, T end) {
    std::vector<T> out;
    for (; list != nullptr && *list != end; ++list) out.push_back(*list);
    return out;
}

// A null list and a list holding nothing but its terminator both come out empty, so this helper
// does not tell the two apart.
std::vector<std::string> texts(const char* const* list) {
    std::vector<std::string> out;
    for (; list != nullptr && *list != nullptr; ++list) out.emplace_back(*list);
    return out;
}

const std::vector<std::string> kConnectionsPCI = {"68-Pin TB", "68-Pin SC", "Base 68-Pin BNC",
                                                  "Extended 68-Pin BNC", "68-Pin MFX16"};
// Works on a copy, so the shared base list stays unchanged. The extra names go behind the five
// base names, and that order matters because the test compares whole vectors.
std::vector<std::string> withPCI(std::vector<std::string> extra) {
    std::vector<std::string> out = kConnectionsPCI;
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Numbers from zero: a count of 2 gives "ai0" and "ai1".
std::vector<std::string> aiNames(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("ai" + std::to_string(i));
    return out;
}

// What the model data says of one board.
struct tExpected {
    // The builders and the written-out rows fill this struct by position. A member inserted or
    // moved here shifts the values behind it in each of them, and where the types happen to fit
    // the compiler will not object.
    const char* model;
    uint32_t productId;
    const char* engine;
    const char* line;
    uint32_t identityA, identityB;
    // The test expects this one value in both model flag words. 0 is a real value and requires the
    // record to be present; -1 requires a null pointer.
    int flagsX;  // -1: no flags record
    uint32_t busWord, busC;
    // analog input
    uint32_t aiChannels, resolution, period;
    uint32_t convA;
    // Signed so that a row can say -1 for a field with all bits set: the test casts the record's
    // unsigned maximumSampleDivisor to int32_t before comparing, which turns 0xFFFFFFFF into -1.
    int32_t convB;
    uint32_t convC, convD;
    // The sign of the first value alone decides whether a pair is expected. The zeros in the yld
    // and np rows therefore ask for a pair that is present and holds 0.
    int pairFirst, pairSecond;  // -1: no converter pair
    // Both values stand for a symmetrical pair: 10 and 42 mean a range of -10 to 10 and input
    // limits of -42 to 42. The range is compared as integer mantissas, the limits as doubles.
    double inputRange, inputLimit;
    // An empty vector requires a count of zero and a null pointer in the record, not a pointer to
    // an empty array.
    std::vector<double> cutoffs;
    // Must hold eight words, since the test reads eight from the record and compares the vectors
    // whole; unused positions are written as 0.
    std::vector<uint32_t> gainWords;
    // The third value, optionX, does double duty: besides the DMA sample width it decides the
    // paired-channels flag, which is expected to be 1 exactly when optionX is 2.
    uint32_t aiMemory, dataPathFlag, optionX, optionY;
    int triggerKind;  // -1: no analog trigger
    uint32_t triggerBits;
    bool dedicatedPFI0;
    std::vector<const tScaledRange*> candidates;
    // Taken from the rows of the range table, which may be longer than the candidate list. The np
    // boards have a single candidate range but eight codes.
    std::vector<uint32_t> gainCodes;
    // analog output; resolution 0: none
    uint32_t aoResolution, aoBuffer, aoIndexBound, aoCalibrationChannels, aoFastestUpdate;
    uint32_t aoFlag1, aoFlag2;
    bool aoComponent;
    // static digital I/O
    std::vector<uint32_t> portLines;
    // One entry per port, in port order. On the older engine an empty first entry also selects
    // which array of port words the test expects.
    std::vector<std::string> portSupervisors;
    uint32_t powerUp;
    // EEPROM and calibration
    uint32_t eepromKind;
    const char* eepromSupervisor;
    uint32_t eepromLayout;
    const char* calibrator;
    const char* triggerRetriever;
    bool referenceVoltage;
    bool temperatureSupervisor;
    const char* calibrationManager;
    // In this order: the context kind, the three stored value words and the record value. The test
    // gathers them from separate record fields into one vector to compare them in one step.
    std::vector<uint32_t> fiveWords;
    uint32_t temperatureKind, calibrationLine;
    double referenceMinimum, referenceMaximum;
    // routing
    const char* registrar;
    std::vector<std::string> aiList;
    // The line count leaves out the port entries that stand in the same list. A board with one
    // port of 8 lines has 9 list entries but a count of 8.
    uint32_t aoListCount, lineCount;
    // Null switches the per-line check off. The PCI-Z890 row needs this because its lines do not
    // share one expert; a later test looks at one of them separately.
    const char* lineExpert;
    uint32_t terminalCount;
    std::vector<std::string> connections;
    uint32_t groundFlag;
    // others; 0 or null: absent
    uint32_t cdioDepth;
    const char* image;
    uint32_t filterLines;
};

// The candidate lists hold pointers, so a comparison checks that the record refers to the same
// shared range objects in the same order. A private copy with equal limits would not match.
const std::vector<const tScaledRange*> kCandidatesYldYlp = {
    kRangeBipolar50V, kRangeBipolar20V, kRangeBipolar10V,   kRangeBipolar5V,
    kRangeBipolar2V,  kRangeBipolar1V,  kRangeBipolar500mV, kRangeBipolar200mV};
const std::vector<const tScaledRange*> kCandidatesPell = {kRangeBipolar10V, kRangeBipolar5V,
                                                          kRangeBipolar2500mV, kRangeBipolar1250mV};
const std::vector<const tScaledRange*> kCandidatesDravik = {kRangeBipolar10V, kRangeBipolar5V,
                                                            kRangeBipolar2V, kRangeBipolar1V};
// These codes are matched against the range table row by row, so their order follows that table.
// The np boards use this list too, although they offer one candidate range.
const std::vector<uint32_t> kCodesYldYlp = {0xFFFF000A, 0xFFFF000B, 0xFFFF0001, 0xFFFF0002,
                                            0xFFFF0003, 0xFFFF0004, 0xFFFF0005, 0xFFFF0006};
const std::vector<uint32_t> kCodesPell = {0xFFFF0008, 0xFFFF0004, 0xFFFF0002, 0xFFFF0001};
const std::vector<uint32_t> kCodesDravik = {0xFFFF0000, 0xFFFF0001, 0xFFFF0002, 0xFFFF0003};

constexpr const char* kZORA = "nQVELR100::tZORAEEPROMSupervisor";
constexpr const char* kDravikEEPROM = "nQVELR100::tDravikEEPROMSupervisor";
constexpr const char* kOstrelManager = "nQVELR100::tOstrelCalibrationManager";
constexpr const char* kDravikManager = "nQVELR100::tDravikCalibrationManager";
constexpr const char* kPCI = "nQVELR100::tPCIRoutableRegistrar";
constexpr const char* kPXI = "nQVELR100::tPXIRoutableRegistrar";
constexpr const char* kDig = "nQDIGX100::tDigDeviceExpert";
constexpr const char* kCDIO = "nQVELX100::tCDIODeviceExpert";
constexpr const char* kImmedDig = "nQVELR100::tCDIOImmedDigSupervisor";
constexpr const char* kTrig864 = "nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever";
// Two sets of gain words shared by several rows. The pell builder picks between them by its last
// argument, and both written-out rows use the first set.
const std::vector<uint32_t> kGainHi = {20000, 100000, 100000, 10000, 0, 0, 0, 0};
const std::vector<uint32_t> kGainLo = {20000, 0, 0, 10000, 0, 0, 0, 0};

// clang-format off
// Each row: head and bus; analog input; trigger and ranges; analog output; static DIO; EEPROM
// and calibration; routing; clocked DIO, image and line filter.
tExpected yld(const char* model, uint32_t id, uint32_t channels) {
    return {model, id, " zor", " yld", 0, 0, 1, 2, 3,
            channels, 12, 4, 3, 20000, 1, 2, 0, 0, 10, 42, {},
            {0, 500000, 5000, 0, 10000, 400000, 0, 0}, 16384, 0, 0, 0,
            0, 8, true, kCandidatesYldYlp, kCodesYldYlp,
            16, 2048, 2, 2, 5, 1, 1, false,
            {8}, {""}, 0,
            8, kZORA, 4, "nQVELR100::tZ8xxNoPellunBoardCalibrator", "", true, true, kOstrelManager,
            {15856, 0, 0, 0, 12}, 1, 1, 6, 9.998,
            kPCI, aiNames(channels), 2, 8, kDig, 16, kConnectionsPCI, 0,
            0, nullptr, 0};
}

// The two switches are independent. pxi changes the bus word, the first identity flag, the
// registrar and the connection list; z850 changes converter, trigger, output resolution and
// calibration values. The gain words are an argument because the two Z840 boards differ in them:
// the third word is 5000 on PCI and 10000 on PXI, the fifth 1500 and 15000.
tExpected ylp(const char* model, uint32_t id, bool pxi, bool z850, std::vector<uint32_t> gain) {
    // Traced for a Z850: resolution 16, period 25, a maximum sample divisor of -1, that is
    // 0xFFFFFFFF, and one cutoff of 100000. A Z840 gets 12, 2, 1000 and the two cutoffs 50000 and
    // 500000.
    return {model, id, " zor", " ylp", pxi ? 1u : 0u, 0, 0, pxi ? 3u : 2u, 3,
            4, z850 ? 16u : 12u, z850 ? 25u : 2u, z850 ? 0u : 2u, z850 ? -1 : 1000,
            z850 ? 0u : 1u, z850 ? 2u : 1u, 2, z850 ? 69 : 2, 10, 42,
            z850 ? std::vector<double>{100000} : std::vector<double>{50000, 500000}, gain,
            67108864, 0, 0, 0,
            2, z850 ? 12u : 8u, true, kCandidatesYldYlp, kCodesYldYlp,
            z850 ? 16u : 12u, 33554432, 2, 2, 5, 1, 1, true,
            {8}, {kImmedDig}, 0,
            8, kZORA, z850 ? 3u : 2u,
            z850 ? "nQVELR100::tZ850BoardCalibrator" : "nQVELR100::tZ840BoardCalibrator", "", true,
            true, kOstrelManager, {15856, 128, 0, 128, 12}, 1, 1, 4.995, 5.005,
            pxi ? kPXI : kPCI, aiNames(4), 2, 8, kCDIO, 16,
            pxi ? withPCI({"TB Requires PXI HD68", "TB Requires Ostrel PXI HD68 4AI/2AO"})
                : kConnectionsPCI,
            0, 2044, nullptr, 0};
}

tExpected pell(const char* model, uint32_t id, bool pxi, uint32_t channels, bool z87x) {
    // The channel count selects the memory size, two calibration words and the configuration
    // image, while z87x selects the converter values. The image therefore does not follow the
    // model number: a Z862 has four channels and expects the z872 image.
    const bool eight = channels == 8;
    return {model, id, " zor", "pell", 0, 1, 0, pxi ? 3u : 2u, 3,
            channels, z87x ? 14u : 16u, z87x ? 8u : 40u, 0, -1, 0, 2, 1, z87x ? 17 : 114, 10, 10,
            {}, z87x ? kGainLo : kGainHi, eight ? 67108864u : 33554432u, z87x ? 1u : 0u, 0, 0,
            1, 8, false, kCandidatesPell, kCodesPell,
            0, 0, 0, 0, 0, 0, 0, false,
            {8}, {kImmedDig}, 0,
            9, kZORA, 9, "nQVELR100::tZ864_Z874BoardCalibrator", kTrig864, true, true,
            kOstrelManager, {15856, eight ? 128u : 64u, 0, eight ? 128u : 64u, 12}, 1, 2, 6, 9.998,
            pxi ? kPXI : kPCI, aiNames(static_cast<int>(channels)), 0, 8, kCDIO, 16,
            pxi ? withPCI({"TB Requires PXI HD68", "TB Requires Ostrel PXI HD68 8AI"})
                : kConnectionsPCI,
            0, 2044, eight ? "kvz874/pxiz874.cfg" : "kvz872/pxiz872.cfg", 0};
}

// Here pxi affects the bus word, the registrar and the connection list and nothing else. The
// trigger kind of -1 stands for a record without an analog trigger, so the bits and the flag after
// it are not read.
tExpected np(const char* model, uint32_t id, bool pxi) {
    return {model, id, " zor", "  np", 0, 1, 1, pxi ? 3u : 2u, 3,
            8, 16, 80, 0, -1, 0, 2, 0, 0, 5, 5, {}, {0, 0, 0, 10000, 0, 0, 0, 0}, 4080, 0, 2, 1,
            -1, 0, false, {kRangeBipolar5V}, kCodesYldYlp,
            0, 0, 0, 0, 0, 0, 0, false,
            {8}, {""}, 0,
            9, kZORA, 1, "nQVELR100::tZ880Calibrator", "", true, false, kOstrelManager,
            {15856, 0, 0, 0, 12}, 2, 2, 3, 4.998,
            pxi ? kPXI : kPCI, aiNames(8), 0, 8, kDig, 16,
            pxi ? withPCI({"TB Requires PXI VHDCI"}) : kConnectionsPCI, 0,
            0, nullptr, 0};
}

// The order must equal that of kDeviceModelTable, because a later test compares the two index by
// index; a new model needs its row at the same place. This array also has to stay below the
// vectors above it: the builders copy them while the globals of this file are initialised from top
// to bottom, and would otherwise read vectors not yet constructed.
const tExpected kRows[] = {
    yld("PCI-Z820", 0x5a10, 4),
    yld("PCI-Z822", 0x5a11, 2),
    ylp("PCI-Z840", 0x5a20, false, false, {0, 10000, 5000, 0, 1500, 400000, 200000, 0}),
    ylp("PCI-Z850", 0x5a21, false, true, {0, 10000, 5000, 0, 15000, 400000, 200000, 0}),
    pell("PCI-Z862", 0x5a30, false, 4, false),
    pell("PCI-Z864", 0x5a31, false, 8, false),
    pell("PCI-Z872", 0x5a32, false, 4, true),
    pell("PCI-Z874", 0x5a33, false, 8, true),
    np("PCI-Z880", 0x5a40, false),
    {"PCI-Z890", 0x5a50, " drk", " np2", 1, 1, -1, 2, 4,
     4, 16, 80, 0, -1, 1, 1, -1, -1, 10, 10, {}, kGainHi, 16380, 0, 2, 1,
     -1, 0, false, kCandidatesDravik, kCodesDravik,
     16, 8191, 1, 4, 80, 1, 0, false,
     {6, 4}, {"nQVELR100::tDravik37PinDigSupervisor", "nQVELR100::tDravik37PinDigSupervisor"}, 0,
     0, kDravikEEPROM, 10, "nQVELR100::tIsolatedDravikOstrelBoardCalibrator", "", false, false,
     kDravikManager, {15856, 48, 8, 0, 12}, 2, 2, 6, 9.998,
     "nQVELR100::tDravikOstrelPCI37PinRoutableRegistrar", aiNames(4), 4, 10, nullptr, 8,
     {"37-Pin TB"}, 1,
     0, nullptr, 6},
    ylp("PXI-Z840", 0x5b20, true, false, {0, 10000, 10000, 0, 15000, 400000, 200000, 0}),
    ylp("PXI-Z850", 0x5b21, true, true, {0, 10000, 5000, 0, 15000, 400000, 200000, 0}),
    pell("PXI-Z862", 0x5b30, true, 4, false),
    pell("PXI-Z864", 0x5b31, true, 8, false),
    pell("PXI-Z872", 0x5b32, true, 4, true),
    pell("PXI-Z874", 0x5b33, true, 8, true),
    np("PXI-Z880", 0x5b40, true),
    {"PXIe-Z866", 0x5c60, " drk", " np2", 1, 1, -1, 7, 6,
     4, 16, 5, 0, -1, 0, 1, -1, -1, 10, 10, {}, kGainHi, 32764, 0, 0, 1,
     2, 10, false, kCandidatesDravik, kCodesDravik,
     16, 8191, 1, 2, 5, 0, 0, false,
     {8, 8}, {kImmedDig, "nQVELR100::tDravikPFIDigSupervisor"}, 1,
     0, kDravikEEPROM, 10, "nQVELR100::tDravikOstrelBoardCalibrator", "", false, true,
     kDravikManager, {15856, 48, 4, 0, 12}, 3, 2, 6, 9.998,
     "nQVELR100::tPXIeDravikOstrelRoutableRegistrar", aiNames(4), 2, 24, kCDIO, 16,
     withPCI({"TB Requires PXI VHDCI"}), 0,
     2047, nullptr, 16},
};
// clang-format on

void PrintTo(const tExpected& row, std::ostream* out) { *out << row.model; }

class tDeviceModelRowTest : public nQVELRU_TEST::tStandInFixture,
                            public ::testing::WithParamInterface<tExpected> {};

// Runs once per row. Optional sub-records are first compared with the row for presence, using
// ASSERT where later lines go through the pointer, so a missing record ends that model's test with
// a message instead of a crash.
TEST_P(tDeviceModelRowTest, recordHoldsTheModelData) {
    const tExpected& x = GetParam();
    int32_t status = 0;
    const tDeviceModelRecord* r = findDeviceModelRecord(x.productId, status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(status, 0);
    // Taken from the expected row and not from the record. A wrong engine tag in the record then
    // fails its own check below without changing what the other checks expect.
    const bool newer = std::string(x.engine) == " drk";

    // head
    EXPECT_STREQ(r->modelName, x.model);
    EXPECT_EQ(tagText(r->engineTag), x.engine);
    EXPECT_EQ(tagText(r->familyTag), "  os");
    EXPECT_EQ(tagText(r->generationTag), x.line);
    EXPECT_EQ(r->headerWords[0], 1u);
    EXPECT_EQ(r->headerWords[1], 3u);
    // Cuts the name from its first 'Z': "PXIe-Z866" gives "Z866", and the help topic becomes
    // "Device_Pinouts::Z866_Pinout.html". A model name without a 'Z' would make substr throw,
    // because find then returns npos.
    const std::string number = std::string(x.model).substr(std::string(x.model).find('Z'));
    EXPECT_EQ(std::string(r->pinoutHelpTopic), "Device_Pinouts::" + number + "_Pinout.html");
    // The identity block holds a model name of its own, which has to agree with the one in the
    // record's head.
    EXPECT_STREQ(r->identity.modelName, x.model);
    EXPECT_EQ(r->identity.identityFlagA, x.identityA);
    EXPECT_EQ(r->identity.identityFlagB, x.identityB);
    if (x.flagsX < 0) {
        EXPECT_EQ(r->flags, nullptr);
    } else {
        ASSERT_NE(r->flags, nullptr);
        EXPECT_EQ(r->flags->modelFlags[0], static_cast<uint32_t>(x.flagsX));
        EXPECT_EQ(r->flags->modelFlags[1], static_cast<uint32_t>(x.flagsX));
    }
    EXPECT_EQ(r->bus->busKind, x.busWord);
    EXPECT_EQ(r->bus->busCode, x.busC);
    // These bus words follow the engine and not the single board, so they are derived here instead
    // of taking up columns in the rows.
    EXPECT_EQ(r->bus->dmaWord, newer ? 8u : 3u);
    EXPECT_EQ(r->bus->wordB, newer ? 0u : 1u);

    // analog input
    const tModelAIRecord& ai = *r->analogInput;
    EXPECT_EQ(ai.channelCount, x.aiChannels);
    const tModelADCRecord& adc = *ai.frontEnd->adc;
    EXPECT_EQ(adc.resolution, x.resolution);
    EXPECT_EQ(adc.alternativeResolution, x.resolution);
    // One expected period covers three fields: the fastest sample period, the fastest convert
    // period and the converter's minimum sample divisor. A model in which they differ would need
    // further columns.
    EXPECT_EQ(ai.frontEnd->fastestSamplePeriod, x.period);
    EXPECT_EQ(ai.frontEnd->fastestConvertPeriod, x.period);
    EXPECT_EQ(adc.minimumSampleDivisor, x.period);
    EXPECT_EQ(adc.extraConversionsPerScan, x.convA);
    EXPECT_EQ(static_cast<int32_t>(adc.maximumSampleDivisor), x.convB);
    EXPECT_EQ(adc.converterWordC, x.convC);
    EXPECT_EQ(adc.converterWordD, x.convD);
    if (x.pairFirst < 0) {
        EXPECT_EQ(adc.converterPair, nullptr);
    } else {
        ASSERT_NE(adc.converterPair, nullptr);
        EXPECT_EQ(adc.converterPair->first, static_cast<uint32_t>(x.pairFirst));
        EXPECT_EQ(adc.converterPair->second, static_cast<uint32_t>(x.pairSecond));
    }
    // Together the two checks demand exactly one of the converter word blocks: the older one on
    // the " zor" engine, the newer one on " drk".
    EXPECT_EQ(adc.olderConverterWords != nullptr, !newer);
    EXPECT_EQ(adc.newerConverterWords != nullptr, newer);
    const tModelAIInputRecord& input = *ai.frontEnd->input;
    EXPECT_EQ(input.inputRange->maximum.mantissa, static_cast<int32_t>(x.inputRange));
    EXPECT_EQ(input.inputRange->minimum.mantissa, -static_cast<int32_t>(x.inputRange));
    EXPECT_EQ(input.upperInputLimit, x.inputLimit);
    EXPECT_EQ(input.lowerInputLimit, -x.inputLimit);
    // Must stop the test on a mismatch, since the loop below uses the expected size to index the
    // record's array.
    ASSERT_EQ(input.cutoffCount, x.cutoffs.size());
    EXPECT_EQ(input.cutoffs == nullptr, x.cutoffs.empty());
    for (std::size_t i = 0; i < x.cutoffs.size(); ++i) EXPECT_EQ(input.cutoffs[i], x.cutoffs[i]);
    EXPECT_EQ(std::vector<uint32_t>(input.gain->gainWords, input.gain->gainWords + 8), x.gainWords);
    // The list is expected to open with the external channel, whose two inputs are both
    // 4294967295. The remaining entries are compared for each board line in a separate test.
    const tModelInternalChannel* first = input.gain->internalChannels[0];
    EXPECT_EQ(narrow(first->name), "_external_channel");
    EXPECT_EQ(first->positiveInput, 4294967295u);
    EXPECT_EQ(first->negativeInput, 4294967295u);
    EXPECT_EQ(ai.dataPath->memorySize, x.aiMemory);
    EXPECT_EQ(ai.dataPath->leftJustifiedFlag, x.dataPathFlag);
    EXPECT_EQ(ai.dataPath->olderDataPathWords != nullptr, !newer);
    EXPECT_EQ(ai.options->unbufferedDMASampleWidth, x.optionX);
    EXPECT_EQ(ai.options->customThresholdFlag, x.optionY);
    // The one check here that depends on a single model name instead of a column or the engine.
    EXPECT_EQ(ai.options->trailingValue, std::string(x.model) == "PXIe-Z866" ? 1e-8 : 0.0);
    // Expects 1 where optionX is 2, which the rows give for the np boards and the PCI-Z890.
    EXPECT_EQ(ai.pairedChannelsFlag, x.optionX == 2 ? 1u : 0u);
    EXPECT_EQ(ai.modeFlags[3], newer ? 0u : 1u);
    // 4294967295 is the largest 32-bit value and 16777216 is 2 to the power of 24. The analog
    // output checks further down use the same maximum, so the constant must stay outside the loop.
    const uint32_t counterMaximum = newer ? 4294967295u : 16777216u;
    for (const tCounterLimits& limits : {ai.counters->startDelay, ai.counters->sampleDivisor,
                                         ai.counters->pretrigger, ai.counters->posttrigger}) {
        EXPECT_EQ(limits.minimum, 2u);
        EXPECT_EQ(limits.maximum, counterMaximum);
    }
    // Pellun AI side on the " ylp" and "pell" lines.
    const bool pellun = std::string(x.line) == " ylp" || std::string(x.line) == "pell";
    // Presence is settled before the side and the image names are read. The names are gathered up
    // to their terminator, so an additional image would fail the comparison as well.
    ASSERT_EQ(ai.dataPath->component != nullptr, pellun);
    if (pellun) {
        EXPECT_EQ(ai.dataPath->component->side, 0u);
        EXPECT_EQ(texts(ai.dataPath->component->imageNames),
                  std::vector<std::string>{"kvpell/kvpell04.cfg"});
        EXPECT_STREQ(ai.dataPath->component->furtherImage,
                     std::string(x.line) == " ylp" ? "kvpell/kvpell03.cfg" : "");
    }
    if (x.triggerKind < 0) {
        EXPECT_EQ(ai.analogTrigger, nullptr);
    } else {
        ASSERT_NE(ai.analogTrigger, nullptr);
        const tModelAnalogTriggerRecord& t = *ai.analogTrigger;
        EXPECT_EQ(t.kind, static_cast<uint32_t>(x.triggerKind));
        EXPECT_EQ(t.levelResolution, x.triggerBits);
        EXPECT_EQ(t.hasDedicatedSource, x.dedicatedPFI0 ? 1u : 0u);
        // Without a dedicated source the list must come out empty; texts accepts either a null
        // pointer or a lone terminator for that. The voltage limits are then expected to be 0
        // instead of 10 and -10.
        EXPECT_EQ(texts(t.dedicatedSourceTerminals),
                  x.dedicatedPFI0 ? std::vector<std::string>{"PFI0"} : std::vector<std::string>{});
        EXPECT_EQ(t.dedicatedSourceUpper, x.dedicatedPFI0 ? 10.0 : 0.0);
        EXPECT_EQ(t.dedicatedSourceLower, x.dedicatedPFI0 ? -10.0 : 0.0);
        EXPECT_EQ(t.codesDescending, newer ? 1u : 0u);
        EXPECT_EQ(t.invertedByDefault, newer ? 1u : 0u);
        EXPECT_STREQ(t.classes->supervisor, "nQVELR100::tBaseAnalogTriggerSupervisor");
        EXPECT_STREQ(t.classes->subExpert, "nQVELX100::tAnalogTriggerSubExpert");
        EXPECT_STREQ(t.classes->chipSubExpert, newer ? "nQVELX100::tDravikAnalogTriggerSubExpert"
                                                     : "nQVELX100::tZORAAnalogTriggerSubExpert");
    }
    EXPECT_STREQ(ai.classes->immediateTapSupervisor,
                 newer ? "nQVELR100::tDravikOstrelAIImmediateTapSupervisor"
                       : "nQVELR100::tAIImmediateTapSupervisor");
    EXPECT_STREQ(ai.classes->sampleOutputRouteExpert,
                 newer ? "nQVELX100::tDravikSampleOutputRouteExpert"
                       : "nQVELX100::tZORASampleOutputRouteExpert");
    const tModelAIRangeSet& set = *input.rangeSet;
    EXPECT_EQ(until<const tScaledRange*>(set.candidates, nullptr), x.candidates);
    // Walks the table to the row whose range is null, so the number of rows is checked along with
    // the codes. A table that is one row short fails even if the codes it has are right.
    std::vector<uint32_t> codes;
    for (const tModelAIRangeRow* row = set.rangeTable; row->range != nullptr; ++row)
        codes.push_back(row->gainCode);
    EXPECT_EQ(codes, x.gainCodes);
    EXPECT_EQ(set.constraints, nullptr);

    // analog output
    if (x.aoResolution == 0) {
        // A board without analog output must lack both parts: the output record and the channel
        // list in the routing record.
        EXPECT_EQ(r->analogOutput, nullptr);
        EXPECT_EQ(r->routing->aoChannels, nullptr);
    } else {
        ASSERT_NE(r->analogOutput, nullptr);
        const tModelAORecord& ao = *r->analogOutput;
        // Expected to be 2 for each board that has analog output, even on the PCI-Z890, where the
        // channel count checked below is 4.
        EXPECT_EQ(ao.channelWord, 2u);
        EXPECT_EQ(ao.resolution, x.aoResolution);
        EXPECT_EQ(ao.bufferSize, x.aoBuffer);
        EXPECT_EQ(ao.indexBound, x.aoIndexBound);
        EXPECT_EQ(ao.calibrationChannelCount, x.aoCalibrationChannels);
        EXPECT_EQ(ao.channelCount, x.aoCalibrationChannels);
        EXPECT_EQ(ao.updateDivisor.fastest, x.aoFastestUpdate);
        EXPECT_EQ(ao.updateDivisor.fastestAgain, x.aoFastestUpdate);
        EXPECT_EQ(ao.updateDivisor.maximum, counterMaximum);
        EXPECT_EQ(ao.repeatLimits.maximum, counterMaximum);
        EXPECT_EQ(ao.startDelay.maximum, counterMaximum);
        EXPECT_EQ(ao.hardwareTimedSinglePointFlag, x.aoFlag1);
        EXPECT_EQ(ao.secondFlag, x.aoFlag2);
        EXPECT_EQ(ao.topCodeFlag, newer ? 0u : 1u);
        EXPECT_EQ(ao.newerGenerationWord, newer ? 1u : 0u);
        EXPECT_EQ(ao.olderOptions != nullptr, !newer);
        EXPECT_EQ(ao.newerOptions != nullptr, newer);
        EXPECT_EQ(ao.outputUpperLimit, 10.0);
        EXPECT_EQ(ao.outputLowerLimit, -10.0);
        EXPECT_EQ(*ao.externalReference, 10.0);
        EXPECT_EQ(ao.defaultTransferMechanism, 0u);
        // Among the rows with analog output, the ylp boards expect this component. Its side is 1,
        // where the component of the analog input has 0.
        ASSERT_EQ(ao.component != nullptr, x.aoComponent);
        if (x.aoComponent) {
            EXPECT_EQ(ao.component->side, 1u);
            EXPECT_EQ(ao.component->sideWord, 192u);
            EXPECT_EQ(texts(ao.component->imageNames),
                      std::vector<std::string>{"kvpell/kvpell05.cfg"});
        }
        EXPECT_STREQ(ao.classes->dacSupervisor, "nQVELR100::tAO_DACSupervisor");
        EXPECT_STREQ(ao.classes->timingSupervisor, "nQVELR100::tAOTimingSupervisor");
    }

    // static digital I/O
    std::vector<uint32_t> lines;
    std::vector<std::string> supervisors;
    // The ports form an array of pointers ended by null. Collecting first and comparing later lets
    // one check cover both the number of ports and their contents.
    for (const tModelDIOPortRecord* const* p = r->staticDIO->ports; *p != nullptr; ++p) {
        lines.push_back((*p)->lineCount);
        supervisors.emplace_back((*p)->supervisor);
    }
    EXPECT_EQ(lines, x.portLines);
    EXPECT_EQ(supervisors, x.portSupervisors);
    EXPECT_EQ(r->staticDIO->powerUpStateCapability, x.powerUp);
    // Looks at the first port only; its flag has to agree with whether the board has a clocked
    // digital record.
    EXPECT_EQ(r->staticDIO->ports[0]->clockedCapable, x.cdioDepth != 0 ? 1u : 0u);
    // The words around the ports: generation word, third port word, word A and the array head.
    const bool z890 = x.productId == 0x5a50;
    EXPECT_EQ(r->staticDIO->generationWord, newer ? 1u : 0u);
    EXPECT_EQ(r->staticDIO->wordA, z890 ? 0u : 1u);
    std::vector<uint32_t> portWords;
    for (const tModelDIOPortRecord* const* p = r->staticDIO->ports; *p != nullptr; ++p) {
        EXPECT_EQ((*p)->generationWord, newer ? 1u : 0u);
        portWords.push_back((*p)->portWord);
    }
    // The PCI-Z890 numbers its two ports 0 and 1. The other boards carry the word 2 once per port,
    // so the PXIe-Z866 with two ports expects {2, 2} and a board with one port {2}.
    const std::vector<uint32_t> expectedPortWords =
        z890 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>(lines.size(), 2);
    EXPECT_EQ(portWords, expectedPortWords);
    const std::vector<uint32_t> plainArray = {0,   524287, 1048584,    4194336,
                                              128, 0,      1073756160, 32768};
    const std::vector<uint32_t> cdioArray = {0,        1048575,   16,   64,
                                             33554688, 134218752, 4096, 2147500032};
    // Reads two words on the newer engine and eight on the older. The count must match the length
    // of the vector chosen below, because vectors of different size are unequal whatever they
    // hold.
    const std::vector<uint32_t> arrayHead(r->staticDIO->portWords,
                                          r->staticDIO->portWords + (newer ? 2 : 8));
    // The engine is tested first, so supervisor names matter on the older engine alone. There the
    // yld and np rows have an empty name and expect plainArray, while ylp and pell name a
    // supervisor and expect cdioArray.
    EXPECT_EQ(arrayHead, newer                          ? std::vector<uint32_t>(2, 0)
                         : x.portSupervisors[0].empty() ? plainArray
                                                        : cdioArray);

    // EEPROM and calibration
    EXPECT_EQ(r->eeprom->formatKind, x.eepromKind);
    EXPECT_STREQ(r->eeprom->supervisor, x.eepromSupervisor);
    EXPECT_EQ(r->eeprom->calibrationLayout, x.eepromLayout);
    EXPECT_STREQ(r->eeprom->runtimeManager, "nQVELR100::tMIOEEPROMRuntimeManager");
    const tModelCalibrationRecord& cal = *r->calibration;
    EXPECT_STREQ(cal.boardCalibrator, x.calibrator);
    EXPECT_STREQ(cal.aiCalibrationDataRetriever,
                 newer ? "nQVELX100::tDravikOstrelAICalibrationDataRetriever"
                       : "nQVELX100::tDummyAICalibrationDataRetriever");
    EXPECT_STREQ(cal.aoCalibrationDataRetriever,
                 newer ? "nQVELX100::tDravikOstrelAOCalibrationDataRetriever"
                       : "nQVELX100::tDummyAOCalibrationDataRetriever");
    EXPECT_STREQ(cal.analogTriggerCalibrationDataRetriever, x.triggerRetriever);
    // An absent supervisor is expected as an empty string. EXPECT_STREQ treats null and "" as
    // different, so a null pointer in the record would fail here.
    EXPECT_STREQ(cal.referenceVoltageSupervisor,
                 x.referenceVoltage ? "nQVELR100::tRefVoltageControllerSupervisor" : "");
    EXPECT_STREQ(cal.calibrationPWMSupervisor, "nQVELR100::tCalPWMSupervisor");
    EXPECT_STREQ(cal.temperatureSensorSupervisor,
                 x.temperatureSupervisor ? "nQVELR100::tTemperatureSensorSupervisor" : "");
    EXPECT_STREQ(cal.calibrationManager, x.calibrationManager);
    // The vector stands in parentheses because the preprocessor would otherwise take the commas
    // between its braces as separators of macro arguments.
    EXPECT_EQ(
        (std::vector<uint32_t>{cal.contextKind, cal.storedValueWords[0], cal.storedValueWords[1],
                               cal.storedValueWords[2], cal.recordValue}),
        x.fiveWords);
    EXPECT_EQ(cal.temperatureSensorKind, x.temperatureKind);
    EXPECT_EQ(cal.lineWord, x.calibrationLine);
    EXPECT_EQ(cal.externalCalibrationSupported, 1u);
    EXPECT_EQ(cal.selfCalibrationSupported, 1u);
    EXPECT_EQ(cal.externalReferenceLimits[0]->minimum, x.referenceMinimum);
    EXPECT_EQ(cal.externalReferenceLimits[0]->maximum, x.referenceMaximum);
    // Compares addresses: the newer boards must point to the one shared object, and a copy with
    // equal contents would fail.
    EXPECT_EQ(cal.calibrationRanges, newer ? &kNewerCalibrationRanges : nullptr);
    ASSERT_EQ(cal.olderCalibrationLayout != nullptr, !newer);
    if (!newer) {
        ASSERT_NE(cal.olderCalibrationLayout->aiController, nullptr);
        EXPECT_NE(cal.olderCalibrationLayout->aoController, nullptr);
    }

    // routing
    const tModelRoutingRecord& routing = *r->routing;
    EXPECT_STREQ(routing.routableRegistrar, x.registrar);
    EXPECT_EQ(names(routing.aiChannels), x.aiList);
    EXPECT_EQ(routing.secondAIChannels, nullptr);
    EXPECT_EQ(routing.thirdAIChannels, nullptr);
    EXPECT_EQ(entries(routing.aoChannels).size(), x.aoListCount);
    // Not the opposite of newer: the pell and np lines run on the older engine and still count as
    // false here. The channel checks below and the auxiliary record depend on this distinction.
    const bool olderLines = std::string(x.line) == " yld" || std::string(x.line) == " ylp";
    for (const auto* d : entries(routing.aiChannels)) {
        // The base descriptor does not have the channel number and the variant, so the cast relies
        // on this list holding AI channel descriptors.
        const auto* aiChannel = static_cast<const tModelAIChannelDescriptor*>(d);
        EXPECT_EQ(d->kind, kChannelKindAI);
        EXPECT_EQ(until<int32_t>(d->terminalConfigurations, 5),
                  std::vector<int32_t>{olderLines ? 1 : 0});
        EXPECT_EQ(aiChannel->variant, olderLines ? 3u : 1u);
        // Ties the name to the number: channel 3 must be called "ai3", and by the next check its
        // second channel number must be 11.
        EXPECT_EQ("ai" + std::to_string(aiChannel->channelNumber), narrow(d->name));
        EXPECT_EQ(aiChannel->secondChannelNumber, aiChannel->channelNumber + 8);
    }
    uint32_t lineCount = 0;
    for (const auto* d : entries(routing.portsAndLines)) {
        // Entries whose flag is 0 are the ports themselves. Counting them would give 9 instead of
        // 8 on a board with one port of eight lines.
        if (d->lineFlag == 0) continue;
        ++lineCount;
        if (x.lineExpert != nullptr) {
            EXPECT_STREQ(d->deviceExpert, x.lineExpert);
        }
    }
    EXPECT_EQ(lineCount, x.lineCount);
    EXPECT_EQ(names(routing.counters), (std::vector<std::string>{"ctr0", "ctr1", "freqout"}));
    EXPECT_STREQ(routing.counters[0]->deviceExpert, newer ? "nQKELPX100::tKELPCounterDeviceExpert"
                                                          : "nQZORAX100::tZORACounterDeviceExpert");
    EXPECT_STREQ(routing.counters[2]->deviceExpert, newer ? "nQVELX100::tDravikFREQOUTDeviceExpert"
                                                          : "nQZORAX100::tZORACounterDeviceExpert");
    // The entries are bounded by two pointers and not by a terminator, so the count is their
    // difference. The cast avoids a comparison between signed and unsigned values.
    EXPECT_EQ(routing.terminalEntries->end - routing.terminalEntries->begin,
              static_cast<std::ptrdiff_t>(x.terminalCount));
    EXPECT_EQ(texts(routing.connections->connectionNames), x.connections);
    EXPECT_EQ(routing.thirdInputGroundFlag, x.groundFlag);

    // clocked digital I/O, image, timing, line filter, auxiliary
    ASSERT_EQ(r->clockedDIO != nullptr, x.cdioDepth != 0);
    // The depth chooses the expected regeneration flag: 2047, the value of the PXIe-Z866, expects
    // 1, and the 2044 of the older boards expects 0.
    if (x.cdioDepth != 0) {
        EXPECT_EQ(r->clockedDIO->fifoDepth, x.cdioDepth);
        EXPECT_EQ(r->clockedDIO->onboardRegeneration, x.cdioDepth == 2047 ? 1u : 0u);
        EXPECT_STREQ(r->clockedDIO->classes->outputImmediateTapSupervisor,
                     "nQVELR100::tBaseCDOImmediateTapSupervisor");
    }
    ASSERT_EQ(r->configurationImage != nullptr, x.image != nullptr);
    if (x.image != nullptr) {
        EXPECT_STREQ(r->configurationImage->imageFile, x.image);
    }
    const tModelTimingRecord& timing = *r->timing;
    EXPECT_EQ(timing.timebaseRate, 2e7);
    EXPECT_EQ(timing.referenceClockFlag, newer ? 1u : 0u);
    EXPECT_EQ(timing.referenceRate, newer ? 1e7 : 0.0);
    EXPECT_EQ(narrow(timing.defaultTimebase), newer ? "10MHzRefClock" : "20MHzTimebase");
    // The field points to the name and is not the name itself, hence the dereference before the
    // string comparison.
    EXPECT_STREQ(*timing.timebaseSubExpert, newer ? "nQVELX100::tFixedFreqTimebaseSubExpert"
                                                  : "nQVELX100::tMasterTimebaseSubExpert");
    // A zero ends the divisors. Applied to the rate of 2e7 checked above, 1 leaves 20 MHz and 200
    // gives 100 kHz.
    EXPECT_EQ(until<uint32_t>(timing.timebaseDivisors, 0), (std::vector<uint32_t>{1, 200}));
    ASSERT_EQ(r->lineFilter != nullptr, x.filterLines != 0);
    if (x.filterLines != 0) {
        EXPECT_EQ(r->lineFilter->pfiLineCount, x.filterLines);
        // Checked before the index 2 below is used; with fewer settings that read could run past
        // the array.
        ASSERT_EQ(r->lineFilter->settingCount, 4u);
        EXPECT_EQ(r->lineFilter->intervals[2], 6.425e-6);
    }
    EXPECT_EQ(r->auxiliary->olderLineValue != nullptr, olderLines);
    EXPECT_EQ(r->auxiliary->limits->flag, std::string(x.model) == "PXIe-Z866" ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Models, tDeviceModelRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             // Test names may not contain a hyphen, so "PCI-Z820" becomes
                             // "PCI_Z820". The model names must remain distinct after this change,
                             // since the suite needs a different name for each row.
                             std::string name = info.param.model;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(kDeviceModelTable, holdsTheEighteenModelsInOrderWithUniqueProductIds) {
    // Stops the test when the lengths differ, because the loop indexes both arrays with the same
    // counter.
    ASSERT_EQ(sizeof kDeviceModelTable / sizeof kDeviceModelTable[0], std::size(kRows));
    std::set<uint32_t> ids;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        ASSERT_NE(kDeviceModelTable[i], nullptr);
        EXPECT_STREQ(kDeviceModelTable[i]->modelName, kRows[i].model);
        EXPECT_EQ(kDeviceModelTable[i]->productId, kRows[i].productId);
        ids.insert(kDeviceModelTable[i]->productId);
    }
    // The set drops repeated ids, so its size falls below the number of rows as soon as two models
    // share one.
    EXPECT_EQ(ids.size(), std::size(kRows));
}

// Every class name the records hand to the broker or the runtime, for the format check.
std::vector<const char*> classNames(const tDeviceModelRecord& r) {
    // Collects the pointers as they are, null ones included, and leaves the judgement to the
    // caller. A class name field added to the records must be added here too, or the format check
    // will not see it.
    std::vector<const char*> out;
    const auto add = [&](std::initializer_list<const char*> list) {
        out.insert(out.end(), list.begin(), list.end());
    };
    const tModelAIClassTable& a = *r.analogInput->classes;
    add({a.adcSupervisor, a.deviceFIFOSupervisor, a.dmaTapSupervisor, a.immediateTapSupervisor,
         a.immediateDMATapSupervisor, a.interruptTapSupervisor, a.scanningFrontEndSupervisor,
         a.subsystemSupervisor, a.timingControllerSupervisor, a.waitForNextSampleClockSupervisor,
         a.timingExpert, a.sampleOutputRouteExpert});
    if (const auto* t = r.analogInput->analogTrigger)
        add({t->classes->supervisor, t->classes->subExpert, t->classes->chipSubExpert});
    // Analog output, analog trigger and clocked digital I/O may be missing from a record. Their
    // names are added only if the pointer is set.
    if (const auto* o = r.analogOutput) {
        add({o->classes->dacSupervisor, o->classes->immediateWriterSupervisor,
             o->classes->timingSupervisor});
        // These three belong to the check as well, so they too must be either empty or well
        // formed, and not null.
        add({o->classes->unusedSupervisors[0], o->classes->unusedSupervisors[1],
             o->classes->unusedSupervisors[2]});
    }
    for (const tModelDIOPortRecord* const* p = r.staticDIO->ports; *p != nullptr; ++p)
        add({(*p)->supervisor});
    add({r.eeprom->supervisor, r.eeprom->runtimeManager});
    const tModelCalibrationRecord& c = *r.calibration;
    add({c.boardCalibrator, c.aiCalibrationDataRetriever, c.aoCalibrationDataRetriever,
         c.analogTriggerCalibrationDataRetriever, c.referenceVoltageSupervisor,
         c.calibrationPWMSupervisor, c.temperatureSensorSupervisor, c.calibrationManager});
    add({r.routing->routableRegistrar});
    for (tModelChannelList list : {r.routing->aiChannels, r.routing->aoChannels,
                                   r.routing->portsAndLines, r.routing->counters})
        for (const auto* d : entries(list)) add({d->deviceExpert});
    if (const auto* d = r.clockedDIO) {
        const tModelCDIOClassTable& k = *d->classes;
        add({k.inputDMATapSupervisor, k.inputFIFOSupervisor, k.inputInterruptTapSupervisor,
             k.inputImmediateTapSupervisor, k.outputDMATapSupervisor, k.outputFIFOSupervisor,
             k.outputInterruptTapSupervisor, k.outputImmediateTapSupervisor});
    }
    add({*r.timing->timebaseSubExpert});
    return out;
}

TEST(kDeviceModelTable, everyClassNameIsEmptyOrAQualifiedName) {
    // Asks for a namespace that starts with 'n' followed by letters and digits, then "::" and a
    // single identifier. "nQVELR100::tCalPWMSupervisor" fits. The same name without its namespace
    // does not, because regex_match has to consume the whole string.
    const std::regex qualified("n[A-Za-z0-9]+::[A-Za-z_][A-Za-z0-9_]*");
    for (const tDeviceModelRecord* r : kDeviceModelTable)
        for (const char* name : classNames(*r)) {
            // Has to come before the next check, which reads the first character through the
            // pointer. An empty string is accepted there as the way to name no class.
            ASSERT_NE(name, nullptr) << r->modelName;
            EXPECT_TRUE(*name == '\0' || std::regex_match(name, qualified))
                << r->modelName << ": \"" << name << "\"";
        }
}

// Decides by address and not by value, so a range with the same limits stored elsewhere is
// rejected. Only the first 28 entries count; one placed behind them would not be recognised.
bool isSharedRange(const tScaledRange* range) {
    return range >= kScaledRangeConstants && range < kScaledRangeConstants + 28;
}

TEST(kDeviceModelTable, subRecordsArePresentAndWellFormed) {
    for (const tDeviceModelRecord* r : kDeviceModelTable) {
        // Adds the model name to each failure reported in this round of the loop. The test is not
        // split by model, so the messages would not show the board otherwise.
        SCOPED_TRACE(r->modelName);
        // The casts give the list one common element type, without which it could not be formed
        // from pointers to different records. The analog output record is left out because boards
        // without outputs have a null there.
        for (const void* required :
             {static_cast<const void*>(r->analogInput), static_cast<const void*>(r->staticDIO),
              static_cast<const void*>(r->eeprom), static_cast<const void*>(r->calibration),
              static_cast<const void*>(r->routing), static_cast<const void*>(r->auxiliary),
              static_cast<const void*>(r->timing), static_cast<const void*>(r->bus)})
            EXPECT_NE(required, nullptr);
        EXPECT_EQ(r->identity.familyTag, kFamilyTagOstrel);
        EXPECT_EQ(r->reservedOne, 1u);

        // Ranges are the shared constants, recognised by address.
        const tModelAIInputRecord& input = *r->analogInput->frontEnd->input;
        EXPECT_TRUE(isSharedRange(input.inputRange));
        for (const tScaledRange* const* c = input.rangeSet->candidates; *c != nullptr; ++c)
            EXPECT_TRUE(isSharedRange(*c));
        // The table ends at a row with a null range, so its end is found through the range and not
        // through the gain code.
        for (const tModelAIRangeRow* row = input.rangeSet->rangeTable; row->range != nullptr; ++row)
            EXPECT_TRUE(isSharedRange(row->range));
        for (const tModelInternalChannel* const* e = input.gain->internalChannels; *e != nullptr;
             ++e)
            EXPECT_NE((*e)->name, nullptr);

        // Descriptor index lists stay inside their code tables and are terminated.
        for (tModelChannelList list : {r->routing->aiChannels, r->routing->aoChannels,
                                       r->routing->portsAndLines, r->routing->counters})
            for (const tModelChannelDescriptor* d : entries(list)) {
                ASSERT_NE(d->name, nullptr);
                EXPECT_EQ(d->code, 0u);
                // The values are indexes and not codes. The end marker is tested before the range
                // check, so it need not lie within the permitted values;
                // kTerminalConfigurationSkipped itself is still permitted.
                const int32_t* tc = d->terminalConfigurations;
                for (; *tc != kTerminalConfigurationListEnd; ++tc)
                    EXPECT_TRUE(*tc >= 0 && *tc <= kTerminalConfigurationSkipped) << *tc;
                // Valid usage indexes run from 0 to 32. The code table test further down reads
                // entry 32, the highest one permitted here.
                const int32_t* usage = d->usageTypes;
                for (; *usage != kChannelUsageListEnd; ++usage)
                    EXPECT_TRUE(*usage >= 0 && *usage < 33) << *usage;
                // The comparison works in both directions: a flagged entry must be digital and
                // name an expert, and a digital entry that names one must be flagged. A port
                // therefore has an empty expert name.
                EXPECT_EQ(d->lineFlag != 0,
                          d->kind == kChannelKindDigital && *d->deviceExpert != '\0');
            }

        // A port's line list is the run of lines that follows it.
        const auto ports = entries(r->routing->portsAndLines);
        // The inner loop moves this index too. On a board with one port of eight lines, index 0 is
        // the port, the inner loop takes 1 to 8, and the outer loop ends at 9.
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (ports[i]->lineFlag != 0) continue;
            const auto* port = static_cast<const tModelPortDescriptor*>(ports[i]);
            for (const auto* line : entries(port->lines)) {
                // Steps to the next entry and checks the bound in one go, before that entry is
                // read on the next line. If the list ends in the middle of a port's lines, the
                // test stops here.
                ASSERT_LT(++i, ports.size());
                EXPECT_EQ(ports[i], line);
                // Searching backwards from position 0 can match at the very start only, so a
                // result of 0 means that the line name begins with the port name and "/line".
                EXPECT_EQ(narrow(line->name).rfind(narrow(port->name) + "/line", 0), 0u);
            }
        }
    }
}

// Descriptor details that vary within a list.
TEST(kDeviceModelTable, digitalLinesNameTheirHardwarePortAndLine) {
    int32_t status = 0;
    const auto* z866 = findDeviceModelRecord(0x5c60, status);
    ASSERT_NE(z866, nullptr);
    const auto list = entries(z866->routing->portsAndLines);
    // Three ports with eight lines each make 27 entries. Each port takes nine places with its
    // lines, which puts port2 at index 18 and its first line at 19.
    ASSERT_EQ(list.size(), 27u);
    const auto* port2 = static_cast<const tModelPortDescriptor*>(list[18]);
    EXPECT_EQ(narrow(port2->name), "port2");
    EXPECT_EQ(port2->hardwarePort, 1u);
    const auto* port2Line0 = static_cast<const tModelLineDescriptor*>(list[19]);
    EXPECT_EQ(narrow(port2Line0->name), "port2/line0");
    EXPECT_EQ(port2Line0->hardwarePort, 1u);
    EXPECT_EQ(port2Line0->lineNumber, 8u);

    const auto* z890 = findDeviceModelRecord(0x5a50, status);
    ASSERT_NE(z890, nullptr);
    const auto z890List = entries(z890->routing->portsAndLines);
    // Two ports with six and four lines make 12 entries: port0 at 0, its lines at 1 to 6, port1 at
    // 7 and its lines at 8 to 11.
    ASSERT_EQ(z890List.size(), 12u);
    EXPECT_EQ(narrow(z890List[7]->name), "port1");
    // The two ports of this board differ in direction of use: index 31 for a line of port0, 32 for
    // one of port1. The value 33 passed to until marks the end of the list and is not part of the
    // result.
    EXPECT_EQ(until<int32_t>(z890List[1]->usageTypes, 33), std::vector<int32_t>{31});
    EXPECT_EQ(until<int32_t>(z890List[8]->usageTypes, 33), std::vector<int32_t>{32});
    EXPECT_STREQ(z890List[8]->deviceExpert, "nQVELX100::tNonTristatingDigDeviceExpert");
    const auto aoList = entries(z890->routing->aoChannels);
    ASSERT_EQ(aoList.size(), 4u);
    EXPECT_EQ(static_cast<const tModelAOChannelDescriptor*>(aoList[3])->channelNumber, 3u);
    EXPECT_EQ(until<int32_t>(aoList[3]->terminalConfigurations, 5), std::vector<int32_t>{2});
    // Both lookups share one status, so this covers the two of them together.
    EXPECT_EQ(status, 0);
}

// The internal channels of each board line, as "name positive negative".
TEST(kDeviceModelTable, internalChannelListsFollowTheBoardLine) {
    // The numbers follow the names: the part before "_vs_" gives the positive input and the part
    // after it the negative one. In "_ao0_vs_aognd 300 256", ao0 is 300 and aognd is 256, and the
    // lists below keep the same numbers for the same names.
    const std::vector<std::string> yldYlp = {"_external_channel 4294967295 4294967295",
                                             "_aognd_vs_aognd 256 256",
                                             "_aognd_vs_aignd 256 257",
                                             "_ao0_vs_aognd 300 256",
                                             "_ao1_vs_aognd 301 256",
                                             "_calref_vs_calref 261 261",
                                             "_calref_vs_aignd 261 257",
                                             "_ao0_vs_calref 300 261",
                                             "_ao1_vs_calref 301 261"};
    const std::vector<std::string> pellLine = {"_external_channel 4294967295 4294967295",
                                               "_aignd_vs_aignd 257 257",
                                               "_calref_vs_aignd 261 257",
                                               "_calSrcMid_vs_aignd 271 257",
                                               "_calSrcHi_vs_aignd 272 257",
                                               "_calref_vs_calSrcHi 261 272",
                                               "_calSrcMid_vs_calSrcHi 271 272",
                                               "_calSrcHi_vs_calSrcHi 272 272",
                                               "_aignd_vs_calSrcHi 257 272"};
    // Lacks the entries with calSrcMid that the pell list has.
    const std::vector<std::string> npLine = {"_external_channel 4294967295 4294967295",
                                             "_aignd_vs_aignd 257 257",
                                             "_calref_vs_aignd 261 257",
                                             "_calSrcHi_vs_aignd 272 257",
                                             "_calref_vs_calSrcHi 261 272",
                                             "_calSrcHi_vs_calSrcHi 272 272",
                                             "_aignd_vs_calSrcHi 257 272"};
    // Has the entries of the np list in a different order, followed by one for aoX. The order is
    // compared, so the two lists cannot be merged into one.
    const std::vector<std::string> z890 = {"_external_channel 4294967295 4294967295",
                                           "_aignd_vs_aignd 257 257",
                                           "_calref_vs_aignd 261 257",
                                           "_calSrcHi_vs_aignd 272 257",
                                           "_aignd_vs_calSrcHi 257 272",
                                           "_calref_vs_calSrcHi 261 272",
                                           "_calSrcHi_vs_calSrcHi 272 272",
                                           "_aoX_vs_aognd 332 256"};
    const std::vector<std::string> z866 = {"_external_channel 4294967295 4294967295",
                                           "_aignd_vs_aignd 257 257",
                                           "_calref_vs_aignd 261 257",
                                           "_calSrcHi_vs_aignd 272 257",
                                           "_calSrcMid_vs_aignd 271 257",
                                           "_aignd_vs_calSrcHi 257 272",
                                           "_calref_vs_calSrcHi 261 272",
                                           "_ao0_vs_aognd 300 256",
                                           "_ao1_vs_aognd 301 256"};
    for (const tDeviceModelRecord* r : kDeviceModelTable) {
        std::vector<std::string> list;
        for (const tModelInternalChannel* const* e =
                 r->analogInput->frontEnd->input->gain->internalChannels;
             *e != nullptr; ++e)
            list.push_back(narrow((*e)->name) + " " + std::to_string((*e)->positiveInput) + " " +
                           std::to_string((*e)->negativeInput));
        // Read from the record itself, so a wrong generation tag would also select the wrong list
        // here.
        const std::string line = tagText(r->generationTag);
        // The tag separates the older lines. The two boards tagged " np2" need different lists, so
        // the product id decides between them; a new line without a branch of its own would be
        // compared with the z866 list.
        const auto& expected = line == " yld" || line == " ylp" ? yldYlp
                               : line == "pell"                 ? pellLine
                               : line == "  np"                 ? npLine
                               : r->productId == 0x5a50         ? z890
                                                                : z866;
        EXPECT_EQ(list, expected) << r->modelName;
    }
}

// Descriptors store indexes into these tables, so moving an entry would change the meaning of
// descriptors that were not touched. The literal values guard against that: index 31, used by the
// PCI-Z890 lines, must stay 1200010420.
TEST(kDeviceModelTable, codeTablesHoldTheFrameworkValues) {
    EXPECT_EQ(std::vector<uint32_t>(kTerminalConfigurationCodes, kTerminalConfigurationCodes + 4),
              (std::vector<uint32_t>{10106, 12529, 10083, 10078}));
    EXPECT_EQ(kChannelUsageCodes[0], 1000010134u);
    EXPECT_EQ(kChannelUsageCodes[13], 1000014835u);
    EXPECT_EQ(kChannelUsageCodes[15], 1100010322u);
    EXPECT_EQ(kChannelUsageCodes[28], 1500010119u);
    EXPECT_EQ(kChannelUsageCodes[31], 1200010420u);
    EXPECT_EQ(kChannelUsageCodes[32], 1300010421u);
}

// Pins the byte order with numbers: the first character goes into the lowest byte. In "  os" the
// two leading spaces become the low half 0x2020, and the final 's', 0x73, ends up on top.
TEST(makeTag, readsTheTextLowestByteFirst) {
    EXPECT_EQ(makeTag(" zor"), 0x726f7a20u);
    EXPECT_EQ(makeTag(" drk"), 0x6b726420u);
    EXPECT_EQ(makeTag("  os"), 0x736f2020u);
}

// ---- findDeviceModelRecord ------------------------------------------------------------------

TEST(findDeviceModelRecord, everyProductIdFindsItsOwnRecord) {
    for (const tDeviceModelRecord* expected : kDeviceModelTable) {
        int32_t status = 0;
        // Compares pointers, so the lookup must return the table's own record. If two models had
        // the same product id, at least one of them would fail here.
        EXPECT_EQ(findDeviceModelRecord(expected->productId, status), expected);
        EXPECT_EQ(status, 0);
    }
}

// An incoming error, a negative code, blocks the lookup: the result is null even for a known id,
// and the code stays. With 0 or a warning the lookup runs; a hit leaves the status as it was, and
// a miss writes -223747 over it.
TEST(findDeviceModelRecord, followsTheStatusRules) {
    struct tCase {
        uint32_t productId;
        int32_t statusIn;
        bool found;
        int32_t statusOut;
    };
    const tCase cases[] = {
        {0, 0, false, -223747},           // unknown
        {0x5e31, 0, false, -223747},      // a board of another family
        {0, 50202, false, -223747},       // a warning is replaced
        {0x5a10, 50202, true, 50202},     // a hit keeps the warning
        {0x5a10, -50004, false, -50004},  // an error: nothing happens
        {0, -50004, false, -50004},
    };
    for (const tCase& c : cases) {
        // The lookup takes the status by reference and may change it, so it works on a copy, and
        // the value from the case remains available for the failure message.
        int32_t status = c.statusIn;
        const tDeviceModelRecord* record = findDeviceModelRecord(c.productId, status);
        EXPECT_EQ(record != nullptr, c.found) << std::hex << c.productId << " " << c.statusIn;
        EXPECT_EQ(status, c.statusOut) << std::hex << c.productId << " " << c.statusIn;
    }
}

}  // namespace
