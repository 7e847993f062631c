// The choice of the special AI-channel initializer by channel descriptor, and the two special
// initializers on the AI channel expert's attribute map.
#include "qmiox/tSpecialChannelInitializerTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "support/globalAllocationFailure.h"
#include "support/tAIChannelAttributes.h"
#include "support/tStandInFixture.h"

namespace {

using nQATTR100::tAttributeID;
using nQSTAT100::tStatus2;
using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tModelAIChannelDescriptor;
using nQVELRLP100::tModelChannelConfiguration;
using nQVELX100::findSpecialChannelAttributeInitializer;
using nQVELX100::initSpecialAIChannelAttributesVariant1;
using nQVELX100::initSpecialAIChannelAttributesVariant3;
using tString = nQVELRU_TEST::tCellText;

// Searches the table in order and returns the first record whose model name matches, as a
// reference into the table itself, so a test that wants to alter the descriptor has to copy it.
// The index is not checked against the end of the channel list. An unknown model throws, which
// gtest reports as a failure.
const tModelAIChannelDescriptor& aiChannel(const char* model, std::size_t index) {
    for (const auto* record : kDeviceModelTable)
        if (std::string(record->modelName) == model)
            return *static_cast<const tModelAIChannelDescriptor*>(
                record->routing->aiChannels[index]);
    throw std::logic_error("no such model");
}

class SpecialChannelInitializer : public nQVELRU_TEST::tStandInFixture {};

// Derives the expected initializer from the record's generation tag, not from the descriptor, so a
// descriptor carrying the wrong variant for its generation makes the comparison fail.
TEST_F(SpecialChannelInitializer, EveryAIChannelOfTheTableGetsTheInitializerOfItsVariant) {
    std::size_t channels = 0;
    for (const auto* record : kDeviceModelTable) {
        const bool olderLines = record->generationTag == nQVELRLP100::kGenerationTagYld ||
                                record->generationTag == nQVELRLP100::kGenerationTagYlp;
        // A null pointer ends each record's channel list. The channel counter lives outside both
        // loops and adds up over all records.
        for (const auto* const* d = record->routing->aiChannels; *d != nullptr; ++d, ++channels) {
            const auto& descriptor = *static_cast<const tModelAIChannelDescriptor*>(*d);
            EXPECT_EQ(findSpecialChannelAttributeInitializer(descriptor),
                      olderLines ? &initSpecialAIChannelAttributesVariant3
                                 : &initSpecialAIChannelAttributesVariant1)
                << record->modelName;
        }
    }
    // The total of 2 + 20 + 24 + 48 = 94 keeps the loop from passing on empty or shortened lists.
    // It has to be updated when a model or channel is added to the table.
    EXPECT_EQ(channels, 2u + 4 * 5 + 4 * 6 + 8 * 6);
    // Two fixed models check one result of each kind without relying on the generation tags used
    // above.
    EXPECT_EQ(findSpecialChannelAttributeInitializer(aiChannel("PCI-Z822", 1)),
              &initSpecialAIChannelAttributesVariant3);
    EXPECT_EQ(findSpecialChannelAttributeInitializer(aiChannel("PCI-Z864", 7)),
              &initSpecialAIChannelAttributesVariant1);
}

// Applies one change at a time to a real descriptor and expects the lookup to give null. Each
// entry therefore shows that its field takes part in the match on its own.
TEST_F(SpecialChannelInitializer, ADescriptorThatDiffersInAnyRuleMatchesNothing) {
    // These lists belong to the test and so have addresses of their own. The cases that use them
    // expect no match, which means that a list with familiar contents is not enough.
    static const int32_t kSameTerminalConfigurations[][2] = {
        {1, nQVELRLP100::kTerminalConfigurationListEnd},
        {0, nQVELRLP100::kTerminalConfigurationListEnd}};
    static const int32_t kSameUsageTypes[] = {0, 2, 3,  5,  6,
                                              7, 8, 10, 13, nQVELRLP100::kChannelUsageListEnd};
    static const tModelChannelConfiguration kNamed{0, u"bridge"};
    static const tModelChannelConfiguration kNumbered{1, u""};
    static const tModelChannelConfiguration kBoth{3, u"bridge"};
    const std::map<std::string, std::function<void(tModelAIChannelDescriptor&)>> kChanges = {
        {"terminal configurations alike elsewhere",
         [](auto& d) {
             // The row must suit the variant of the descriptor being changed: row 0 for variant 3,
             // row 1 otherwise. With the wrong row the contents would differ as well and the case
             // would prove less.
             d.terminalConfigurations = kSameTerminalConfigurations[d.variant == 3 ? 0 : 1];
         }},
        {"usage types alike elsewhere", [](auto& d) { d.usageTypes = kSameUsageTypes; }},
        {"the other variant's terminal configurations",
         [](auto& d) {
             // Here the list is a shared one but goes with the other variant, so the pairing of
             // variant and list is tested rather than the list alone.
             d.terminalConfigurations = d.variant == 3
                                            ? nQVELRLP100::kAITerminalConfiguration10106List
                                            : nQVELRLP100::kAITerminalConfiguration12529List;
         }},
        {"the other variant", [](auto& d) { d.variant = d.variant == 3 ? 1 : 3; }},
        {"variant 2", [](auto& d) { d.variant = 2; }},
        {"a narrow name", [](auto& d) { d.narrowName = "ai0"; }},
        {"a configuration with a name", [](auto& d) { d.configuration = &kNamed; }},
        {"a configuration with a number", [](auto& d) { d.configuration = &kNumbered; }},
        {"a configuration with both", [](auto& d) { d.configuration = &kBoth; }},
    };
    // The changes that depend on the variant read it from the descriptor they are given, so the
    // same set of changes serves both models.
    for (const char* model : {"PCI-Z820", "PXI-Z880"}) {
        for (const auto& [what, change] : kChanges) {
            // A copy by value leaves the table untouched and lets every change start from an
            // unmodified descriptor.
            tModelAIChannelDescriptor descriptor = aiChannel(model, 0);
            change(descriptor);
            EXPECT_EQ(findSpecialChannelAttributeInitializer(descriptor), nullptr)
                << model << ": " << what;
        }
    }
}

// Counterpart of the three configuration cases above: the pointer is set, yet the descriptor still
// matches. The lookup therefore has to read the configuration's contents and cannot just test the
// pointer for null.
TEST_F(SpecialChannelInitializer, AConfigurationOfNumberZeroWithoutNameCountsAsNone) {
    static const tModelChannelConfiguration kEmpty{0, u""};
    tModelAIChannelDescriptor descriptor = aiChannel("PCI-Z850", 2);
    descriptor.configuration = &kEmpty;
    EXPECT_EQ(findSpecialChannelAttributeInitializer(descriptor),
              &initSpecialAIChannelAttributesVariant3);
}

// ---- the initializers on the map ------------------------------------------------------------

const std::set<tAttributeID> kSpecialIds = {1685, 4247, 6385, 6436, 100, 7506, 6432, 6168};

// Holds what differs between the two initializers. The terminal configuration serves both as the
// default and as the single allowed value of attribute 4247, and the couplings are the complete
// value list of attribute 100.
struct tVariantCase {
    const char* name;
    nQVELX100::tAttributeInitializerFunction initializer;
    int32_t terminalConfiguration;
    std::vector<int32_t> couplings;
};

class SpecialInitializerOnTheMap : public nQVELRU_TEST::tAIChannelAttributesTest,
                                   public ::testing::WithParamInterface<tVariantCase> {};

TEST_P(SpecialInitializerOnTheMap, SetsItsEightAttributesAndNoOther) {
    const tVariantCase& x = GetParam();
    x.initializer(map(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Walks every attribute that states() reports, not just the eight. State 0 is expected where
    // the initializer set a default and 3 where it did not, so a ninth attribute touched by
    // mistake fails here.
    for (const auto& [id, state] : states())
        EXPECT_EQ(state, kSpecialIds.count(id) != 0 ? 0 : 3) << id;

    expectDefaultOf<int32_t>(1685, 10322);
    EXPECT_EQ(
        discreteValuesOf<int32_t>(1685),
        (std::vector<int32_t>{10134, 10278, 10300, 10301, 10302, 10303, 10322, 10323, 14835}));
    expectDefaultOf<int32_t>(4247, x.terminalConfiguration);
    EXPECT_EQ(discreteValuesOf<int32_t>(4247), std::vector<int32_t>{x.terminalConfiguration});
    expectDefaultOf<int32_t>(100, 10050);
    EXPECT_EQ(discreteValuesOf<int32_t>(100), x.couplings);
    expectDefaultOf<int32_t>(6385, 10442);
    EXPECT_EQ(discreteValuesOf<int32_t>(6385), std::vector<int32_t>{10442});
    expectDefaultOf<int32_t>(7506, 11456);
    EXPECT_EQ(discreteValuesOf<int32_t>(7506), std::vector<int32_t>{11456});
    for (tAttributeID id : {6436u, 6432u}) {
        expectDefaultOf<tString>(id, tString(u""));
        EXPECT_EQ(discreteValuesOf<tString>(id), std::vector<tString>{tString(u"")}) << id;
    }
    expectDefaultOf<double>(6168, 1.0);
    // The bounds span the whole finite range of double, so they exclude the infinities.
    EXPECT_EQ(boundsOf<double>(6168), (std::pair<double, double>{-DBL_MAX, DBL_MAX}));
}

// Checks that an initializer handed a status already in error does nothing. The error is produced
// by a real column run that breaks off halfway.
TEST_P(SpecialInitializerOnTheMap, ChangesNothingAfterTheColumnStoppedWithAnError) {
    const auto column = nQVELRU_TEST::cellOf(kDeviceModelTable[0], nQVELX100::kAIChannel);
    column(map(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // User values before, at and after the internal-channel name 8600, the column's first text
    // that needs storage of its own.
    attribute<double>(6110).setUserDesiredValue(-1.0, mStatus);
    attribute<tString>(8600).setUserDesiredValue(tString(u"_aognd_vs_aognd"), mStatus);
    attribute<double>(6124).setUserDesiredValue(1000.0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    {
        // The block limits the injected allocation failure to the second column run, since the
        // checks that follow may allocate too.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        column(map(), mStatus);
    }
    ASSERT_EQ(mStatus.code, -50352);
    // The states show where the run stopped: 6110 was reset to its default state 0, while 8600,
    // where the allocation failed, and 6124 after it still have state 2 from the user values.
    EXPECT_EQ(attribute<double>(6110).getState(), 0);
    EXPECT_EQ(attribute<tString>(8600).getState(), 2);
    EXPECT_EQ(attribute<double>(6124).getState(), 2);

    // The status is deliberately not cleared. The initializer must keep the code -50352 and leave
    // its eight attributes in state 3.
    GetParam().initializer(map(), mStatus);
    EXPECT_EQ(mStatus.code, -50352);
    for (const auto& [id, state] : states()) {
        if (kSpecialIds.count(id) != 0) {
            EXPECT_EQ(state, 3) << id;
        }
    }
}

// The case name becomes the test name's suffix, so it must be unique and made of characters gtest
// accepts there.
INSTANTIATE_TEST_SUITE_P(
    BothVariants, SpecialInitializerOnTheMap,
    ::testing::Values(
        tVariantCase{"Variant3", initSpecialAIChannelAttributesVariant3, 12529, {10045, 10050}},
        tVariantCase{"Variant1", initSpecialAIChannelAttributesVariant1, 10106, {10050}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
