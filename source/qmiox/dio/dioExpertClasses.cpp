// Registration of the static digital experts.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"
#include "qmiox/dio/tNonTristatingDigChannelExpert.h"
#include "qmiox/dio/tNonTristatingDigDeviceExpert.h"

namespace nQVELR100 {

// Each class is entered under its own kClassName constant, so the registered name follows the
// class if that constant changes. Of the channel experts, only the non-tristating one is entered
// here.
void registerStaticDIOExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tMIODigDeviceExpert>(tMIODigDeviceExpert::kClassName);
    list.registerClass<tNonTristatingDigDeviceExpert>(tNonTristatingDigDeviceExpert::kClassName);
    list.registerClass<tNonTristatingDigChannelExpert>(tNonTristatingDigChannelExpert::kClassName);
}

}  // namespace nQVELR100
