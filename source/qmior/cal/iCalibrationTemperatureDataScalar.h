// Turns a raw average of the analog temperature sensor into volts.
#pragma once

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iCalibrationTemperatureDataScalar {
  public:
    virtual ~iCalibrationTemperatureDataScalar() = default;
    virtual double scale(double raw, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
