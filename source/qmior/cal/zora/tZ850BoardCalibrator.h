// The calibrator of the PCI-Z850 and PXI-Z850 boards (16-bit analog input): gains trimmed on
// the difference of two calibration-source levels, two gain and two offset caldacs per
// channel, one further front-end offset.
#pragma once
#include <cstdint>

#include "qmior/cal/zora/tZ84xBoardCalibrator.h"

namespace nQVELR100 {

class tZ850BoardCalibrator : public tZ84xBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tZ850BoardCalibrator";
    static constexpr uint32_t kADCBits = 16;
    static constexpr int32_t kAOCode = 32112;
    static constexpr uint32_t kFrontEndMode1OffsetID = 34;
    static constexpr uint32_t kExternalSettle = 250;  // ms after each PWM change

    tZ850BoardCalibrator();

    void calibrateAI(double reference, nQSTAT100::tStatus2& status) override;

  protected:
    // Reads on the range the acquisition settings hold: the one the last calibration left.
    double _measureExternalReference(double externalVolts, nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELR100
