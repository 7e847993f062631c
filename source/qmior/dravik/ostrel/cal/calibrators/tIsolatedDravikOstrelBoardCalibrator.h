// The PCI-Z890's calibrator: four isolated analog inputs, and four analog outputs calibrated
// at once, each read back on the analog input of its number.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelCalibratorParts.h"

namespace nQVELR100 {

class tIsolatedDravikOstrelBoardCalibrator final : public tDravikOstrelCalibratorParts {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tIsolatedDravikOstrelBoardCalibrator";
    static constexpr double kLinearityFrequency = 8500.0;  // samples per step: its period
    static constexpr uint32_t kReferenceSamples = 3571;

    tIsolatedDravikOstrelBoardCalibrator() = default;

    void runCalibration(nQSTAT100::tStatus2& status) override;

  private:
    // At 8500 Hz, each step as many samples as the PWM period has ticks.
    void _sweepLinearity(nQSTAT100::tStatus2& status) override;
    uint32_t _referenceSamples() const override { return kReferenceSamples; }
};

}  // namespace nQVELR100
