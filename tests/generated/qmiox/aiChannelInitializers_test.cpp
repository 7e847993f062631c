// The AI channel column on the AI channel expert's attribute map, over the 18 boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qexp/tAttribute.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/unboundedRangeFlyweights.h"
#include "support/tAIChannelAttributes.h"
#include "support/tRecordingAttributeProvider.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQATTR100::tAttributeID;
using nQSTAT100::tStatus2;
using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::hasRange;
using tString = nQVELRU_TEST::tCellText;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The widest finite range. It is not equal to a range that ends at kInfinity, so the bounds checks
// can tell the two apart.
const std::pair<double, double> kFull{-DBL_MAX, DBL_MAX};

// The column's ids that the AI channel expert holds: all but 10748.
const std::set<tAttributeID> kHeldColumnIds = {
    6431, 5984, 6438, 6271, 6110, 6109, 4244, 6166, 6165,  8901, 8902, 104,  6146, 6147,
    5988, 5989, 8922, 80,   6177, 6284, 6283, 6392, 8586,  8552, 9048, 8972, 6430, 8600,
    6132, 6133, 6134, 6275, 2434, 135,  148,  8661, 10681, 6140, 6124, 6273, 6139};

// Runs initializer cells from one board's row; the parameter is that board's model record. The
// tests call run() and then read defaults, ranges and states back from the fixture's attribute
// map.
class AIChannelColumn : public nQVELRU_TEST::tAIChannelAttributesTest,
                        public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void run(nQVELX100::tModelInitializerColumn column, nQEXP200::iAttributeProvider& provider) {
        const auto cell = nQVELRU_TEST::cellOf(GetParam(), column);
        // A fatal assertion ends this helper alone, not the test that called it, although the test
        // is still marked as failed.
        ASSERT_NE(cell, nullptr);
        cell(provider, mStatus);
    }
    void run() { run(nQVELX100::kAIChannel, map()); }
};

// Looks up 10748 before the run to prove that the map lacks it. A status of 0 afterwards then
// shows that the column passes over an id its target does not hold.
TEST_P(AIChannelColumn, SetsEveryHeldIdAndPassesOver10748) {
    EXPECT_EQ(map().getAttributePtr(10748, mStatus), nullptr);
    run();
    ASSERT_EQ(mStatus.code, 0);
    std::size_t set = 0;
    for (const auto& [id, state] : states()) {
        const bool inColumn = kHeldColumnIds.count(id) != 0;
        // State 0 marks an attribute that the column has set and 3 one that it left alone.
        // Attributes outside the column are checked too, so a write to one of them fails the test.
        EXPECT_EQ(state, inColumn ? 0 : 3) << id;
        set += inColumn ? 1 : 0;
    }
    // The loop goes over the map and not over the list, so without this count a listed id that the
    // map does not hold would go unnoticed.
    EXPECT_EQ(set, kHeldColumnIds.size());
}

// Covers 29 of the 41 held ids. Another 11 vary by model and are checked in
// TheEntriesThatDifferByModel, and 8600 has a test of its own.
TEST_P(AIChannelColumn, TheEntriesEveryModelShares) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    // Enumerations with their one (or three) valid values.
    const std::map<tAttributeID, std::pair<int32_t, std::vector<int32_t>>> kEnumerations = {
        {5984, {10230, {10230}}},
        {6271, {10100, {10100}}},
        {4244, {10348, {10348}}},
        {5988, {10109, {10109}}},
        {6177, {10264, {10054, 10204, 10264}}},
        {6132, {10167, {10167}}},
        {8661, {12513, {12513}}},
        {10681, {10348, {10348}}},
        {6139, {10050, {10050}}},
    };
    for (const auto& [id, expected] : kEnumerations) {
        expectDefaultOf<int32_t>(id, expected.first);
        EXPECT_EQ(discreteValuesOf<int32_t>(id), expected.second) << id;
    }
    // Enumerations and words without a range.
    for (auto [id, value] :
         std::map<tAttributeID, int32_t>{{6134, 10322}, {2434, 10183}, {135, 10228}, {6273, 2}}) {
        expectDefaultOf<int32_t>(id, value);
        EXPECT_FALSE(hasRange(attribute<int32_t>(id))) << id;
    }
    for (auto [id, value] :
         std::map<tAttributeID, uint32_t>{{6392, 0}, {8586, 1}, {9048, 1}, {6140, 0}}) {
        expectDefaultOf<uint32_t>(id, value);
        EXPECT_FALSE(hasRange(attribute<uint32_t>(id))) << id;
    }
    // A range of one value is not the same as no range: 8922 defaults to 16 and accepts just 16,
    // while 8586 above defaults to 1 and has no range.
    for (auto [id, value] :
         std::map<tAttributeID, uint32_t>{{104, 0}, {8922, 16}, {6284, 0}, {148, 0}}) {
        expectDefaultOf<uint32_t>(id, value);
        EXPECT_EQ(discreteValuesOf<uint32_t>(id), std::vector<uint32_t>{value}) << id;
    }
    for (tAttributeID id : {8552u, 6430u, 6133u, 6275u}) {
        expectDefaultOf<double>(id, 0.0);
        EXPECT_EQ(boundsOf<double>(id), kFull) << id;
    }
    for (tAttributeID id : {6431u, 6438u}) {
        expectDefaultOf<tString>(id, tString(u""));
        EXPECT_FALSE(hasRange(attribute<tString>(id))) << id;
    }
    expectDefaultOf<uint32_t>(8972, 256);
    // Just the lower end is fixed here. TheFIFOThresholdEndsAtTheAIDeviceSampleLimit compares the
    // upper end with the range of the AI device's 8970.
    EXPECT_EQ(boundsOf<uint32_t>(8972).first, 6u);
    // 6124's description is one of those completed at load: no upper bound.
    expectDefaultOf<double>(6124, 350.0);
    // The search compares pointers, so the attribute has to use one of the listed descriptions
    // itself; another one with equal bounds would not do.
    const auto completed = nQVELX100::unboundedRangeFlyweights();
    EXPECT_NE(std::find(completed.begin(), completed.end(),
                        attribute<double>(6124).getRangeDescription()),
              completed.end());
    EXPECT_EQ(boundsOf<double>(6124), (std::pair<double, double>{1e-7, kInfinity}));
}

// The input ranges and conditions of a generation.
struct tInputs {
    double lower;  // 6110 and 6166
    double upper;  // 6109 and 6165
    std::vector<double> lowerEnds;
    std::vector<double> upperEnds;
    double limit;  // 8901 is -limit, 8902 limit
    std::vector<int32_t> transferConditions;
    // True if 6146 accepts just 0, false if it has no range. Its default is 0 in both cases, so
    // the default cannot tell them apart.
    bool enableHasRange;
};

// The ends reach 50 while the limit is 42, so the values of 8901 and 8902 cannot be worked out
// from the widest range.
const tInputs kYld{-10,
                   10,
                   {-50, -20, -10, -5, -2, -1, -0.5, -0.2},
                   {0.2, 0.5, 1, 2, 5, 10, 20, 50},
                   42,
                   {10241, 10236, 10237, 10238},
                   true};
// Copies the ends of kYld, which must stay defined above it: these objects are initialized in the
// order they appear, and from further up the copy would read vectors that are not built yet.
const tInputs kYlp{
    -10, 10, kYld.lowerEnds, kYld.upperEnds, 42, {10241, 10236, 10237, 10238, 12546}, false};
const tInputs kPell{
    -10, 10, {-10, -5, -2.5, -1.25}, {1.25, 2.5, 5, 10}, 10, {10241, 10236, 10237, 10238, 12546},
    true};
const tInputs kNp{-5, 5, {-5}, {5}, 5, {10241, 10236, 10237, 10238, 12577}, true};
const tInputs kNp2{
    -10, 10, {-10, -5, -2, -1}, {1, 2, 5, 10}, 10, {10241, 10236, 10237, 10238, 12577}, true};

struct tModelCase {
    const tInputs* inputs;
    double cutoff;                // 6147
    std::vector<double> cutoffs;  // empty: the full range
    double resolution;            // 5989
    int32_t justification;        // 80
};

// Keyed by model name and read with at(), which throws for a name it lacks, so a board added to
// the model table needs a row here. A resolution of 14 goes with justification 10209, and 12 or 16
// with 10279.
const std::map<std::string, tModelCase> kModelCases = {
    {"PCI-Z820", {&kYld, 0, {}, 12, 10279}},
    {"PCI-Z822", {&kYld, 0, {}, 12, 10279}},
    {"PCI-Z840", {&kYlp, 50000, {50000, 500000}, 12, 10279}},
    {"PCI-Z850", {&kYlp, 100000, {100000}, 16, 10279}},
    {"PCI-Z862", {&kPell, 0, {}, 16, 10279}},
    {"PCI-Z864", {&kPell, 0, {}, 16, 10279}},
    {"PCI-Z872", {&kPell, 0, {}, 14, 10209}},
    {"PCI-Z874", {&kPell, 0, {}, 14, 10209}},
    {"PCI-Z880", {&kNp, 0, {}, 16, 10279}},
    {"PCI-Z890", {&kNp2, 0, {}, 16, 10279}},
    {"PXI-Z840", {&kYlp, 50000, {50000, 500000}, 12, 10279}},
    {"PXI-Z850", {&kYlp, 100000, {100000}, 16, 10279}},
    {"PXI-Z862", {&kPell, 0, {}, 16, 10279}},
    {"PXI-Z864", {&kPell, 0, {}, 16, 10279}},
    {"PXI-Z872", {&kPell, 0, {}, 14, 10209}},
    {"PXI-Z874", {&kPell, 0, {}, 14, 10209}},
    {"PXI-Z880", {&kNp, 0, {}, 16, 10279}},
    {"PXIe-Z866", {&kNp2, 0, {}, 16, 10279}},
};

// Takes the expected values from the board's row. For PCI-Z840 that means ends up to 50, a limit
// of 42, no range on 6146, and a 6147 that defaults to 50000 and accepts 50000 or 500000.
TEST_P(AIChannelColumn, TheEntriesThatDifferByModel) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    const tModelCase& x = kModelCases.at(GetParam()->modelName);
    const tInputs& in = *x.inputs;

    expectDefaultOf<double>(6110, in.lower);
    EXPECT_EQ(boundsOf<double>(6110), kFull);
    expectDefaultOf<double>(6109, in.upper);
    EXPECT_EQ(boundsOf<double>(6109), kFull);
    expectDefaultOf<double>(6166, in.lower);
    EXPECT_EQ(discreteValuesOf<double>(6166), in.lowerEnds);
    expectDefaultOf<double>(6165, in.upper);
    EXPECT_EQ(discreteValuesOf<double>(6165), in.upperEnds);
    expectDefaultOf<double>(8901, -in.limit);
    EXPECT_EQ(discreteValuesOf<double>(8901), std::vector<double>{-in.limit});
    expectDefaultOf<double>(8902, in.limit);
    EXPECT_EQ(discreteValuesOf<double>(8902), std::vector<double>{in.limit});
    expectDefaultOf<int32_t>(6283, 10241);
    EXPECT_EQ(discreteValuesOf<int32_t>(6283), in.transferConditions);

    expectDefaultOf<uint32_t>(6146, 0);
    if (in.enableHasRange) {
        EXPECT_EQ(discreteValuesOf<uint32_t>(6146), std::vector<uint32_t>{0});
    } else {
        EXPECT_FALSE(hasRange(attribute<uint32_t>(6146)));
    }
    expectDefaultOf<double>(6147, x.cutoff);
    if (x.cutoffs.empty()) {
        EXPECT_EQ(boundsOf<double>(6147), kFull);
    } else {
        EXPECT_EQ(discreteValuesOf<double>(6147), x.cutoffs);
    }

    expectDefaultOf<double>(5989, x.resolution);
    EXPECT_EQ(discreteValuesOf<double>(5989), std::vector<double>{x.resolution});
    expectDefaultOf<int32_t>(80, x.justification);
    EXPECT_EQ(discreteValuesOf<int32_t>(80), std::vector<int32_t>{x.justification});
}

// Runs two columns of one row: the AI device cell on a provider that holds 8970 alone, then the
// channel cell on the map. The two attributes differ in width, so the 32-bit end is widened for
// the comparison; narrowing the 64-bit limit could hide a difference.
TEST_P(AIChannelColumn, TheFIFOThresholdEndsAtTheAIDeviceSampleLimit) {
    nQVELRU_TEST::tRecordingAttributeProvider device;
    auto& sampleLimit = device.add<nQEXP200::tAttribute<uint64_t>>(8970);
    run(nQVELX100::kAIDevice, device);
    run();
    ASSERT_EQ(mStatus.code, 0);
    const auto* range = nQEXP200::testing::asContinuousRange(sampleLimit.getRange());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(uint64_t{boundsOf<uint32_t>(8972).second}, range->getMaximum());
}

TEST_P(AIChannelColumn, TheInternalChannelsAreTheModelsInOrder) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    std::vector<std::u16string> expected;
    // The model's list ends with a null pointer, which is what stops the walk. Order counts, since
    // the two vectors are compared element by element.
    for (const auto* const* channel =
             GetParam()->analogInput->frontEnd->input->gain->internalChannels;
         *channel != nullptr; ++channel)
        expected.emplace_back((*channel)->name);
    expectDefaultOf<tString>(8600, tString(u"_external_channel"));
    // Spelled exactly as the model's list, letter case included.
    std::vector<std::u16string> listed;
    for (const tString& value : discreteValuesOf<tString>(8600)) listed.push_back(value.str());
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AIChannelColumn, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

class AIChannelColumnLoad : public nQVELRU_TEST::tStandInFixture {};

// Goes over the rows of the initializer table in one test instead of one test per board, because
// the descriptions have to be compared across rows. A new provider per row holds 6124 alone.
TEST_F(AIChannelColumnLoad, EveryRowHasA6124DescriptionOfItsOwnUnboundedSinceLoad) {
    std::set<const void*> descriptions;
    for (const auto& row : nQVELX100::kModelAttributeInitializerTable) {
        nQVELRU_TEST::tRecordingAttributeProvider provider;
        auto& resistance = provider.add<nQEXP200::tAttribute<double>>(6124);
        tStatus2 status;
        row.initializers[nQVELX100::kAIChannel](provider, status);
        ASSERT_EQ(status.code, 0);
        // Read from the description itself: no range object is needed to see the bound.
        const auto* description = static_cast<const nQEXP200::tContinuousRangeFlyweight<double>*>(
            resistance.getRangeDescription());
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->minimum, 1e-7);
        EXPECT_EQ(description->maximum, kInfinity);
        descriptions.insert(description);
    }
    // The set holds addresses, so two rows that shared a description would make it smaller than
    // the number of models.
    EXPECT_EQ(descriptions.size(), std::size(kDeviceModelTable));
}

}  // namespace
