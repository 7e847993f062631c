// Turns a raw average of the analog temperature sensor into volts.
#pragma once

#include "qmior/tWatchedPtr.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// Those who use a scalar built by someone else watch it.
class iCalibrationTemperatureDataScalar : public nQVELX100::tWatchedTarget {
  public:
    virtual ~iCalibrationTemperatureDataScalar() = default;
    virtual double scale(double raw, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
