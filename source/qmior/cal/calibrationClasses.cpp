// The registered classes of calibration and EEPROM.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/cal/tAD7814CalibrationTemperature.h"
#include "qmior/cal/tDS1620CalibrationTemperature.h"
#include "qmior/cal/tLM50CalibrationTemperature.h"
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"
#include "qmior/cal/zora/tZ840BoardCalibrator.h"
#include "qmior/cal/zora/tZ850BoardCalibrator.h"
#include "qmior/dravik/cal/calibrators/tDravikBoardCalibrator.h"
#include "qmior/dravik/cal/managers/tDravikCalibrationManager.h"
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelBoardCalibrator.h"
#include "qmior/dravik/ostrel/cal/calibrators/tIsolatedDravikOstrelBoardCalibrator.h"
#include "qmior/tBaseMIOCalibrationManager.h"

namespace nQVELR100 {

// Enters the calibration and EEPROM classes into the static object list passed in, each under the
// kClassName constant of the class itself. Concrete classes go through registerClass, while the
// base types go through registerAbstractClass. The function keeps no state and checks no result,
// so the list alone holds the outcome.
void registerCalibrationClasses(tStaticObjectList& list) {
    // The class appears twice in such a line, as template argument and as the owner of the name.
    // Both must change together: a copied line with only one of them edited can still compile, and
    // would register one class under the name of another.
    list.registerClass<tMIOEEPROMRuntimeManager>(tMIOEEPROMRuntimeManager::kClassName);
    list.registerClass<tSimulatedCalibrationManager>(tSimulatedCalibrationManager::kClassName);
    list.registerClass<tAD7814CalibrationTemperature>(tAD7814CalibrationTemperature::kClassName);
    list.registerClass<tDS1620CalibrationTemperature>(tDS1620CalibrationTemperature::kClassName);
    list.registerClass<tLM50CalibrationTemperature>(tLM50CalibrationTemperature::kClassName);
    // A class with pure virtual functions cannot be instantiated, so a base that gains its last
    // implementation, or a class that loses one, may need the other call.
    list.registerAbstractClass<tBaseMIOCalibrationManager>(tBaseMIOCalibrationManager::kClassName);
    // The newer boards' calibrators and calibration manager.
    list.registerAbstractClass<iDravikBoardCalibrator>(iDravikBoardCalibrator::kClassName);
    list.registerClass<tDravikBoardCalibrator>(tDravikBoardCalibrator::kClassName);
    list.registerClass<tDravikCalibrationManager>(tDravikCalibrationManager::kClassName);
    list.registerClass<tIsolatedDravikOstrelBoardCalibrator>(
        tIsolatedDravikOstrelBoardCalibrator::kClassName);
    list.registerClass<tDravikOstrelBoardCalibrator>(tDravikOstrelBoardCalibrator::kClassName);
    // The older-generation board calibrators; the remaining lines go before the abstract base.
    list.registerClass<tZ840BoardCalibrator>(tZ840BoardCalibrator::kClassName);
    list.registerClass<tZ850BoardCalibrator>(tZ850BoardCalibrator::kClassName);
    list.registerAbstractClass<tOstrelBoardCalibrator>(tOstrelBoardCalibrator::kClassName);
}

}  // namespace nQVELR100
