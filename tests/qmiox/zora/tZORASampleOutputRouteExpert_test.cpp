/*
 * Tests how a tZORASampleOutputRouteExpert spreads one exported signal over three routes and a
 * terminal operation. The routing tests initialize an expert with the fixture's facade and
 * utilities, set default output terminals, call exportSignal and then read the result mostly from
 * the recorded specifiers instead of from the expert. Whether the backplane trigger is among the
 * terminals decides if the output route starts at ai/SampleClock or at PFI7. The last test needs
 * no routes: it makes the expert by its class name alone.
 */
#include "qmiox/zora/tZORASampleOutputRouteExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "support/tRouteTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tZORASampleOutputRouteExpert;
using tName = nQVELX100::tRouteExpert::tName;
using tNames = std::vector<tName>;
using tTexts = std::vector<std::u16string>;
using Op = nQRTL100::tControlOperation;

class ZORASampleOutputRoute : public tRouteTestFixture {
  protected:
    static constexpr nQATTR100::tAttributeID kTerminals = 1412;

    void SetUp() override {
        tRouteTestFixture::SetUp();
        // On this board the backplane trigger is also known as PXI_Trig1.
        nQRTX220::testing::addTerminalAlias(kDev1, u"PXI_Trig1", u"_kondPxiTrig1");
    }

    // Live route specifiers: output route, pulse route, clock route, in construction order.
    static const nQRTX220::tRouteDescription& route(std::size_t index) {
        return tAccess::compiled(routeSpecifier(index));
    }
    // Copies the coerced names into plain strings, in list order, so that a whole list can be
    // compared with one EXPECT_EQ.
    static tTexts coerced(tZORASampleOutputRouteExpert& expert) {
        tTexts out;
        for (const auto& name : expert.getOutputTerminalsAttribute().peekCoercedValue())
            out.push_back(name.str());
        return out;
    }
};

TEST_F(ZORASampleOutputRoute, EachRouteGetsItsOwnStrategy) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_NE(expert.getStrategy(), nullptr);
    ASSERT_NE(expert.getPulseRoute().getStrategy(), nullptr);
    ASSERT_NE(expert.getClockRoute().getStrategy(), nullptr);
    // Compares pointers: two strategies of the same kind pass as long as they are separate
    // objects.
    EXPECT_NE(expert.getPulseRoute().getStrategy(), expert.getClockRoute().getStrategy());
    // One expert makes exactly three specifiers, which is what lets the other tests address them
    // as 0 to 2.
    EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), 3u);
}

TEST_F(ZORASampleOutputRoute, WithoutTheBackplaneTriggerTheClockGoesToEveryListedTerminal) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    expert.getOutputTerminalsAttribute().setDefault(tNames{u"PFI0", u"PFI5"}, mStatus);
    expert.exportSignal(u"ai/SampleClockTimebase", 0, mStatus, nullptr);
    ASSERT_EQ(mStatus.code, 0);
    // The checks follow the signal from its source to the terminals, so the output route, index 0,
    // comes last although it is constructed first.
    EXPECT_EQ(route(1).source, u"ai/SampleClockTimebase");
    EXPECT_EQ(route(1).destinations, tTexts{u"ai/SamplePulse"});
    EXPECT_EQ(route(2).source, u"ai/SampleClock");
    EXPECT_EQ(route(2).destinations, tTexts{u""});
    EXPECT_EQ(route(0).source, u"ai/SampleClock");
    // Listed terminals come out qualified with the device and in their listed order, so PFI0
    // becomes /Dev1/PFI0, while a name such as ai/SamplePulse stays bare. The parentheses keep the
    // macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(route(0).destinations, (tTexts{u"/Dev1/PFI0", u"/Dev1/PFI5"}));
}

// Listing PXI_Trig1 changes two things: PFI0 drops out of the coerced list, and the clock first
// goes to PFI7, from where the output route carries it on. The clock route's destination and the
// output route's source must name the same terminal, or the two pieces would not join.
TEST_F(ZORASampleOutputRoute, TheBackplaneTriggerIsReachedThroughPFI7AndListedAlone) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    expert.getOutputTerminalsAttribute().setDefault(tNames{u"PFI0", u"PXI_Trig1"}, mStatus);
    expert.exportSignal(u"ai/SampleClockTimebase", 2, mStatus, nullptr);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(coerced(expert), tTexts{u"/Dev1/PXI_Trig1"});
    EXPECT_EQ(route(1).destinations, tTexts{u"ai/SamplePulse"});
    EXPECT_EQ(route(2).source, u"ai/SampleClock");
    EXPECT_EQ(route(2).destinations, tTexts{u"PFI7"});
    EXPECT_EQ(route(0).source, u"PFI7");
    EXPECT_EQ(route(0).destinations, tTexts{u"/Dev1/PXI_Trig1"});
    // The 2 given to exportSignal must reach all three routes unchanged; the streamed index tells
    // which one differs.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(route(i).signalModifiers, 2u) << i;
}

// Uses the same terminals as the test before, but hands PFI7 in as the special terminal. The
// output route still starts at PFI7, while the clock route no longer has it as a destination.
TEST_F(ZORASampleOutputRoute, PFI7AsTheSpecialTerminalLeavesTheClockRouteEmpty) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    expert.getOutputTerminalsAttribute().setDefault(tNames{u"PFI0", u"PXI_Trig1"}, mStatus);
    const tName special(u"PFI7");
    expert.exportSignal(u"ai/SampleClockTimebase", 0, mStatus, &special);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(route(2).destinations, tTexts{u""});
    EXPECT_EQ(route(0).source, u"PFI7");
    EXPECT_EQ(route(0).destinations, tTexts{u"/Dev1/PXI_Trig1"});
    // The special terminal is not listed any more: the terminal operation gets nothing.
    EXPECT_EQ(tAccess::compileCount(terminalOperation(0)), 0u);
    EXPECT_TRUE(tAccess::told(terminalOperation(0)).terminal.empty());
}

TEST_F(ZORASampleOutputRoute, ControlsComeFromPulseClockTerminalOperationAndOutputRoute) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    expert.getOutputTerminalsAttribute().setDefault(tNames{u"PFI0", u"RTSI0"}, mStatus);
    // RTSI0 is both listed and special, so the terminal operation takes part here and its control
    // is expected between those of the clock and output routes.
    const tName special(u"RTSI0");
    expert.exportSignal(u"ai/SampleClockTimebase", 0, mStatus, &special);
    ASSERT_EQ(mStatus.code, 0);
    // The ids are read from the specifiers, so the expectation does not depend on which numbers
    // were handed out.
    const uint32_t pulse = tAccess::primitiveID(routeSpecifier(1));
    const uint32_t clock = tAccess::primitiveID(routeSpecifier(2));
    const uint32_t operation = tAccess::primitiveID(terminalOperation(0));
    const uint32_t output = tAccess::primitiveID(routeSpecifier(0));
    expert.addCommitControlOperations(mAdder, mStatus);
    expert.addUncommitControlOperations(mAdder, mStatus);
    // The adder keeps one list over both calls: four controls with 1 for the commit, then four
    // with 4 for the uncommit. The uncommit keeps the order of the commit and does not reverse it.
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{pulse, 1},
                                             {clock, 1},
                                             {operation, 1},
                                             {output, 1},
                                             {pulse, 4},
                                             {clock, 4},
                                             {operation, 4},
                                             {output, 4}}));
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(ZORASampleOutputRoute, ASourceWhoseStorageFailedRoutesNothing) {
    tZORASampleOutputRouteExpert expert;
    expert.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    expert.getOutputTerminalsAttribute().setDefault(tNames{u"PFI0"}, mStatus);
    tName failed(u"ai/SampleClockTimebase");
    // Marks just this name as failed; no allocator is made to fail, so the error can be put down
    // to the source name.
    nQSTR100::testing::forceAllocationFailed(failed);
    expert.exportSignal(failed, 0, mStatus, nullptr);
    EXPECT_EQ(mStatus.code, -50352);
    // The status also carries the place where the error was set, and both the path and the line
    // number are compared exactly.
    EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/zora/tZORASampleOutputRouteExpert");
    EXPECT_EQ(mStatus.getLine(), 72u);
    // No compile on any of the three routes shows that the export stopped before the first route,
    // not halfway through.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tAccess::compileCount(routeSpecifier(i)), 0u) << i;
}

TEST_F(ZORASampleOutputRoute, IsCreatedByItsRegisteredName) {
    int32_t status = 0;
    nQOBJ100::tClass* cls =
        nQOBJ100::tClass::forName("nQVELX100::tZORASampleOutputRouteExpert", status);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(status);
    ASSERT_NE(object, nullptr);
    // The same instance must be reachable both as the general output route expert and as its own
    // class.
    EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tOutputRouteExpert>(object), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<tZORASampleOutputRouteExpert>(object), nullptr);
    // The instance goes back through the class that made it, not through delete.
    cls->deleteInstance(object, status);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace nQVELRU_TEST
