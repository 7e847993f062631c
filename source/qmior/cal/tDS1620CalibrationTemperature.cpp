/*
 * Defines the class frame of the DS1620 thermometer; its conversion is inline.
 */
#include "qmior/cal/tDS1620CalibrationTemperature.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDS1620CalibrationTemperature, nQCAL100::iCalibrationTemperature)

}  // namespace nQVELR100
