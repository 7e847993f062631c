/*
 * Builds one board's calibration set-up in its constructor, passes it to a calibrator in open(),
 * and takes it down in reverse dependency order in the destructor. The constructor and open()
 * report into separate statuses, so a test has to look at setUpStatus as well. managers() decides
 * which AI runtime the calibrator gets.
 */
#include "support/tOlderCalibrationSetUp.h"

#include "qexp/testing.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "support/tEEPROMBoard.h"

namespace nQVELRU_TEST {

namespace {

const nQOBJ100::tGUID& addedBoard(uint32_t productID) { return addEEPROMBoard(productID); }

}  // namespace

const nQOBJ100::tGUID& tOlderCalibrationSetUp::device() { return eepromBoardGUID(); }

tOlderCalibrationSetUp::tOlderCalibrationSetUp(const nQVELRLP100::tDeviceModelRecord& m, tAI kind)
    : model(m),
      board(addedBoard(m.productId), m),
      ai(board),
      handle(device()),
      caldacs("", device(), &m, setUpStatus),
      pwm("", device(), &m, setUpStatus),
      aoRuntime("", device(), &m, setUpStatus),
      ao(&aoRuntime),
      dacCalibrator(&caldacs) {
    storage.attach(&handle, setUpStatus);
    storage.open(setUpStatus);
    // The signal model is installed before the chain is made, and it belongs to the board member,
    // which outlives the chain.
    if (kind == tAI::kSimulatedChain) {
        nQEXP200::testing::setAISignalModel(board.signalModel());
        chain = std::make_unique<nQVELR100::tAIRuntimeManager>(&handle, &m, setUpStatus);
        // As the calibration manager sets it: every older converter has at most 16 bits.
        chain->setDataWidth(2, setUpStatus);
    }
}

tOlderCalibrationSetUp::~tOlderCalibrationSetUp() {
    // The calibrator holds pointers to the managers, so it goes first; the chain goes before its
    // signal model is withdrawn.
    calibrator.reset();
    chain.reset();
    nQEXP200::testing::setAISignalModel(nullptr);
    // Each close gets a fresh status, so one failure cannot carry into the next.
    nQSTAT100::tStatus2 closing;
    aoRuntime.close(closing);
    nQSTAT100::tStatus2 closing2;
    pwm.close(closing2);
    nQSTAT100::tStatus2 closing3;
    caldacs.close(closing3);
    nQSTAT100::tStatus2 closing4;
    storage.close(closing4);
}

nQVELR100::tCalibrationRuntimeManagers tOlderCalibrationSetUp::managers() {
    nQVELR100::iAIRuntimeManager* analogInput = &ai;
    if (chain != nullptr) analogInput = chain.get();
    return {analogInput, &ao, &caldacs, &storage, &pwm};
}

void tOlderCalibrationSetUp::open(nQSTAT100::tStatus2& status) {
    calibrator = nQVELR100::tBaseMIOCalibrationManager::createBoardCalibrator<
        nQVELR100::tOstrelBoardCalibrator>(model.calibration->boardCalibrator, status);
    // After a failed creation, status keeps the reason and no runtime is opened.
    if (calibrator == nullptr) return;
    calibrator->openRuntimes(managers(), &dacCalibrator, &library, &model, status);
}

}  // namespace nQVELRU_TEST
