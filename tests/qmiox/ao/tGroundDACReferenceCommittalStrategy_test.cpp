// The ground-DAC-reference committal strategy: which change sends which control, the refusals
// with their lines and items, and a failed control that stays owed.
#include "qmiox/ao/tGroundDACReferenceCommittalStrategy.h"

#include <gtest/gtest.h>

#include <vector>

#include "qexp/tAttribute.h"
#include "qexp/testing.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELX100::tGroundDACReferenceCommittalStrategy;
using tCall = nQRTX220::testing::tCall;

// Starts each test with a committed task, grounding allowed and a strategy that has not sent
// anything yet. The tests then watch which control codes reach the recorded runtime.
class GroundDACReference : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mFacade.setCommitted(true);
        // The tests below show what the last two arguments do: 257 goes out when the value becomes
        // 1, and 258 when it becomes 0.
        mStrategy.arm(mFacade, kDAC, 257, 258);
        mStrategy.setGroundingAllowed(1);
    }
    // Sets 304's coerced value and commits it; the answer, the status in mStatus.
    bool commit(uint32_t value) {
        // The coerced value gets a status of its own, and mStatus starts afresh, so that mStatus
        // shows the outcome of this one commitAttribute and an earlier refusal does not carry
        // over.
        nQSTAT100::tStatus2 scratch;
        m304.setCoercedValue(value, scratch);
        mStatus = nQSTAT100::tStatus2();
        return mStrategy.commitAttribute(m304, mStatus);
    }
    // The control codes sent to the runtime so far.
    std::vector<uint32_t> sent() {
        std::vector<uint32_t> codes;
        // The runtime also records calls that failed. They are left out here, so the list holds
        // the controls that got through, in order.
        for (const auto& call : mFacade.runtime().calls())
            if (call.call == tCall::kControl && call.statusOnExit >= 0) {
                EXPECT_EQ(call.primitiveID, kDAC);
                codes.push_back(call.controlCode);
            }
        return codes;
    }

    static constexpr uint32_t kDAC = 17;
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    tGroundDACReferenceCommittalStrategy mStrategy;
    nQEXP200::tAttribute<uint32_t> m304{304};
    nQSTAT100::tStatus2 mStatus;
};

// The flag starts at 1, so even a first value of 0 is sent. After that a control goes out on a
// change only: the values 0, 1, 1, 0 give 258, 257, 258.
TEST_F(GroundDACReference, TheFirstChangeAlwaysSendsAndARepeatSendsNothing) {
    EXPECT_EQ(mStrategy.getPendingFlag(), 1u);
    EXPECT_FALSE(commit(0));
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(sent(), std::vector<uint32_t>{258});
    EXPECT_FALSE(commit(1));
    EXPECT_FALSE(commit(1));
    EXPECT_EQ(sent(), (std::vector<uint32_t>{258, 257}));
    EXPECT_EQ(mStrategy.getControlOperation().code, 257u);
    EXPECT_EQ(mStrategy.getLastAppliedValue(), 1u);
    EXPECT_EQ(mStrategy.getPendingFlag(), 0u);
    EXPECT_FALSE(commit(0));
    EXPECT_EQ(sent(), (std::vector<uint32_t>{258, 257, 258}));
}

TEST_F(GroundDACReference, GroundingNotAllowedRefusesOneAndSendsNothing) {
    mStrategy.setGroundingAllowed(0);
    EXPECT_FALSE(commit(1));
    EXPECT_EQ(mStatus.code, -200669);
    EXPECT_EQ(mStatus.getLine(), tGroundDACReferenceCommittalStrategy::kGroundingRefusedLine);
    EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/ao/tGroundDACReferenceCommittalStrategy");
    const auto& items = mStatus.getDescription()->getItems();
    ASSERT_EQ(items.size(), 4u);
    // The four items form two pairs, a property ID followed by that property's value: 304 with 1,
    // the value that was asked for, and 6192 with 0. The zeros at the even places of values are
    // fillers that no check reads.
    const uint32_t kinds[] = {43, 83, 43, 83};
    const uint32_t ids[] = {304, 304, 6192, 6192};
    const int32_t values[] = {0, 1, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, kinds[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(
                dynamic_cast<const nQSTAT100::tPropertyIDReportable&>(*items[i].value).getID(),
                ids[i]);
        } else {
            // The casts are to references, so an item of another type throws std::bad_cast and
            // fails the test.
            const auto& value =
                dynamic_cast<const nQSTAT100::tEnumPropertyReportable&>(*items[i].value);
            EXPECT_EQ(value.getID(), ids[i]);
            EXPECT_EQ(value.getValues(), std::vector<int32_t>{values[i]});
        }
    }
    // The refused value is still remembered as the requested one, although no control was sent for
    // it.
    EXPECT_EQ(mStrategy.getRequestedValue(), 1u);
    // Zero is not refused, and not sent either.
    EXPECT_FALSE(commit(0));
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(GroundDACReference, AnUncommittedTaskIsRefusedAndOtherAttributesAreIgnored) {
    mFacade.setCommitted(false);
    EXPECT_FALSE(commit(1));
    EXPECT_EQ(mStatus.code, -200971);
    EXPECT_EQ(mStatus.getLine(), tGroundDACReferenceCommittalStrategy::kNotNowLine);
    EXPECT_EQ(mStatus.getDescription(), nullptr);
    // Committed again, so that the silence of the following calls cannot be put down to the task's
    // state.
    mFacade.setCommitted(true);

    // One attribute has another ID, the other has the right ID but the wrong value type. Both are
    // passed over without an error.
    nQEXP200::tAttribute<uint32_t> other(305);
    nQEXP200::tAttribute<int32_t> wrongKind(304);
    for (nQEXP200::iAttribute* attribute : {static_cast<nQEXP200::iAttribute*>(&other),
                                            static_cast<nQEXP200::iAttribute*>(&wrongKind)}) {
        nQSTAT100::tStatus2 status;
        EXPECT_FALSE(mStrategy.commitAttribute(*attribute, status));
        EXPECT_EQ(status.code, 0);
    }
    nQSTAT100::tStatus2 held;
    held.code = -1;
    EXPECT_FALSE(mStrategy.commitAttribute(m304, held));
    EXPECT_TRUE(sent().empty());
    // None of the calls above used up the first send, so the next accepted change would still go
    // out.
    EXPECT_EQ(mStrategy.getPendingFlag(), 1u);
}

// The control that did not get through is owed to the next commit, even of the same value.
TEST_F(GroundDACReference, AFailedControlIsSentAgainAtTheNextCommit) {
    ASSERT_FALSE(commit(0));
    // The control of commit(0) has already gone through, so it is the one of commit(1) that fails.
    mFacade.runtime().failCall(tCall::kControl, 1, -7001);
    // The answer is true for the control that failed; the commits that succeed, are refused or
    // send nothing answer false.
    EXPECT_TRUE(commit(1));
    EXPECT_EQ(mStatus.code, -7001);
    EXPECT_EQ(mStrategy.getPendingFlag(), 1u);
    EXPECT_EQ(mStrategy.getLastAppliedValue(), 0u);
    EXPECT_FALSE(commit(1));
    EXPECT_EQ(mStatus.code, 0);
    // The 257 appears once, because sent leaves out the failed attempt. The repeated commit(1)
    // sent it since the flag was still set, where a plain repeat would send nothing.
    EXPECT_EQ(sent(), (std::vector<uint32_t>{258, 257}));
    EXPECT_EQ(mStrategy.getLastAppliedValue(), 1u);
    EXPECT_EQ(mStrategy.getPendingFlag(), 0u);
}

TEST_F(GroundDACReference, ReachedThroughTheAttributesOwnSetter) {
    m304.setOwner(&mFacade);
    m304.setCommittalStrategy(&mStrategy);
    // The setter has to succeed and send 257 even while the facade refuses changes.
    mFacade.setChangesRefused(true);
    nQSTAT100::tStatus2 status;
    mFacade.setAttributeAsUser(m304, 1u, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(sent(), std::vector<uint32_t>{257});
}

// Without arm there is no facade to ask, so the commit is refused with -50004 and the operation's
// primitive ID has all bits set.
TEST(GroundDACReferenceUnarmed, RefusesWithoutATaskFacade) {
    tGroundDACReferenceCommittalStrategy strategy;
    nQEXP200::tAttribute<uint32_t> attribute(304);
    nQSTAT100::tStatus2 status;
    EXPECT_FALSE(strategy.commitAttribute(attribute, status));
    EXPECT_EQ(status.code, -50004);
    EXPECT_EQ(strategy.getControlOperation().primitiveID, 0xFFFFFFFFu);
}

}  // namespace
