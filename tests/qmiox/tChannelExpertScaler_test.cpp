// Scaling through a chain of two scaling channel experts: the direction table, the lazy
// preparation, and the interface and cast answers of the scaling channel expert.
#include "qmiox/tChannelExpertScaler.h"

#include <gtest/gtest.h>

#include "qexp/iInputProviderExpert.h"
#include "qmiox/tScalingChannelExpert.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::iChannelExpertScaler;
using nQVELRU_TEST::tChainLog;
using nQVELRU_TEST::tLinearScalingChannelExpert;
using nQVELRU_TEST::tLinkChannelExpert;

// upper (scaled = 2 raw + 1) above lower (scaled = 10 raw); lower is built with upper as its
// parent and binds it as its primary scaler; upper finds lower as its secondary when it first
// scales.
class ScalingChain : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The constructor hands lower the upward link to upper. The downward link has to be set
    // separately in the body, because upper is built first and cannot know lower yet.
    ScalingChain() : lower("lower", &log, 10, 0, u"Dev1/ai0", facade, &upper, constructed) {
        upper.setChildChannelExpert(lower, constructed);
    }

    // Declaration order matters here. The facade, log, status and upper must exist before lower,
    // whose constructor receives all four.
    nQVELRU_TEST::tChannelTaskFacade facade;
    tChainLog log;
    nQSTAT100::tStatus2 constructed;
    // The two numbers are gain and offset, so upper turns 3 into 2 * 3 + 1 = 7 on the way to
    // scaled, and 7 back into (7 - 1) / 2 = 3.
    tLinearScalingChannelExpert upper{"upper", &log, 2, 1};
    tLinearScalingChannelExpert lower;
};

TEST_F(ScalingChain, ValuesPassTheChainOneWayAndComeBackTheOther) {
    ASSERT_EQ(constructed.code, 0);
    EXPECT_EQ(lower.getPrimaryScaler(), static_cast<iChannelExpertScaler*>(&upper));

    struct tCase {
        tLinearScalingChannelExpert* from;
        uint32_t direction;
        double in, out;
        tChainLog stages;
    };
    // Directions 0 and 3 involve the secondary scaler, 1 and 2 the primary one; 0 and 1 run the
    // expert's own stage first, 2 and 3 the neighbour's. From upper, direction 0 gives 3 -> 7 ->
    // 70, and direction 3 undoes it as 70 -> 7 -> 3.
    const tCase cases[] = {
        {&upper, 0, 3, 70, {"upper:toScaled", "lower:toScaled"}},
        {&upper, 3, 70, 3, {"lower:toRaw", "upper:toRaw"}},
        {&lower, 1, 70, 3, {"lower:toRaw", "upper:toRaw"}},
        {&lower, 2, 3, 70, {"upper:toScaled", "lower:toScaled"}},
        // The end of the chain in each direction applies only its own stage.
        {&lower, 0, 3, 30, {"lower:toScaled"}},
        {&upper, 1, 7, 3, {"upper:toRaw"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        // Both experts write to this one log, so entries left from an earlier case would spoil the
        // comparison.
        log.clear();
        uint32_t flags = 0;
        nQSTAT100::tStatus2 status;
        EXPECT_DOUBLE_EQ(c.from->scale(c.in, 7, c.direction, 9, &flags, status), c.out);
        EXPECT_EQ(status.code, 0);
        // Bound selector, mode and flags reach every stage unchanged.
        tChainLog expected;
        // The suffix repeats the 7 and 9 passed to scale below the input value. A stage that
        // altered or dropped an argument would log a different text.
        for (const auto& stage : c.stages) expected.push_back(stage + " bound 7 mode 9 flags");
        tChainLog stages;
        // Preparation entries are filtered out because they appear in the case that scales an
        // expert for the first time and not in later ones.
        for (const auto& entry : log)
            if (entry.find(":prepare") == std::string::npos) stages.push_back(entry);
        EXPECT_EQ(stages, expected);
    }
    // This can be checked only after scaling, since the secondary scaler is bound during
    // preparation and not when the child is set.
    EXPECT_EQ(upper.getSecondaryScaler(), static_cast<iChannelExpertScaler*>(&lower));
    // Six scale calls have passed through the two experts by now, so a count of one shows that the
    // preparation is not repeated for a new direction.
    EXPECT_EQ(upper.prepareCount(), 1u);
    EXPECT_EQ(lower.prepareCount(), 1u);
}

// The handled directions are 0 to 3. With 5 no stage runs, yet the expert is still prepared, so
// preparation does not depend on a valid direction.
TEST_F(ScalingChain, AnUnknownDirectionAnswersItsInputAndPreparesOnlyOnce) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(upper.scale(1.5, 0, 5, 0, nullptr, status), 1.5);
    EXPECT_EQ(upper.scale(2.5, 0, 5, 0, nullptr, status), 2.5);
    EXPECT_EQ(log, (tChainLog{"upper:prepare"}));
    EXPECT_TRUE(upper.isPrepared());
}

// The status is tested before the lazy preparation. A call with a failed status therefore returns
// its input and leaves the preparation to a later call.
TEST_F(ScalingChain, AFailedStatusScalesNothingAndPreparesNothing) {
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_EQ(upper.scale(3, 0, 0, 0, nullptr, failed), 3);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(upper.isPrepared());
}

TEST_F(ScalingChain, AStageErrorReachesTheCaller) {
    // The error is set on lower while the call goes to upper. Direction 0 runs upper's stage and
    // then lower's, so the code has to come back from the second stage.
    lower.scriptStageError(-77);
    nQSTAT100::tStatus2 status;
    upper.scale(3, 0, 0, 0, nullptr, status);
    EXPECT_EQ(status.code, -77);
}

class ScalerPreparation : public nQVELRU_TEST::tStandInFixture {};

TEST_F(ScalerPreparation, APreparationThatFailsIsNotRetried) {
    nQVELRU_TEST::tChannelTaskFacade facade;
    tChainLog log;
    tLinearScalingChannelExpert expert{"expert", &log, 2, 0};
    tLinkChannelExpert child{"child", &log};
    nQVELRU_TEST::linkChannels(expert, child, facade, u"Dev1/ai0");
    // The error must be scripted before the first scale, because that is when the expert queries
    // its child for a scaler.
    child.scriptQueryError(-5);

    nQSTAT100::tStatus2 status;
    expert.scale(1, 0, 0, 0, nullptr, status);
    EXPECT_EQ(status.code, -5);
    // The expert counts as prepared although the query failed, and this is what prevents a second
    // attempt.
    EXPECT_TRUE(expert.isPrepared());

    // A fresh status is needed, since the first one still holds -5 and a failed status would stop
    // the scaling.
    nQSTAT100::tStatus2 again;
    // With no secondary scaler bound, only the expert's own stage applies: 2 * 1 + 0 = 2. The
    // earlier failure is not reported again.
    EXPECT_EQ(expert.scale(1, 0, 0, 0, nullptr, again), 2);
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(expert.prepareCount(), 1u);
    EXPECT_EQ(expert.getSecondaryScaler(), nullptr);
}

TEST_F(ScalerPreparation, ThePrimaryScalerIsBoundOnlyWithAGoodStatusAndAParent) {
    nQVELRU_TEST::tChannelTaskFacade facade;
    tLinearScalingChannelExpert parent{"parent", nullptr, 1, 0};
    nQSTAT100::tStatus2 failed;
    failed.code = -2;
    tLinearScalingChannelExpert child("child", nullptr, 1, 0, u"Dev1/ai0", facade, &parent, failed);
    EXPECT_EQ(child.getPrimaryScaler(), nullptr);

    // initialize binds again, from the parent it is given; without a parent the binding stays.
    nQSTAT100::tStatus2 status;
    child.initialize(u"Dev1/ai0", facade, &parent, status);
    EXPECT_EQ(child.getPrimaryScaler(), static_cast<iChannelExpertScaler*>(&parent));
    // A null parent does not clear the binding, so the child goes on pointing at the earlier
    // parent.
    child.initialize(u"Dev1/ai0", facade, nullptr, status);
    EXPECT_EQ(child.getPrimaryScaler(), static_cast<iChannelExpertScaler*>(&parent));
}

TEST_F(ScalerPreparation, TheScalingExpertAnswersOnlyTheScalerInterface) {
    tLinearScalingChannelExpert expert{"expert", nullptr, 1, 0};
    nQSTAT100::tStatus2 status;
    nQOBJ100::tObject* answer =
        expert.queryChannelExpertInterface(iChannelExpertScaler::getInterfaceClass(), status);
    // The answer arrives as a plain object pointer and is cast back to the interface before the
    // comparison, so both sides point at the same base part.
    EXPECT_EQ(nQOBJ100::checkedCast<iChannelExpertScaler>(answer),
              static_cast<iChannelExpertScaler*>(&expert));
    EXPECT_EQ(expert.queryChannelExpertInterface(
                  nQMEX200::iInputProviderExpert::getInterfaceClass(), status),
              nullptr);
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_EQ(expert.queryChannelExpertInterface(iChannelExpertScaler::getInterfaceClass(), failed),
              nullptr);
}

TEST_F(ScalerPreparation, TheCheckedCastAnswersEachPart) {
    tLinearScalingChannelExpert expert{"expert", nullptr, 1, 0};
    // The casts below all start from the object part reached through the scaler interface.
    // Comparing with static_cast checks that each result is adjusted to the right base of the
    // expert.
    nQOBJ100::tObject* object = static_cast<iChannelExpertScaler*>(&expert);
    EXPECT_EQ(nQOBJ100::checkedCast<nQVELX100::tScalingChannelExpert>(object),
              static_cast<nQVELX100::tScalingChannelExpert*>(&expert));
    EXPECT_EQ(nQOBJ100::checkedCast<nQVELX100::tChannelExpertScaler>(object),
              static_cast<nQVELX100::tChannelExpertScaler*>(&expert));
    EXPECT_EQ(nQOBJ100::checkedCast<iChannelExpertScaler>(object),
              static_cast<iChannelExpertScaler*>(&expert));
    EXPECT_EQ(nQOBJ100::checkedCast<nQOBJ100::tObject>(object), object);
    EXPECT_EQ(nQOBJ100::checkedCast<nQMEX200::iInputProviderExpert>(object), nullptr);
}

}  // namespace
