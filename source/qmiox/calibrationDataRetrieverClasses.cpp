// Registration of the calibration-data retriever interfaces and retrievers.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "qmiox/dravik/tDravikOstrelAICalibrationDataRetriever.h"
#include "qmiox/dravik/tDravikOstrelAOCalibrationDataRetriever.h"
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"
#include "qmiox/zora/tZ864_Z874AnalogTriggerCalibrationDataRetriever.h"

namespace nQVELR100 {

// Fills the caller's list in two steps: the three interfaces go in through registerAbstractClass,
// then the three retrievers through registerClass. Each entry is filed under the kClassName that
// its own class declares, so no name is spelled out here.
void registerCalibrationDataRetrieverClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerAbstractClass<iAICalibrationDataRetriever>(
        iAICalibrationDataRetriever::kClassName);
    list.registerAbstractClass<iAOCalibrationDataRetriever>(
        iAOCalibrationDataRetriever::kClassName);
    list.registerAbstractClass<iAnalogTriggerCalibrationDataRetriever>(
        iAnalogTriggerCalibrationDataRetriever::kClassName);
    // A further retriever needs its header included above and its own registerClass call here;
    // nothing in this function finds classes by itself.
    list.registerClass<tDravikOstrelAICalibrationDataRetriever>(
        tDravikOstrelAICalibrationDataRetriever::kClassName);
    list.registerClass<tDravikOstrelAOCalibrationDataRetriever>(
        tDravikOstrelAOCalibrationDataRetriever::kClassName);
    list.registerClass<tZ864_Z874AnalogTriggerCalibrationDataRetriever>(
        tZ864_Z874AnalogTriggerCalibrationDataRetriever::kClassName);
}

}  // namespace nQVELR100
