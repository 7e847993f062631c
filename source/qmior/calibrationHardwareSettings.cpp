// Registration of the settings classes of the calibration hardware and the EEPROM.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/cal/tCalPWMSettings.h"
#include "qmior/cal/tTemperatureSensorSettings.h"
#include "qmior/eeprom/tEEPROMSettings.h"
#include "qmior/eeprom/tRefVoltageControllerSettings.h"

namespace nQVELR100 {

// Registers four settings classes in the caller's list, each under the kClassName the class itself
// declares, so that the registered name and the class cannot drift apart. It keeps no state of its
// own and reports no failure.
void registerCalibrationHardwareSettingsClasses(tStaticObjectList& list) {
    list.registerClass<tCalPWMSettings>(tCalPWMSettings::kClassName);
    list.registerClass<tTemperatureSensorSettings>(tTemperatureSensorSettings::kClassName);
    list.registerClass<tEEPROMSettings>(tEEPROMSettings::kClassName);
    list.registerClass<tRefVoltageControllerSettings>(tRefVoltageControllerSettings::kClassName);
}

}  // namespace nQVELR100
