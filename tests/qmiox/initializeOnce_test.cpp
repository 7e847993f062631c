// One rule for the experts with an initialize: it runs once, a second call is refused (-50150)
// and changes nothing, and until one succeeds every operation answers -50004 and touches
// nothing; destruction still releases what was built.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qhost/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tFixedFreqTimebaseSubExpert.h"
#include "qmiox/tMasterTimebaseSubExpert.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tTimebaseSubExpert;
using nQVELX100::tTimingExpert;

// What an expert has built, as far as the stand-ins can tell.
struct tBuilt {
    int64_t brokered;
    std::size_t routes;
    std::size_t terminalOperations;
    // Compares member by member, so a gain in one kind of object cannot hide a loss in another.
    bool operator==(const tBuilt&) const = default;
};

tBuilt built() {
    return {nQOBJ100::testing::liveInstances(), nQRTX220::testing::liveRouteSpecifiers().size(),
            nQRTX220::testing::liveTerminalOperationSpecifiers().size()};
}

// Adds up the compile counts of the route specifiers alive at the moment of the call. A destroyed
// specifier no longer contributes, so the tests read this while the expert under test still
// exists.
uint64_t compiledRoutes() {
    uint64_t compiled = 0;
    for (const auto* specifier : nQRTX220::testing::liveRouteSpecifiers())
        compiled += nQRTX220::testing::tSpecifierAccess::compileCount(*specifier);
    return compiled;
}

// Checks where the refusal was raised as well as its code. Several guards share a code, and the
// position tells which of them answered; moving a guard in its source means updating the number
// the test passes.
void expectRefused(const nQSTAT100::tStatus2& status, int32_t code, const char* file,
                   uint32_t line) {
    EXPECT_EQ(status.code, code);
    EXPECT_STREQ(status.getSourceFile(), file);
    EXPECT_EQ(status.getLine(), line);
}

// ---- the timing expert on every board -------------------------------------------------------

class TimingExpertOnce : public tRouteTestFixture,
                         public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The expert is created but not initialized, so each test decides whether its first initialize
    // succeeds, fails or never happens.
    void SetUp() override {
        tRouteTestFixture::SetUp();
        mExpert = std::make_unique<tTimingExpert>();
    }
    // The expert goes before the base fixture is torn down, so its parts are already released when
    // the fixture looks for leftovers. The status is cleared in between because several tests end
    // on an expected refusal.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tRouteTestFixture::TearDown();
    }
    // Runs every operation with a fresh status each; answers the codes.
    std::vector<int32_t> everyOperation() {
        std::vector<int32_t> codes;
        // A fresh status for each operation: with a shared one, the first refusal would make the
        // later operations return for that reason and their own guards would go untested.
        auto run = [&](auto&& operation) {
            nQSTAT100::tStatus2 status;
            operation(status);
            codes.push_back(status.code);
        };
        nQVELX100::f64k rate;
        run([&](auto& s) { mExpert->addCommitControlOperations(mAdder, s); });
        run([&](auto& s) { mExpert->addUncommitControlOperations(mAdder, s); });
        run([&](auto& s) { mExpert->verifyTimebase(1, u"ai/SampleClockTimebase", s, &rate, 0); });
        run([&](auto& s) {
            mExpert->verify(2, 100, u"ai/SampleClock", s, nullptr, &rate,
                            nQVELX100::roundHalfUpToU32, 0);
        });
        // The answer is checked along with the code: a refused search must yield the count 0, so a
        // caller does not go on to read a range.
        run([&](auto& s) {
            EXPECT_EQ(mExpert->findDivisorRange(rate, 1, 100, s, nullptr, nullptr), 0u);
        });
        run([&](auto& s) { EXPECT_EQ(mExpert->queryTimingAttributePtr(4932, s), nullptr); });
        // The writer must stay empty. A refusal after part of the data had been written would
        // leave a stream that cannot be read back.
        run([&](auto& s) {
            nQOBJ100::tRecordingObjectWriter writer;
            mExpert->exportTimingAttributes(writer, s);
            EXPECT_TRUE(writer.bytes().empty());
        });
        return codes;
    }

    // Held by pointer so that a test can destroy the expert midway and look at what remains.
    std::unique_ptr<tTimingExpert> mExpert;
};

// Runs a good initialize, records what it built, then repeats it with another device. The counts,
// the part pointers and the device must all be those of the first call.
TEST_P(TimingExpertOnce, ASecondInitializeIsRefusedAndChangesNothing) {
    mExpert->initialize(&mFacade, &mUtilities, kDev1, GetParam(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tBuilt first = built();
    // The pointers are kept besides the counts: a second initialize that swapped a part for a new
    // one would leave the counts equal.
    tTimebaseSubExpert* timebase = mExpert->getTimebaseSubExpert();
    auto* sourceRoute = mExpert->getSourceRoute();

    // Only the device differs from the first call, so an expert that stored it before checking
    // would be caught by the comparison with kDev1 below.
    mExpert->initialize(&mFacade, &mUtilities, kDev2, GetParam(), mStatus);
    expectRefused(mStatus, -50150, "tTimingExpert", 98);
    EXPECT_EQ(built(), first);
    EXPECT_EQ(mExpert->getTimebaseSubExpert(), timebase);
    EXPECT_EQ(mExpert->getSourceRoute(), sourceRoute);
    EXPECT_EQ(mExpert->getDevice(), kDev1);

    // The first initialize's parts still work, and go with the expert.
    mStatus.clear();
    // Asked with a cleared status, as the refusal would otherwise still be in it. The same
    // attribute id is refused before initialize, so a non-null answer shows the expert is still in
    // working order.
    EXPECT_NE(mExpert->queryTimingAttributePtr(4932, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
    mExpert.reset();
    // With the expert gone nothing brokered, no route and no terminal operation is left, so all
    // that was counted above belonged to it.
    EXPECT_EQ(built(), (tBuilt{0, 0, 0}));
}

TEST_P(TimingExpertOnce, BeforeInitializeEveryOperationIsRefused) {
    const std::vector<int32_t> codes = everyOperation();
    // The expected list takes its length from the result, so an operation added to the helper is
    // covered here without a change: with the seven there now, it is seven times -50004.
    EXPECT_EQ(codes, std::vector<int32_t>(codes.size(), -50004));
    EXPECT_TRUE(mAdder.items.empty());
}

// The hard case for the guards: some parts exist, so a check for a null part could let an
// operation through. The operations must depend on whether initialize succeeded, not on what it
// managed to build.
TEST_P(TimingExpertOnce, AfterAFailedInitializeEveryOperationIsRefusedAndNothingIsRouted) {
    // The first platform allocation is the strategy of the first route: the initialize stops
    // with parts built.
    nQHOST::testing::failNthAllocation(1);
    mExpert->initialize(&mFacade, &mUtilities, kDev1, GetParam(), mStatus);
    // The failure is withdrawn before anything else runs, so the refusals below come from the
    // guards and not from another failed allocation.
    nQHOST::testing::failNthAllocation(0);
    // Makes sure the initialize stopped for lack of memory; any other error would mean the partly
    // built state was not reached as planned.
    ASSERT_EQ(mStatus.code, -50352);

    const std::vector<int32_t> codes = everyOperation();
    EXPECT_EQ(codes, std::vector<int32_t>(codes.size(), -50004));
    EXPECT_TRUE(mAdder.items.empty());
    // No route was compiled on the way to a refusal, which the codes alone would not show.
    EXPECT_EQ(compiledRoutes(), 0u);

    // A failed initialize is not repeated either.
    mStatus.clear();
    // The arguments are those of the failed attempt and memory is available again. The refusal
    // therefore rests only on the earlier attempt: a new try needs a new expert.
    mExpert->initialize(&mFacade, &mUtilities, kDev1, GetParam(), mStatus);
    expectRefused(mStatus, -50150, "tTimingExpert", 98);
    // The fixture sees that destruction released what was built.
}

// One instance for each entry of the model table, so a board added there runs through these tests
// by itself.
INSTANTIATE_TEST_SUITE_P(AllBoards, TimingExpertOnce,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

// ---- the timebase sub-experts ---------------------------------------------------------------

struct tTimebaseCase {
    // The name the sub-expert is created by; it also selects a board that uses this class.
    const char* className;
    const char* sourceFile;
    uint32_t initializedTwiceLine;
    // A single position for every operation of the class, so the operations are expected to share
    // one check and not to repeat it each.
    uint32_t notInitializedLine;
};

class TimebaseOnce : public tRouteTestFixture, public ::testing::WithParamInterface<tTimebaseCase> {
  protected:
    // The first board that uses the class. The list must not be empty, since its front is taken
    // without a check.
    const tDeviceModelRecord* board() const {
        return boardsWithTimebase(GetParam().className).front();
    }
};

// Tries each operation on a new sub-expert, then initializes that same object twice. The early
// refusals must not use up the one initialize that is allowed.
TEST_P(TimebaseOnce, OperationsBeforeInitializeAndASecondInitializeAreRefused) {
    auto timebase = createByName<tTimebaseSubExpert>(GetParam().className);
    ASSERT_NE(timebase, nullptr);
    const auto* timing = board()->timing;
    struct tOperation {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; everything they
        // need comes in through the three parameters.
        void (*run)(tTimebaseSubExpert&, nQSTAT100::tStatus2&, tRecordingAdder&);
    };
    const tOperation operations[] = {
        {"getAttributePtr", [](auto& t, auto& s, auto&) { t.getAttributePtr(4867, s); }},
        {"exportAttributes",
         [](auto& t, auto& s, auto&) {
             nQOBJ100::tRecordingObjectWriter writer;
             t.exportAttributes(writer, s);
         }},
        {"routeMasterTimebase", [](auto& t, auto& s, auto&) { t.routeMasterTimebase(s); }},
        {"getExpectedRate", [](auto& t, auto& s, auto&) { t.getExpectedRate(s); }},
        {"verify",
         [](auto& t, auto& s, auto&) { t.verify(1, u"ai/SampleClockTimebase", s, 0, 0); }},
        {"getRate", [](auto& t, auto& s, auto&) { t.getRate(s); }},
        {"addCommitControlOperations",
         [](auto& t, auto& s, auto& a) { t.addCommitControlOperations(a, s); }},
        {"addUncommitControlOperations",
         [](auto& t, auto& s, auto& a) { t.addUncommitControlOperations(a, s); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        nQSTAT100::tStatus2 status;
        operation.run(*timebase, status, mAdder);
        expectRefused(status, -50004, GetParam().sourceFile, GetParam().notInitializedLine);
    }

    // The object has just refused every operation and must still accept its first initialize.
    timebase->initialize(&mFacade, &mUtilities, &kDev1, timing, &mParameterBlock, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tBuilt first = built();
    timebase->initialize(&mFacade, &mUtilities, &kDev2, timing, &mParameterBlock, mStatus);
    expectRefused(mStatus, -50150, GetParam().sourceFile, GetParam().initializedTwiceLine);
    EXPECT_EQ(built(), first);
    mStatus.clear();
    // The first operation of the table, with the same id, now answers; the refused second
    // initialize has not disabled the sub-expert.
    EXPECT_NE(timebase->getAttributePtr(4867, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

// After a failed initialize one checking and one committing operation are tried, then the
// initialize is repeated with the same arguments. The status is cleared before each call, so each
// refusal is raised anew.
TEST_P(TimebaseOnce, AfterAFailedInitializeOperationsAreRefusedAndNotRetried) {
    auto timebase = createByName<tTimebaseSubExpert>(GetParam().className);
    ASSERT_NE(timebase, nullptr);
    nQHOST::testing::failNthAllocation(1);  // the strategy of its first route
    timebase->initialize(&mFacade, &mUtilities, &kDev1, board()->timing, &mParameterBlock, mStatus);
    nQHOST::testing::failNthAllocation(0);
    ASSERT_EQ(mStatus.code, -50352);
    mStatus.clear();
    timebase->verify(1, u"ai/SampleClockTimebase", mStatus, 0, 0);
    expectRefused(mStatus, -50004, GetParam().sourceFile, GetParam().notInitializedLine);
    mStatus.clear();
    timebase->addCommitControlOperations(mAdder, mStatus);
    expectRefused(mStatus, -50004, GetParam().sourceFile, GetParam().notInitializedLine);
    mStatus.clear();
    timebase->initialize(&mFacade, &mUtilities, &kDev1, board()->timing, &mParameterBlock, mStatus);
    expectRefused(mStatus, -50150, GetParam().sourceFile, GetParam().initializedTwiceLine);
    // Neither refused call left its mark: the adder received no operation and no route was
    // compiled.
    EXPECT_TRUE(mAdder.items.empty());
    EXPECT_EQ(compiledRoutes(), 0u);
}

// The test name is chosen by index, 0 for Master and anything else for FixedFreq. A third case
// needs a name of its own, as names within a suite have to be unique.
INSTANTIATE_TEST_SUITE_P(
    BothGenerations, TimebaseOnce,
    ::testing::Values(tTimebaseCase{nQVELX100::tMasterTimebaseSubExpert::kClassName,
                                    "tMasterTimebaseSubExpert", 96, 150},
                      tTimebaseCase{nQVELX100::tFixedFreqTimebaseSubExpert::kClassName,
                                    "tFixedFreqTimebaseSubExpert", 88, 140}),
    [](const auto& info) { return std::string(info.index == 0 ? "Master" : "FixedFreq"); });

// ---- routes ---------------------------------------------------------------------------------

class RouteOnce : public tRouteTestFixture {};

// The bare route and the output route each have an initialize with its own guard, and the two
// expected positions tell them apart. Strategy, device and terminal attribute must all remain
// those of the first call.
TEST_F(RouteOnce, ASecondInitializeOfABareOrOutputRouteIsRefusedAndChangesNothing) {
    nQVELX100::tRouteExpert bare;
    bare.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
    nQVELX100::tOutputRouteExpert output;
    output.initialize(&mFacade, &mUtilities, &kDev1, 5719, &mParameterBlock, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tBuilt first = built();
    auto* bareStrategy = bare.getStrategy();
    auto* outputStrategy = output.getStrategy();

    bare.initialize(&mFacade, &mUtilities, &kDev2, &mParameterBlock, mStatus);
    expectRefused(mStatus, -50150, "qmiox/tRouteExpert", 74);
    // Without this the output route would start on the refusal of the bare one, and the position
    // checked next would not be its own.
    mStatus.clear();
    // Both the device and the attribute id differ from the first call, so keeping either new value
    // would show below.
    output.initialize(&mFacade, &mUtilities, &kDev2, 8814, &mParameterBlock, mStatus);
    expectRefused(mStatus, -50150, "qmiox/tRouteExpert", 196);

    EXPECT_EQ(built(), first);
    EXPECT_EQ(bare.getStrategy(), bareStrategy);
    EXPECT_EQ(output.getStrategy(), outputStrategy);
    EXPECT_EQ(bare.getDevice(), kDev1);
    EXPECT_EQ(output.getDevice(), kDev1);
    EXPECT_EQ(output.getOutputTerminalsAttribute().getID(), 5719u);
}

TEST_F(RouteOnce, AnOutputRouteWhoseInitializeFailedRoutesNothing) {
    nQVELX100::tOutputRouteExpert output;
    // Its strategy is made, its terminal operation cannot be: the task facade is no runtime.
    nQEXP200::testing::tTaskFacade plainFacade;
    output.initialize(&plainFacade, &mUtilities, &kDev1, 5719, &mParameterBlock, mStatus);
    ASSERT_LT(mStatus.code, 0);
    // The strategy exists although the initialize failed, so a strategy pointer that is not null
    // is no sign that the route is ready.
    ASSERT_NE(output.getStrategy(), nullptr);
    // The counter only picks the operation; each pass has its own status, so no refusal is
    // inherited from the one before.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        nQSTAT100::tStatus2 status;
        if (step == 0) output.exportSignal(u"ai/StartTrigger", 0, status, nullptr);
        if (step == 1) output.addCommitControlOperations(mAdder, status);
        if (step == 2) output.addUncommitControlOperations(mAdder, status);
        EXPECT_EQ(status.code, -50004);
    }
    EXPECT_EQ(compiledRoutes(), 0u);
    EXPECT_TRUE(mAdder.items.empty());
}

// ---- a trigger built on a failed status -----------------------------------------------------

TEST_F(RouteOnce, ATriggerBuiltOnAFailedStatusVerifiesNothing) {
    nQSTAT100::tStatus2 failed;
    failed.code = -5;
    // The constructor does the initializing here and receives the error, so the trigger exists as
    // an object but never became usable.
    nQVELX100::tEdgeTriggerExpert trigger(&mFacade, &mUtilities, kDev1, &mParameterBlock, 5011,
                                          1412, 5127, 5124, failed);
    // Only prepares the attributes; what is tested is the verify below, which starts with a status
    // free of errors.
    nQSTAT100::tStatus2 ignored;
    // Even with no trigger selected, where there is little to verify, the answer must be the
    // refusal and not a quiet success.
    trigger.getTriggerTypeAttribute().setDefault(nQVELX100::kTriggerTypeNone, ignored);
    nQEXP200::tAttribute<int32_t> timingType{4935};
    timingType.setDefault(10388, ignored);
    trigger.verify(timingType, u"Software", u"ai/StartTrigger", u"ai/StartTrigger", mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    EXPECT_EQ(compiledRoutes(), 0u);
}

// ---- the wait-for-next-sample-clock expert --------------------------------------------------

TEST_F(RouteOnce, AWaitAfterAnInitializeOnAFailedStatusIsRefused) {
    nQVELX100::tWaitForNextSampleClockExpert expert;
    nQSTAT100::tStatus2 failed;
    failed.code = -5;
    // An initialize handed an error does not count as a successful one, although the expert itself
    // reports nothing here; the wait below has to find out.
    expert.initialize(3, &mFacade, failed);
    uint32_t flag = 7;
    expert.waitForNextSampleClock(1.0, &flag, mStatus);
    expectRefused(mStatus, -50004, "tWaitForNextSampleClockExpert", 74);
    EXPECT_TRUE(mFacade.calls().empty()) << "no control without a part";
}

}  // namespace
}  // namespace nQVELRU_TEST
