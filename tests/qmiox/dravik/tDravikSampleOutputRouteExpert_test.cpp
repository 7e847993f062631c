/*
 * Checks an output route expert that drives two routes from one exportSignal call: an inner pulse
 * route carries the given source to ai/SamplePulse, while the expert's own route carries
 * ai/SampleClock to the terminals listed in its attribute. The tests create it by class name,
 * initialize it on the fixture's shared facade, utilities and parameter block, set the terminals,
 * export, and compare the compiled routes. Commit and uncommit operations are collected in the
 * fixture's adder, where the pulse route has to come first. The shared mStatus must be free of
 * errors before initialize, or neither route gets a strategy.
 */
#include "qmiox/dravik/tDravikSampleOutputRouteExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tRouteTestFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tDravikSampleOutputRouteExpert;
using tNames = std::vector<tName>;
using tTexts = std::vector<std::u16string>;
using Op = nQRTL100::tControlOperation;

class DravikSampleOutputRoute : public tRouteTestFixture {
  protected:
    // The expert was initialized with pointers to fixture members, so it is destroyed before the
    // base class takes its parts down.
    void TearDown() override {
        mExpert.reset();
        tRouteTestFixture::TearDown();
    }
    tDravikSampleOutputRouteExpert& make() {
        // Assigning destroys the expert of an earlier call before the new one is initialized, so
        // references returned earlier no longer hold.
        mExpert = createByName<tDravikSampleOutputRouteExpert>(
            tDravikSampleOutputRouteExpert::kClassName);
        mExpert->initialize(&mFacade, &mUtilities, &kDev1, 5731, &mParameterBlock, mStatus);
        return *mExpert;
    }

    std::unique_ptr<tDravikSampleOutputRouteExpert, tDeleteThroughClass> mExpert;
};

TEST_F(DravikSampleOutputRoute, IsRegisteredAndUsedAsAnOutputRoute) {
    auto route =
        createByName<nQVELX100::tOutputRouteExpert>(tDravikSampleOutputRouteExpert::kClassName);
    ASSERT_NE(route, nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<tDravikSampleOutputRouteExpert>(route.get()), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQOBJ100::tObject>(route.get()), nullptr);
}

TEST_F(DravikSampleOutputRoute, InitializeGivesEachRouteItsOwnStrategyAndTheAttribute) {
    auto& expert = make();
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_NE(expert.getStrategy(), nullptr);
    ASSERT_NE(expert.getPulseRoute().getStrategy(), nullptr);
    EXPECT_NE(expert.getStrategy(), expert.getPulseRoute().getStrategy());
    EXPECT_EQ(expert.getAttributePtr(5731, mStatus), &expert.getOutputTerminalsAttribute());
    EXPECT_EQ(expert.getAttributePtr(1412, mStatus), nullptr);
    // One specifier for each of the two routes.
    EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), 2u);
}

TEST_F(DravikSampleOutputRoute, AFailedStatusInitializesNothing) {
    // Set before make, so initialize is entered with an error already held.
    mStatus.code = -1;
    make();
    EXPECT_EQ(mExpert->getStrategy(), nullptr);
    EXPECT_EQ(mExpert->getPulseRoute().getStrategy(), nullptr);
    EXPECT_TRUE(nQRTX220::testing::liveRouteSpecifiers().empty());
}

TEST_F(DravikSampleOutputRoute, TheSourceGoesToSamplePulseAndTheClockToTheListedTerminals) {
    const struct {
        tNames listed;
        tTexts destinations;
    } cases[] = {
        {{}, {}},  // nothing listed: the pulse is routed all the same
        {{tName(u"")}, {}},
        {{tName(u"PFI1"), tName(u"PXI_Trig2")}, {u"/Dev1/PFI1", u"/Dev1/PXI_Trig2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed.size());
        auto& expert = make();
        expert.getOutputTerminalsAttribute().setDefault(c.listed, mStatus);
        expert.exportSignal(u"ai/SampleStart", 2, mStatus, nullptr);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(compiledRoute(&expert.getPulseRoute()),
                  (tCompiledRoute{u"ai/SampleStart", {u"ai/SamplePulse"}, 2}));
        // "ai/SampleClock" to no terminal at all when none is listed.
        EXPECT_EQ(compiledRoute(&expert), (tCompiledRoute{u"ai/SampleClock", c.destinations, 2}));
    }
}

TEST_F(DravikSampleOutputRoute, CommitAndUncommitBothStartWithThePulseRoute) {
    auto& expert = make();
    expert.getOutputTerminalsAttribute().setDefault({tName(u"PFI1")}, mStatus);
    expert.exportSignal(u"ai/SampleStart", 0, mStatus, nullptr);
    ASSERT_EQ(mStatus.code, 0);
    const uint32_t pulse = routeID(&expert.getPulseRoute());
    const uint32_t output = routeID(&expert);
    // With equal ids the comparisons below could not show which route comes first.
    ASSERT_NE(pulse, output);
    expert.addCommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{pulse, 1}, {output, 1}}));
    // Emptied so that the next comparison sees the uncommit operations alone; their order is the
    // same as for commit, not reversed.
    mAdder.items.clear();
    expert.addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{pulse, 4}, {output, 4}}));
}

}  // namespace
}  // namespace nQVELRU_TEST
