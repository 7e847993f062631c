/*
 * Defines just the interface's class frame, with nQOBJ100::tObject named as its base.
 */
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(iAnalogTriggerCalibrationDataRetriever, nQOBJ100::tObject)

}  // namespace nQVELX100
