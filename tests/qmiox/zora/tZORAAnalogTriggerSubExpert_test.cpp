// The older boards' analog trigger chip part: PFI0 held by the digital or the analog trigger
// only, and the lock-out routes of analog triggering.
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qmiox/tAnalogTriggerSubExpert.h"
#include "support/brokeredRetriever.h"
#include "support/tRouteTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::descriptionItems;
using nQVELRU_TEST::kDev1;
using nQVELRU_TEST::tTaggedTrigger;
using nQVELX100::iChipAnalogTriggerSubExpert;
using nQVELX100::tZORAAnalogTriggerSubExpert;
using ::testing::ElementsAre;
using tName = iChipAnalogTriggerSubExpert::tName;
using tOperation = nQRTL100::tControlOperation;

constexpr int32_t kErrPFI0InUse = -200330;

// Looks the model up by name, so its place in the table does not matter. The result is null if no
// record has that name.
const nQVELRLP100::tDeviceModelRecord* boardWithoutTrigger() {
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(record->modelName, "PCI-Z880") == 0) return record;
    return nullptr;
}

class ZORAAnalogTriggerSubExpert : public nQVELRU_TEST::tRouteTestFixture {
  protected:
    void SetUp() override {
        // The base comes first, because the owner and the chip part are built on its facade,
        // utilities and parameter block.
        tRouteTestFixture::SetUp();
        // The owner only lends its device.
        owner = std::make_unique<nQVELX100::tAnalogTriggerSubExpert>(
            &mFacade, nCFGDB::IcfgdbObjectEZPtr(), &mUtilities, kDev1, &mParameterBlock,
            boardWithoutTrigger(), mStatus);
        // Created by class name and then initialized with a plain pointer to the owner, which
        // therefore has to exist already and outlive the chip part.
        chip.emplace(tZORAAnalogTriggerSubExpert::kClassName);
        (*chip)->initialize(&mFacade, &mUtilities, owner.get(), &mParameterBlock, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void TearDown() override {
        // Some tests end with the PFI0 refusal still in the status, so it is cleared before
        // anything is taken down. The chip part goes before the owner it points to.
        mStatus.clear();
        chip.reset();
        owner.reset();
        tRouteTestFixture::TearDown();
    }
    // The PFI0 user and holder are read through the concrete class, not the chip interface. The
    // reference is valid only until the chip is reset.
    tZORAAnalogTriggerSubExpert& zora() {
        return *nQOBJ100::checkedCast<tZORAAnalogTriggerSubExpert>(chip->object());
    }

    std::unique_ptr<nQVELX100::tAnalogTriggerSubExpert> owner;
    std::optional<nQVELRU_TEST::tBrokered<iChipAnalogTriggerSubExpert>> chip;
    // The tags 1 and 2 show up after "43:" in the error's description items, which is how the
    // tests tell who held PFI0 and who was refused.
    tTaggedTrigger digital{1};
    tTaggedTrigger analog{2};
};

TEST_F(ZORAAnalogTriggerSubExpert, PFI0GoesToWhicheverTriggerVerifiesFirst) {
    // Digital first: the analog trigger is refused.
    (*chip)->claimDigitalSource(tName(u"PFI0"), digital, mStatus);
    // Claimed as plain "PFI0" but contested below as "/Dev1/PFI0": both forms mean the same
    // terminal on this device.
    EXPECT_EQ(zora().getPFI0User(), tZORAAnalogTriggerSubExpert::kPFI0Digital);
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    EXPECT_EQ(mStatus.code, kErrPFI0InUse);
    // The holder's type and source, then the newcomer's.
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:1", "83:e0", "43:1", "83:e1", "43:2", "83:e0", "43:2", "83:e1"));

    // Analog first: a digital trigger on PFI0, named in any form, is refused.
    mStatus.clear();
    (*chip)->resetClaims(mStatus);
    // Resetting the claims frees PFI0 while both triggers live on, so the next compile can hand it
    // out in another order.
    EXPECT_EQ(zora().getPFI0Holder(), nullptr);
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    // The source was set twice by the same trigger. Claiming again what one already holds is no
    // conflict.
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(zora().getPFI0Holder(), &analog);
    (*chip)->claimDigitalSource(tName(u"/dev1/pfi0"), digital, mStatus);
    EXPECT_EQ(mStatus.code, kErrPFI0InUse);
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:2", "83:e0", "43:2", "83:e1", "43:1", "83:e0", "43:1", "83:e1"));
}

// A conflict depends on who asks, not on the kind of use: the holder may switch between analog and
// digital, while a different trigger is refused.
TEST_F(ZORAAnalogTriggerSubExpert, TheHolderChangesItsOwnUseAndLeavesPFI0WhenItGoes) {
    // A compile failed and kept the claims; the holder verifies again as the other use.
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    (*chip)->claimDigitalSource(tName(u"PFI0"), analog, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(zora().getPFI0User(), tZORAAnalogTriggerSubExpert::kPFI0Digital);
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(zora().getPFI0User(), tZORAAnalogTriggerSubExpert::kPFI0Analog);
    (*chip)->claimDigitalSource(tName(u"PFI0"), digital, mStatus);
    EXPECT_EQ(mStatus.code, kErrPFI0InUse);

    // A holder destroyed before the next compile leaves PFI0 free.
    mStatus.clear();
    // On the heap so that it can be destroyed in the middle of the test.
    auto gone = std::make_unique<tTaggedTrigger>(3);
    (*chip)->resetClaims(mStatus);
    (*chip)->claimDigitalSource(tName(u"PFI0"), *gone, mStatus);
    ASSERT_EQ(zora().getPFI0Holder(), gone.get());
    gone.reset();
    // No call to the chip part lies between the destruction and this check, so the trigger's end
    // alone must release the claim. Otherwise the holder would be a dangling pointer.
    EXPECT_EQ(zora().getPFI0Holder(), nullptr);
    EXPECT_EQ(zora().getPFI0User(), tZORAAnalogTriggerSubExpert::kPFI0Free);
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(zora().getPFI0Holder(), &analog);
}

TEST_F(ZORAAnalogTriggerSubExpert, OtherDigitalSourcesNeverConflict) {
    (*chip)->setSource(tName(u"/Dev1/PFI0"), analog, mStatus);
    (*chip)->claimDigitalSource(tName(u"PFI1"), digital, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // A claim for PFI1 is accepted but not recorded as a use of PFI0, so the analog trigger keeps
    // its hold.
    EXPECT_EQ(zora().getPFI0User(), tZORAAnalogTriggerSubExpert::kPFI0Analog);
    EXPECT_EQ((*chip)->getSourceSelector(mStatus), 0u);
}

// No trigger claims PFI0 in this test, yet updateSettings compiles both lock-out routes. Specifier
// 0 is the input route and 1 the output route.
TEST_F(ZORAAnalogTriggerSubExpert, LockOutRoutesAreSetAtCompileAndReleasedWithoutAnalogUse) {
    (*chip)->updateSettings(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto& input = tAccess::compiled(routeSpecifier(0));
    EXPECT_EQ(input.source, u"PFI0InputLockOut");
    EXPECT_EQ(input.destinations, std::vector<std::u16string>{u"AnalogComparisonEvent"});
    EXPECT_EQ(input.signalModifiers, 0u);
    EXPECT_EQ(input.defaultDevice, kDev1);
    const auto& output = tAccess::compiled(routeSpecifier(1));
    EXPECT_EQ(output.source, u"PFI0OutputLockOut");
    EXPECT_EQ(output.destinations, std::vector<std::u16string>{u"ai/SafeStartTrigger"});
    EXPECT_EQ(output.signalModifiers, 0u);

    // Read after the compile and kept, since the expected operations below are matched by these
    // IDs.
    const uint32_t in = tAccess::primitiveID(routeSpecifier(0));
    const uint32_t out = tAccess::primitiveID(routeSpecifier(1));
    (*chip)->addCommitControlOperations(mAdder, mStatus);
    (*chip)->addUncommitControlOperations(mAdder, mStatus);
    // Both calls append to the same list: commit adds operation 1 for input then output, and
    // uncommit adds operation 4 in the same order.
    EXPECT_THAT(mAdder.items, ElementsAre(tOperation{in, 1}, tOperation{out, 1}, tOperation{in, 4},
                                          tOperation{out, 4}));

    // Emptied first, so that anything found later can only come from the commit after the release.
    mAdder.items.clear();
    (*chip)->releaseSettings(mStatus);
    (*chip)->addCommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // After the release without analog use, commit adds nothing for either route, and the input
    // route is still marked dirty.
    EXPECT_TRUE(mAdder.items.empty());
    EXPECT_EQ(zora().getInputLockOutRoute().getDirty(), 1u);
}

}  // namespace
