// The Dravik board's analog trigger chip part: the source selector of its two dedicated inputs.
#include "qmiox/dravik/tDravikAnalogTriggerSubExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "qmiox/tAnalogTriggerSubExpert.h"
#include "support/brokeredRetriever.h"
#include "support/tRouteTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::kDev1;
using nQVELX100::iChipAnalogTriggerSubExpert;
using tName = iChipAnalogTriggerSubExpert::tName;

// Adds nothing to the route fixture, which supplies the facade, utilities, parameter block, status
// and adder used below.
class DravikAnalogTriggerSubExpert : public nQVELRU_TEST::tRouteTestFixture {};

// The chip part is made by class name and driven directly, with an owner built around the PCI-Z890
// record. The cases run in order on one object, since the last depends on what the one before left
// behind.
TEST_F(DravikAnalogTriggerSubExpert, SourceSelectorOfEachInput) {
    const nQVELRLP100::tDeviceModelRecord* noTrigger = nullptr;
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(record->modelName, "PCI-Z890") == 0) noTrigger = record;
    // Has to outlive the calls on the chip part, which is given its address in initialize.
    nQVELX100::tAnalogTriggerSubExpert owner(&mFacade, {}, &mUtilities, kDev1, &mParameterBlock,
                                             noTrigger, mStatus);
    nQVELRU_TEST::tTaggedTrigger trigger(1);
    struct tCase {
        const char16_t* source;
        int32_t code;
        uint32_t selector;
    };
    const tCase cases[] = {
        {u"APFI0", 0, 2},
        {u"/Dev1/apfi1", 0, 3},
        {u"PFI0", -50150, 3},  // refused; the selector stays
    };
    nQVELRU_TEST::tBrokered<iChipAnalogTriggerSubExpert> chip(
        nQVELX100::tDravikAnalogTriggerSubExpert::kClassName);
    chip->initialize(&mFacade, &mUtilities, &owner, &mParameterBlock, mStatus);
    // Before any source is set the selector reads 1, a value that neither input uses.
    EXPECT_EQ(chip->getSourceSelector(mStatus), 1u);
    for (const tCase& c : cases) {
        SCOPED_TRACE(
            std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)));
        // Cleared before the source is set and again before the selector is read, so the expected
        // refusal of PFI0 cannot affect the reading.
        mStatus.clear();
        chip->setSource(tName(c.source), trigger, mStatus);
        EXPECT_EQ(mStatus.code, c.code);
        mStatus.clear();
        EXPECT_EQ(chip->getSourceSelector(mStatus), c.selector);
    }
    // Nothing of the circuit is shared or routed on this board.
    chip->claimDigitalSource(tName(u"APFI0"), trigger, mStatus);
    // None of these calls may report an error, add an operation or leave a route behind, even
    // after a source has been selected.
    chip->updateSettings(mStatus);
    chip->addCommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mAdder.items.empty());
    EXPECT_TRUE(nQRTX220::testing::liveRouteSpecifiers().empty());
}

}  // namespace
