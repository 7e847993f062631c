#include "qmior/cal/managers/tRefVoltageManager.h"

#include <gtest/gtest.h>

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
using M = tRefVoltageManager;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using tCall = R::tRuntimeCall;
using tSide = R::tRefVoltageController;

constexpr uint32_t kPCIZ820 = 0x5A10;

const nQOBJ100::tGUID& board() { return nQVELRU_TEST::eepromBoardGUID(); }

// Tells which set of expectations applies: with the older layout the board has an AI and an AO
// controller, without it neither.
bool hasPair(const nQVELRLP100::tDeviceModelRecord& model) {
    return model.calibration->olderCalibrationLayout != nullptr;
}

// What the board's controllers received: (side, code), and 354's {address, bank, value, last}.
std::vector<std::pair<tSide, uint32_t>> received() {
    std::vector<std::pair<tSide, uint32_t>> out;
    for (const auto& control : R::refVoltageControls(board()))
        out.emplace_back(control.controller, control.code);
    return out;
}

class RefVoltageOnEveryBoard
    : public nQVELRU_TEST::tStandInFixture,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {};

// Runs the same calls on each model of the table and expects either both controllers or none. The
// status is carried through all of them on purpose, so that a refused write also stops the steps
// behind it.
TEST_P(RefVoltageOnEveryBoard, DrivesTheControllersTheModelHasAndNoOthers) {
    const auto& model = *GetParam();
    const bool older = hasPair(model);
    nQVELRU_TEST::addEEPROMBoard(model.productId);
    tStatus2 status;
    M manager("", board(), &model, status);
    EXPECT_TRUE(R::runtimeCalls().empty());  // constructed closed
    manager.open(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(manager.isOpen());
    const auto adds = R::runtimeCalls(tCall::kAddPrimitive);
    // Without controllers open adds no primitive, yet it still succeeds and commits its runtime
    // once, as checked below.
    ASSERT_EQ(adds.size(), older ? 2u : 0u);
    for (const auto& add : adds) {
        EXPECT_EQ(add.supervisor, "nQVELR100::tRefVoltageControllerSupervisor");
        EXPECT_EQ(add.settings.className, "nQVELR100::tRefVoltageControllerSettings");
        EXPECT_EQ(add.environmentKind, 2u);
    }
    EXPECT_EQ(R::runtimeCalls(tCall::kCommit).size(), 1u);
    // The default parameters write address 9, bank 0 through the AO controller (mode 0).
    manager.writeCaldac(128, status);
    // Selects address 6, bank 3 and the AI controller for the next write; the value itself is
    // passed to writeCaldac.
    manager.setWriteParameters(6, status, M::kAIMode, 3);
    manager.writeCaldac(77, status);
    manager.disableLoading(status);
    manager.enableLoading(status);
    if (!older) {
        EXPECT_EQ(status.code, -50150);  // no controller to write through
        EXPECT_EQ(status.getLine(), M::kNoControllerLine);
        EXPECT_TRUE(R::runtimeCalls(tCall::kControl).empty());
    } else {
        EXPECT_EQ(status.code, 0);
        // Whatever concerns both controllers goes to AI first and then to AO: the start (1),
        // disabling (350) and enabling (352). The two writes (354) go to one controller each, as
        // the mode says.
        EXPECT_EQ(received(), (std::vector<std::pair<tSide, uint32_t>>{{tSide::kAI, 1},
                                                                       {tSide::kAO, 1},
                                                                       {tSide::kAO, 354},
                                                                       {tSide::kAI, 354},
                                                                       {tSide::kAI, 350},
                                                                       {tSide::kAO, 350},
                                                                       {tSide::kAI, 352},
                                                                       {tSide::kAO, 352}}));
        // Entries 0 and 1 are the two start controls, so the writes sit at 2 and 3. Address 6,
        // bank 3 and value 77 give the block {6, 3, 77, 0}.
        const auto writes = R::runtimeCalls(tCall::kControl);
        EXPECT_EQ(writes.at(2).input, words({9, 0, 128, 0}));
        EXPECT_EQ(writes.at(3).input, words({6, 3, 77, 0}));
        uint32_t code = 0;
        EXPECT_TRUE(R::caldacCode(board(), tSide::kAI, 6, 3, code));
        EXPECT_EQ(code, 77u);
    }
    R::clearRuntimeCalls();
    // A new status, because on boards without controllers the old one still holds -50150.
    tStatus2 closing;
    manager.close(closing);
    EXPECT_EQ(closing.code, 0);
    std::vector<uint32_t> stops;
    for (const auto& control : R::runtimeCalls(tCall::kControl)) stops.push_back(control.code);
    EXPECT_EQ(stops, older ? (std::vector<uint32_t>{4, 4}) : std::vector<uint32_t>{});
    EXPECT_EQ(R::runtimeCalls(tCall::kReleasePrimitiveID).size(), older ? 2u : 0u);
    EXPECT_EQ(R::liveRuntimes(), 0);
    // Closed: no controller is left, twice closing does nothing, the parameters stay.
    R::clearRuntimeCalls();
    manager.close(closing);
    // Without controllers, disabling is a successful no-op, while a write is an error: its value
    // would otherwise be lost unnoticed.
    manager.disableLoading(closing);
    EXPECT_EQ(closing.code, 0);
    manager.writeCaldac(1, closing);
    EXPECT_EQ(closing.code, -50150);
    EXPECT_TRUE(R::runtimeCalls().empty());
    // Closing forgets the controller's ID, so a released primitive cannot be addressed by mistake.
    EXPECT_EQ(manager.getAIControllerID(), M::kNoPrimitiveID);
    // (On the newer boards the refused write came before them: they were never set.)
    EXPECT_EQ(manager.getAddress(), older ? 6u : 9u);
    EXPECT_EQ(manager.getBank(), older ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, RefVoltageOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

class RefVoltage : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::addEEPROMBoard(kPCIZ820);
        int32_t code = 0;
        // Points into the model table; tests that need a different model copy the record and
        // change the copy.
        mModel = nQVELRLP100::findDeviceModelRecord(kPCIZ820, code);
    }
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
};

TEST_F(RefVoltage, WriteParametersStayOverAnErrorAndAcrossReopening) {
    tStatus2 status;
    M manager("", board(), mModel, status);
    tStatus2 held;
    held.code = -9;
    // An error already held makes the setter do nothing, so the defaults remain: address 9, mode
    // 0, bank 0.
    manager.setWriteParameters(1, held, 1, 5);
    EXPECT_EQ(manager.getAddress(), 9u);
    EXPECT_EQ(manager.getMode(), 0u);
    EXPECT_EQ(manager.getBank(), 0u);
    // Set before the first open, then carried through two opens into the block {7, 1, 200, 0}
    // below.
    manager.setWriteParameters(7, status, 2, 1);
    manager.open(status);
    manager.open(status);  // the first runtime is closed (stopped) first
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(R::runtimeCalls(tCall::kDestroyRuntime).size(), 1u);
    EXPECT_EQ(R::liveRuntimes(), 1);
    manager.writeCaldac(200, status);
    EXPECT_EQ(R::runtimeCalls(tCall::kControl).back().input, words({7, 1, 200, 0}));
}

TEST_F(RefVoltage, AModelWithOnlyTheAIControllerSendsOneLoadingControl) {
    // The layout, the calibration record and the model are copied level by level, each copy
    // pointing at the next, so the shared table stays unchanged. They are declared before the
    // manager and so outlive it.
    nQVELRLP100::tModelCalibrationLayout onlyAI = *mModel->calibration->olderCalibrationLayout;
    onlyAI.aoController = nullptr;
    nQVELRLP100::tModelCalibrationRecord calibration = *mModel->calibration;
    calibration.olderCalibrationLayout = &onlyAI;
    nQVELRLP100::tDeviceModelRecord model = *mModel;
    model.calibration = &calibration;
    tStatus2 status;
    M manager("", board(), &model, status);
    manager.open(status);
    R::clearRuntimeCalls();
    manager.disableLoading(status);
    EXPECT_EQ(R::primitiveControlCodes(), (std::vector<uint32_t>{350}));
    EXPECT_TRUE(R::caldacLoadingDisabled(board(), tSide::kAI));
    manager.writeCaldac(1, status);  // mode 0: the AO controller, which is not there
    EXPECT_EQ(status.code, -50150);
    // Still the single 350 from before: the refused write sent nothing.
    EXPECT_EQ(R::primitiveControlCodes(), (std::vector<uint32_t>{350}));
}

TEST_F(RefVoltage, ClosesByStateWithEveryStepMerged) {
    tStatus2 status;
    M manager("", board(), mModel, status);
    manager.open(status);
    // In state 2 the primitives are reserved but not committed, so close skips the uncommit and
    // begins with the unreserve that fails next.
    R::setRuntimeStates(2);
    R::failRuntimeCall(tCall::kUnreserve, 1, -88708);
    R::clearRuntimeCalls();
    manager.close(status);
    EXPECT_EQ(status.code, -88708);
    // Each later step still ran under its own status.
    EXPECT_EQ(R::runtimeCalls(tCall::kUncommit).size(), 0u);
    const auto releases = R::runtimeCalls(tCall::kReleasePrimitiveID);
    ASSERT_EQ(releases.size(), 2u);
    // The first release is entered with a clean status although the unreserve before it failed;
    // with the error carried along, the release might be skipped and the ID kept.
    EXPECT_EQ(releases[0].statusOnEntry, 0);
    EXPECT_EQ(R::liveRuntimes(), 0);
    EXPECT_FALSE(manager.isOpen());
}

TEST_F(RefVoltage, HoldsUpUnderAllocationFailure) {
    // The lambda is one complete life of the manager, and its returned code tells the sweep
    // whether that run failed. It builds everything afresh, so no run depends on an earlier one.
    nQVELRU_TEST::sweepAllocationFailures("tRefVoltageManager", [&] {
        tStatus2 status;
        M manager("", board(), mModel, status);
        manager.open(status);
        manager.writeCaldac(128, status);
        manager.close(status);
        return status.code;
    });
}

}  // namespace
}  // namespace nQVELR100
