/*
 * Drives the manager against a runtime that records its calls and can be told to fail or to report
 * a chosen state. Constructing the manager opens it, setValue() sends values, and close() sends a
 * 0, asks for the state, undoes what that state calls for and destroys the runtime and its change
 * list. The tests compare the recorded calls in order, so the sequence itself is the contract. The
 * call log is cleared between phases to look at one step alone.
 */
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using M = tCalPWMRuntimeManager;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using tCall = R::tRuntimeCall;
using tCalls = std::vector<tCall>;

constexpr uint32_t kPXIeZ866 = 0x5C60;

// Reduces the log to the kinds of call in the order made, so one comparison catches a missing,
// extra or misplaced call.
tCalls callKinds() {
    tCalls kinds;
    for (const auto& record : R::runtimeCalls()) kinds.push_back(record.call);
    return kinds;
}

const nQOBJ100::tGUID& board() { return nQVELRU_TEST::eepromBoardGUID(); }

class CalPWMOnEveryBoard
    : public nQVELRU_TEST::tStandInFixture,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {};

TEST_P(CalPWMOnEveryBoard, OpensItsPartSetsValuesAndSwitchesOffBeforeClosing) {
    const auto& model = *GetParam();
    nQVELRU_TEST::addEEPROMBoard(model.productId);
    tStatus2 status;
    // The constructor does the opening, so its status already tells whether the runtime was built
    // and committed.
    M pwm("", board(), &model, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(pwm.isOpen());
    EXPECT_EQ(callKinds(),
              (tCalls{tCall::kCreateRuntime, tCall::kCreateChangeList, tCall::kAllocatePrimitiveID,
                      tCall::kAddPrimitive, tCall::kApplyChanges, tCall::kClear, tCall::kReserve,
                      tCall::kCommit}));
    const auto add = R::runtimeCalls(tCall::kAddPrimitive).at(0);
    EXPECT_EQ(add.supervisor, "nQVELR100::tCalPWMSupervisor");
    EXPECT_EQ(add.settings.className, "nQVELR100::tCalPWMSettings");
    EXPECT_EQ(add.settings.primitiveID, pwm.getPrimitiveID());
    EXPECT_EQ(add.environmentKind, 2u);
    EXPECT_EQ(add.environmentNumber, 0u);
    pwm.setValue(45, status);
    pwm.setValue(100, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(R::calPWMValues(board()), (std::vector<uint32_t>{45, 100}));
    // Clears the call log only: the values sent to the board are kept apart, which is why 45 and
    // 100 still show up after the close.
    R::clearRuntimeCalls();
    pwm.close(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(R::calPWMValues(board()), (std::vector<uint32_t>{45, 100, 0}));
    // The teardown mirrors the opening: uncommit before unreserve, then the primitive ID, and the
    // runtime before its change list.
    EXPECT_EQ(callKinds(), (tCalls{tCall::kControl, tCall::kGetState, tCall::kUncommit,
                                   tCall::kUnreserve, tCall::kReleasePrimitiveID,
                                   tCall::kDestroyRuntime, tCall::kDestroyChangeList}));
    EXPECT_EQ(R::runtimeCalls(tCall::kControl).at(0).input, words({0}));
    EXPECT_FALSE(pwm.isOpen());
    // Twice: nothing the second time; a value without a runtime is refused unsent.
    R::clearRuntimeCalls();
    pwm.close(status);
    EXPECT_TRUE(R::runtimeCalls().empty());
    pwm.setValue(5, status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), M::kNoRuntimeLine);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

// Runs the test once for each record of the model table, so a board added there is covered without
// a change here.
INSTANTIATE_TEST_SUITE_P(AllBoards, CalPWMOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

class CalPWM : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The base fixture is set up before the board is added, and the board's product ID is the one
    // the model is looked up by.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::addEEPROMBoard(kPXIeZ866);
        int32_t code = 0;
        mModel = nQVELRLP100::findDeviceModelRecord(kPXIeZ866, code);
    }
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
};

TEST_F(CalPWM, ClosesByTheRuntimesState) {
    // The reported state selects the undo steps. State 4 needs the full way back, 2 skips the
    // uncommit, and 1 has only the ID to release. State 3 releases nothing, not even the ID, while
    // 0xFFFFFFFF is handled like 2.
    const struct {
        uint32_t state;
        tCalls steps;
    } kCases[] = {
        {1, {tCall::kReleasePrimitiveID}},
        {2, {tCall::kUnreserve, tCall::kReleasePrimitiveID}},
        {3, {}},
        {0xFFFFFFFF, {tCall::kUnreserve, tCall::kReleasePrimitiveID}},
        {4, {tCall::kUncommit, tCall::kUnreserve, tCall::kReleasePrimitiveID}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.state);
        tStatus2 status;
        M pwm("", nQVELRU_TEST::eepromBoardGUID(), mModel, status);
        // Set after the opening, so that only close() sees the forced state.
        R::setRuntimeStates(c.state);
        R::clearRuntimeCalls();
        pwm.close(status);
        EXPECT_EQ(status.code, 0);
        // Switching off and asking for the state come first and the two destroy calls last,
        // whatever the state; only the middle varies.
        tCalls expected{tCall::kControl, tCall::kGetState};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        expected.insert(expected.end(), {tCall::kDestroyRuntime, tCall::kDestroyChangeList});
        EXPECT_EQ(callKinds(), expected);
    }
}

TEST_F(CalPWM, RaisesTheFailuresOfItsClosingAnewAtItsOwnLines) {
    // The last column tells whether the primitive ID is released before the failure. A failed
    // uncommit or unreserve comes earlier, so the release is entered with -88708; a failed destroy
    // comes later, so it is entered with 0.
    const struct {
        tCall failing;
        uint32_t line;
        bool released;
    } kCases[] = {
        {tCall::kUncommit, M::kUncommitLine, false},
        {tCall::kUnreserve, M::kUnreserveLine, false},
        {tCall::kDestroyRuntime, M::kDestroyRuntimeLine, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(R::runtimeCallName(c.failing));
        tStatus2 status;
        M pwm("", nQVELRU_TEST::eepromBoardGUID(), mModel, status);
        R::failRuntimeCall(c.failing, 1, -88708);
        R::clearRuntimeCalls();
        pwm.close(status);
        EXPECT_EQ(status.code, -88708);
        EXPECT_STREQ(status.getComponent(), "qvelru");
        // The code of the runtime is kept, but component, file and line are the manager's own,
        // which shows which closing step failed.
        EXPECT_STREQ(status.getSourceFile(), M::kSourceFile);
        EXPECT_EQ(status.getLine(), c.line);
        // The releases run under the caller's status; the runtime ends whatever happened.
        const auto releases = R::runtimeCalls(tCall::kReleasePrimitiveID);
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].statusOnEntry, c.released ? 0 : -88708);
        EXPECT_EQ(R::liveRuntimes(), 0);
        EXPECT_EQ(R::liveChangeLists(), 0);
    }
}

TEST_F(CalPWM, AFailedOpenIsNotSwitchedOffAndReopeningClosesFirst) {
    R::failRuntimeCall(tCall::kCommit, 1, -88708);
    tStatus2 failed;
    M pwm("", nQVELRU_TEST::eepromBoardGUID(), mModel, failed);
    EXPECT_EQ(failed.code, -88708);
    EXPECT_FALSE(pwm.isOpen());
    // A commit that fails leaves the runtime in place though the manager doesn't count as open, so
    // it still has to be destroyed later.
    EXPECT_TRUE(pwm.holdsRuntime());
    // A fresh status is needed, since the first one still carries the commit error.
    tStatus2 status;
    pwm.open(status);  // closes the runtime held first, without a 0
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(R::calPWMValues(nQVELRU_TEST::eepromBoardGUID()).empty());
    EXPECT_EQ(R::runtimeCalls(tCall::kDestroyRuntime).size(), 1u);
    EXPECT_EQ(R::liveRuntimes(), 1);
    // Open again: the open one is switched off before it goes.
    pwm.open(status);
    // This time the runtime was open, so exactly one 0 is sent, and the count of live runtimes
    // stays at 1 because the old one is gone.
    EXPECT_EQ(R::calPWMValues(nQVELRU_TEST::eepromBoardGUID()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(R::liveRuntimes(), 1);
}

// A null model is refused before the first runtime call, so there is nothing to undo.
TEST_F(CalPWM, WithoutAModelNothingOpens) {
    tStatus2 status;
    M pwm("", nQVELRU_TEST::eepromBoardGUID(), nullptr, status);
    EXPECT_EQ(status.code, -50004);
    EXPECT_EQ(status.getLine(), M::kNoModelLine);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(CalPWM, HoldsUpUnderAllocationFailure) {
    // Status and manager are created inside the lambda, so no run inherits anything from another.
    // The returned code tells the sweep how opening, setting and closing ended together.
    nQVELRU_TEST::sweepAllocationFailures("tCalPWMRuntimeManager", [&] {
        tStatus2 status;
        M pwm("", nQVELRU_TEST::eepromBoardGUID(), mModel, status);
        pwm.setValue(12, status);
        pwm.close(status);
        return status.code;
    });
}

}  // namespace
}  // namespace nQVELR100
