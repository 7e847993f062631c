// The frequency-output experts of the newer boards, registered by name.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTDeviceExpert.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTTimingExpert.h"

namespace nQVELR100 {

void registerFREQOUTExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
    list.registerClass<tDravikFREQOUTTimingExpert>(tDravikFREQOUTTimingExpert::kClassName);
}

}  // namespace nQVELR100
