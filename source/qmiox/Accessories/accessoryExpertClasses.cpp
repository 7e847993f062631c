// Registration of the accessory experts and the accessories' physical channel mapper.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/Accessories/tAccessoriesChannelExpert.h"
#include "qmiox/Accessories/tAccessoriesDeviceExpert.h"
#include "qmiox/Accessories/tChildAccessoriesPhysicalChannelMapper.h"
#include "qmiox/Accessories/tConnectionExpert.h"

namespace nQVELR100 {

void registerAccessoryExpertClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tAccessoriesChannelExpert>(tAccessoriesChannelExpert::kClassName);
    list.registerClass<tAccessoriesDeviceExpert>(tAccessoriesDeviceExpert::kClassName);
    list.registerClass<tChildAccessoriesPhysicalChannelMapper>(
        tChildAccessoriesPhysicalChannelMapper::kClassName);
    list.registerClass<tConnectionExpert>(tConnectionExpert::kClassName);
}

}  // namespace nQVELR100
