// The frequency-output and line-filter experts of the newer boards, registered by name.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTDeviceExpert.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTTimingExpert.h"
#include "qmiox/dravik/tDravikLineFilterExpert.h"

namespace nQVELR100 {

void registerDravikExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
    list.registerClass<tDravikFREQOUTTimingExpert>(tDravikFREQOUTTimingExpert::kClassName);
    list.registerClass<tDravikLineFilterExpert>(tDravikLineFilterExpert::kClassName);
}

}  // namespace nQVELR100
