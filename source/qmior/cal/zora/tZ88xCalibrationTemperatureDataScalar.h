// The older boards' temperature data scalar: a raw sensor average read through the board's
// AI converter turned into volts by the converter's resolution.
#pragma once

#include "qmior/cal/iCalibrationTemperatureDataScalar.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tZ88xCalibrationTemperatureDataScalar : public iCalibrationTemperatureDataScalar {
  public:
    explicit tZ88xCalibrationTemperatureDataScalar(const nQVELRLP100::tDeviceModelRecord* model)
        : mModel(model) {}

    // 0.0 for a raw 0.0, else raw x 10 / 2^bits, the bits being the low 5 bits of the ADC
    // resolution (none without a converter record). The status is not looked at.
    double scale(double raw, nQSTAT100::tStatus2& status) override;

  private:
    const nQVELRLP100::tDeviceModelRecord* mModel;  // table data, never freed
};

}  // namespace nQVELR100
