// The calibrator of the PCI and PXI Z862, Z864, Z872 and Z874 boards (analog input only, four
// ranges): per range a computed coarse gain and a searched fine gain against duty-cycle sweeps
// of the calibration PWM, then two offset caldacs.
#pragma once
#include <cstdint>

#include "qmior/cal/zora/tReferenceAnchoredBoardCalibrator.h"

namespace nQVELR100 {

class tAORefactorCalPWMGainReader;

class tZ864_Z874BoardCalibrator : public tReferenceAnchoredBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tZ864_Z874BoardCalibrator";
    static constexpr const char* kSourceFile = "qmior/cal/zora/tZ864_Z874BoardCalibrator";
    static constexpr uint32_t kUnknownRangeLine = 88;

    static constexpr uint32_t kSampleClockDivisor = 83;
    static constexpr uint32_t kSamplesPerChannel = 38560;
    static constexpr uint32_t kSettleMillisecondsPerPercent = 12;
    static constexpr uint32_t kSweepPoints = 9;
    static constexpr uint32_t kSweepSettleMilliseconds = 300;

    tZ864_Z874BoardCalibrator();

    void openRuntimes(const tCalibrationRuntimeManagers& managers,
                      tRefactorDacCalibrator* dacCalibrator,
                      tAORefactorSoftwareCalibrationLibrary* library,
                      const nQVELRLP100::tDeviceModelRecord* model,
                      nQSTAT100::tStatus2& status) override;
    // The model's ranges in their order; one of another size is -50150 and ends the walk.
    void calibrateAI(double reference, nQSTAT100::tStatus2& status) override;

    uint32_t getADCBits() const { return mADCBits; }

  protected:
    void _prepareAdjustment(nQSTAT100::tStatus2& status) override;

  private:
    // Coarse gain, fine gain and both offsets of every channel on the range.
    void _trimRange(const tScaledRange* range, tAORefactorCalPWMGainReader& reader,
                    double nominalCodeSize, uint32_t* codes, nQSTAT100::tStatus2& status);

    uint32_t mADCBits = 16;
};

}  // namespace nQVELR100
