/*
 * Answers a fixed network version and product name, and holds the shared objects that the device
 * services hand out. buildDeviceServiceStatics fills the global pointers and its unload step
 * clears them, so the getters give the shared objects only between the two. A separate step
 * registers the service classes by name.
 */
#include "qmior/tNetworkVersion.h"

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/dravik/ostrel/tDravikOstrelDriverClient.h"
#include "qmior/dravik/ostrel/tDravikOstrelDriverInitializer.h"
#include "qmior/zora/ostrel/tDriverClient.h"
#include "qmior/zora/ostrel/tDriverInitializer.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tNetworkVersion, nQRPCServer100::iNetworkVersion)

tNetworkVersion::~tNetworkVersion() = default;

void tNetworkVersion::getCurrentVersion(uint32_t& version, int32_t& status) {
    if (status < 0) return;
    version = kVersion;
}

// The network interface answers the current version here, not the library's exported oldest
// compatible version.
void tNetworkVersion::getOldestCompatibleVersion(uint32_t& version, int32_t& status) {
    if (status < 0) return;
    version = kVersion;
}

void tNetworkVersion::getProductName(std::string& name, int32_t& status) {
    if (status < 0) return;
    // Assigning the name may allocate; the exception is turned into a status so that it does not
    // leave the interface.
    try {
        name = kProductName;
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

namespace {
tNetworkVersion* gNetworkVersions[2] = {nullptr, nullptr};
const std::string* gEmptyNarrowText = nullptr;
}  // namespace

tNetworkVersion* getStaticNetworkVersion(tDriverGeneration generation) {
    // Slot 0 belongs to kZORA; any other value gets slot 1.
    return gNetworkVersions[generation == tDriverGeneration::kZORA ? 0 : 1];
}

// A reference cannot be null, so before the build and after the unload a local empty string stands
// in.
const std::string& getStaticEmptyNarrowText() {
    static const std::string kFallback;
    return gEmptyNarrowText != nullptr ? *gEmptyNarrowText : kFallback;
}

void buildDeviceServiceStatics(tStaticObjectList& list) {
    gNetworkVersions[0] = list.add<tNetworkVersion>();
    gNetworkVersions[1] = list.add<tNetworkVersion>();
    gEmptyNarrowText = list.add<std::string>();
    // Clearing the pointers makes later calls see null, or the fallback text, instead of objects
    // from the unloaded list.
    list.atUnload([] {
        gNetworkVersions[0] = gNetworkVersions[1] = nullptr;
        gEmptyNarrowText = nullptr;
    });
}

void registerDeviceServiceClasses(tStaticObjectList& list) {
    list.registerClass<tDravikOstrelDriverClient>(tDravikOstrelDriverClient::kClassName);
    list.registerClass<tDravikOstrelDriverInitializer>(tDravikOstrelDriverInitializer::kClassName);
    list.registerClass<tDriverClient>(tDriverClient::kClassName);
    list.registerClass<tDriverInitializer>(tDriverInitializer::kClassName);
    list.registerClass<tNetworkVersion>("nQVELR100::tNetworkVersion");
}

}  // namespace nQVELR100
