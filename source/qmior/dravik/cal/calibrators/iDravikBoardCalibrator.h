// What the newer boards' calibration manager asks of a board calibrator.
#pragma once
#include "package/tClassFrame.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iDravikBoardCalibrator : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::iDravikBoardCalibrator";

    // Against the reference value stored in the EEPROM.
    virtual void selfCalibrate(nQSTAT100::tStatus2& status) = 0;
    // Against an external reference in volts on analog input channel 0.
    virtual void adjustToReference(double reference, nQSTAT100::tStatus2& status) = 0;
    // Degrees Celsius.
    virtual float measureTemperature(nQSTAT100::tStatus2& status) = 0;
    // Volts of the on-board reference of the last calibration.
    virtual float getReferenceValue() = 0;
};

}  // namespace nQVELR100
