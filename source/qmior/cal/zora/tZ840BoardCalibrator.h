// The calibrator of the PCI-Z840 and PXI-Z840 boards (12-bit analog input): gains trimmed on
// a sweep of the calibration source, one gain and one offset caldac per channel, two further
// front-end offsets.
#pragma once
#include <cstdint>

#include "qmior/cal/zora/tZ84xBoardCalibrator.h"

namespace nQVELR100 {

class tZ840BoardCalibrator : public tZ84xBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tZ840BoardCalibrator";
    static constexpr uint32_t kADCBits = 12;
    static constexpr int32_t kAOCode = 1995;
    static constexpr uint32_t kFrontEndMode1OffsetID = 34;
    static constexpr uint32_t kFrontEndMode2OffsetID = 35;
    // Per range index, the sweep of the gain reader.
    static constexpr uint32_t kSweepSteps[kRangeCount] = {5, 5, 10, 10, 4, 2, 2, 1};
    static constexpr uint32_t kSweepPoints[kRangeCount] = {41, 41, 21, 21, 19, 20, 10, 8};
    static constexpr uint32_t kExternalSweepPoints = 21;
    static constexpr uint32_t kExternalSweepStep = 10;

    tZ840BoardCalibrator();

    void calibrateAI(double reference, nQSTAT100::tStatus2& status) override;

  protected:
    double _measureExternalReference(double externalVolts, nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELR100
