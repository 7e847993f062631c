// The registered classes of calibration and EEPROM.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/tBaseMIOCalibrationManager.h"

namespace nQVELR100 {

void registerCalibrationClasses(tStaticObjectList& list) {
    list.registerClass<tMIOEEPROMRuntimeManager>(tMIOEEPROMRuntimeManager::kClassName);
    list.registerClass<tSimulatedCalibrationManager>(tSimulatedCalibrationManager::kClassName);
    list.registerAbstractClass<tBaseMIOCalibrationManager>(tBaseMIOCalibrationManager::kClassName);
}

}  // namespace nQVELR100
