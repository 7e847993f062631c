// Registration of the analog output experts and the dummy AO calibration-data retriever.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/ao/tAODeviceExpert.h"
#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"

namespace nQVELR100 {

// Registers concrete classes only, under the kClassName constants they declare. Both device
// experts are entered, although tAODeviceExpert does not depend on the second entry: it constructs
// its tAORefactorDeviceExpert directly with make_unique and not through a registered name.
void registerAOExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tAODeviceExpert>(tAODeviceExpert::kClassName);
    list.registerClass<tDummyAOCalibrationDataRetriever>(
        tDummyAOCalibrationDataRetriever::kClassName);
    list.registerClass<tAORefactorChannelExpert>(tAORefactorChannelExpert::kClassName);
    list.registerClass<tAORefactorDeviceExpert>(tAORefactorDeviceExpert::kClassName);
    list.registerClass<tAORefactorTimingExpert>(tAORefactorTimingExpert::kClassName);
}

}  // namespace nQVELR100
