// The PXIe-Z866's calibrator: four analog inputs, their smaller ranges through the PWM path of
// the small ranges, and two analog outputs each read back on analog input 0.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelCalibratorParts.h"

namespace nQVELR100 {

class tDravikOstrelBoardCalibrator final : public tDravikOstrelCalibratorParts {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikOstrelBoardCalibrator";
    static constexpr double kLinearityFrequency = 4000.0;
    static constexpr uint32_t kSamplesPerStep = 10000;

    tDravikOstrelBoardCalibrator() = default;

    // The parameters and the 29-step sweep at 4000 Hz, 10000 samples a step.
    void calibrateLinearity(nQSTAT100::tStatus2& status);
    void runCalibration(nQSTAT100::tStatus2& status) override;

  private:
    void _sweepLinearity(nQSTAT100::tStatus2& status) override { calibrateLinearity(status); }
    uint32_t _referenceSamples() const override { return kSamplesPerStep; }
};

}  // namespace nQVELR100
