// The calibrator of the PCI-Z880 and PXI-Z880 boards (eight channels, 16 bits, one range):
// one gain caldac searched against a duty-cycle sweep, one offset caldac.
#pragma once
#include <cstdint>

#include "qmior/cal/zora/tReferenceAnchoredBoardCalibrator.h"

namespace nQVELR100 {

class tZ880Calibrator : public tReferenceAnchoredBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tZ880Calibrator";
    static constexpr uint32_t kSampleClockDivisor = 80;
    static constexpr uint32_t kSamplesPerChannel = 32000;
    static constexpr uint32_t kResetBanks = 8;
    static constexpr uint32_t kSweepPoints = 5;
    static constexpr uint32_t kSweepSettleMilliseconds = 100;

    tZ880Calibrator();

    void openRuntimes(const tCalibrationRuntimeManagers& managers,
                      tRefactorDacCalibrator* dacCalibrator,
                      tAORefactorSoftwareCalibrationLibrary* library,
                      const nQVELRLP100::tDeviceModelRecord* model,
                      nQSTAT100::tStatus2& status) override;
    // The reference is not read: the library's, set by the operation that called, anchors the
    // gain.
    void calibrateAI(double reference, nQSTAT100::tStatus2& status) override;

  protected:
    void _prepareAdjustment(nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELR100
