// The registered classes of calibration and EEPROM.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"

namespace nQVELR100 {

void registerCalibrationClasses(tStaticObjectList& list) {
    list.registerClass<tMIOEEPROMRuntimeManager>(tMIOEEPROMRuntimeManager::kClassName);
}

}  // namespace nQVELR100
