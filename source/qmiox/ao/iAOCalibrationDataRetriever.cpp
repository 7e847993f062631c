/*
 * Defines the class frame that the interface's header declares, with tObject as base.
 */
#include "qmiox/ao/iAOCalibrationDataRetriever.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(iAOCalibrationDataRetriever, nQOBJ100::tObject)

}  // namespace nQVELX100
