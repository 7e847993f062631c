// Registration of the analog input experts and the dummy AI calibration-data retriever.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/ai/tAISampleLevelTimingExpert.h"
#include "qmiox/ai/tAITimingExpert.h"
#include "qmiox/ai/tDummyAICalibrationDataRetriever.h"

namespace nQVELR100 {

// Enters five AI classes in the caller's object list, each under its own kClassName constant. The
// channel, device and sample-level timing experts and the dummy retriever go in through
// registerClass. tAITimingExpert alone goes through registerAbstractClass.
void registerAIExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tAIChannelExpert>(tAIChannelExpert::kClassName);
    list.registerClass<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
    list.registerClass<tAISampleLevelTimingExpert>(tAISampleLevelTimingExpert::kClassName);
    list.registerAbstractClass<tAITimingExpert>(tAITimingExpert::kClassName);
    list.registerClass<tDummyAICalibrationDataRetriever>(
        tDummyAICalibrationDataRetriever::kClassName);
}

}  // namespace nQVELR100
