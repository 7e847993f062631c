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

    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    void adjustToReference(double reference, nQSTAT100::tStatus2& status) override;

    // The gain and offset of every range and output, from the reference value.
    void runCalibration(nQSTAT100::tStatus2& status);

  private:
    // The parameters and the linearity sweep; the library, or null on an error.
    tDravikSWCalibrationLib* _calibrateLinearity(nQSTAT100::tStatus2& status);
};

}  // namespace nQVELR100
