// One older board's calibration set-up as the older calibration manager builds it: the
// EEPROM storage, caldacs, calibration PWM and AO runtime over the stand-ins, the AI runtime
// (a journaling one answered from the board model, or the AI calibration runtime over the
// simulated AI chain sampling the board model), the library, the DAC calibrator and the board
// calibrator made by the model's class name.
#pragma once
#include <cstdint>
#include <memory>

#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"
#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/cal/managers/tRefVoltageManager.h"
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"
#include "qmior/tBrokeredPtr.h"
#include "qrtl/tDriverProxy.h"
#include "qvelrk/testing.h"
#include "support/calibrationTimeline.h"
#include "support/tJournalingAIRuntimeManager.h"
#include "support/tOlderBoardModel.h"

namespace nQVELRU_TEST {

class tOlderCalibrationSetUp {
  public:
    // The board is added on the test's machine with the model's product id.
    enum class tAI { kJournaling, kSimulatedChain };
    explicit tOlderCalibrationSetUp(const nQVELRLP100::tDeviceModelRecord& model,
                                    tAI kind = tAI::kJournaling);
    // Closes every runtime; what closing reports is dropped.
    ~tOlderCalibrationSetUp();

    // Creates the calibrator by the model's class name and opens its runtimes.
    void open(nQSTAT100::tStatus2& status);
    nQVELR100::tCalibrationRuntimeManagers managers();
    tTimeline timeline() const { return calibrationTimeline(device(), &ai, &ao); }
    static const nQOBJ100::tGUID& device();

    const nQVELRLP100::tDeviceModelRecord& model;
    tOlderBoardModel board;
    tJournalingAIRuntimeManager ai;
    nQSTAT100::tStatus2 setUpStatus;  // what building the managers reported
    nQRTL120::tDriverProxy handle;
    nQVELR100::tMIOEEPROMRuntimeManager storage;
    nQVELR100::tRefVoltageManager caldacs;
    nQVELR100::tCalPWMRuntimeManager pwm;
    nQVELR100::tAORefactorRuntimeManager aoRuntime;
    tRecordingAORuntimeManager ao;
    nQVELR100::tAORefactorSoftwareCalibrationLibrary library;
    nQVELR100::tRefactorDacCalibrator dacCalibrator;
    std::unique_ptr<nQVELR100::tAIRuntimeManager> chain;  // with tAI::kSimulatedChain
    nQVELX100::tBrokeredPtr<nQVELR100::tOstrelBoardCalibrator> calibrator;
};

}  // namespace nQVELRU_TEST
