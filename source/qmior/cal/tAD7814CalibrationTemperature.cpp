/*
 * Defines the class frame of the AD7814 thermometer; its conversion is inline.
 */
#include "qmior/cal/tAD7814CalibrationTemperature.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAD7814CalibrationTemperature, nQCAL100::iCalibrationTemperature)

}  // namespace nQVELR100
