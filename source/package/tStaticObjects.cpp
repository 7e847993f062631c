#include "package/tStaticObjects.h"

#include <algorithm>

#include "package/staticObjectSteps.h"

namespace nQVELR100 {

void tStaticObjectList::atUnload(std::function<void()> destroy) {
    try {
        mObjects.push_back(std::make_unique<tAction>(std::move(destroy)));
    } catch (const std::bad_alloc&) {
        // Could not be kept: run it now rather than never.
        if (destroy) destroy();
        _fail(kErrAllocationFailed);
    }
}

void tStaticObjectList::_register(const char* name, nQOBJ100::tCreator creator,
                                  nQOBJ100::tDestroyer destroyer, const void* classIDWord) {
    auto* registration = add<nQOBJ100::tClassImplementation>(name, creator, destroyer, classIDWord);
    if (registration == nullptr) return;
    _fail(registration->getRegistrationStatus());
    try {
        mRegisteredNames.push_back(name);
    } catch (const std::bad_alloc&) {
        _fail(kErrAllocationFailed);
    }
}

void tStaticObjectList::destroyAll() {
    mRegisteredNames.clear();
    while (!mObjects.empty()) mObjects.pop_back();
}

namespace {

void buildAll(tStaticObjectList& list) {
    // 1. The lock of the configuration-store client.
    buildCfgdbClientLock(list);
    // 2. Accessory range initializers and the continuous range flyweights.
    registerAccessoryRangeInitializerClasses(list);
    completeUnboundedRangeFlyweights(list);
    // 3. Calibration and EEPROM, the statics of the device services, the device services.
    registerCalibrationClasses(list);
    buildDeviceServiceStatics(list);
    registerAttributeReflectorClass(list);
    registerDeviceServiceClasses(list);
    registerPDXDeviceCapabilitiesClass(list);
    registerChildDeviceDisablerClasses(list);
    registerRemotingCalibrationClasses(list);
    // 4. The expert layers, the attribute-hash singletons and the terminal names.
    registerAccessoryExpertClasses(list);
    registerAIExpertClasses(list);
    registerAOExpertClasses(list);
    buildAttributeHashes(list);
    registerChannelExpertBaseClasses(list);
    buildTerminalNames(list);
    registerRouteClasses(list);
    registerDravikExpertClasses(list);
    registerPhysicalChannelSupplierClasses(list);
    registerCalibrationDataRetrieverClasses(list);
    registerTimingClasses(list);
    registerAnalogTriggerClasses(list);
    registerStaticDIOExpertClasses(list);
    registerCDIOExpertClasses(list);
    // 5. The route topographies: each one's sync object and shared state, then its class.
    registerRouteTopographies(list);
    // 6. The runtime settings classes but the analog trigger settings.
    registerAISettingsClasses(list);
    registerAOSettingsClasses(list);
    registerCalibrationHardwareSettingsClasses(list);
    registerDigitalSettingsClasses(list);
    // 7. The primitive-type names.
    buildPrimitiveTypeNames(list);
    // 8. The analog trigger settings.
    registerAnalogTriggerSettingsClass(list);
    // 9. The registry driver-parameters provider and the driver-parameters cache.
    buildDriverParametersCache(list);
}

// Built when the library is loaded and destroyed when it is unloaded; nothing else of the
// library is built by static initialisation.
struct tLibraryStatics {
    tLibraryStatics() { buildAll(list); }
    tStaticObjectList list;
};

tLibraryStatics gStatics;

}  // namespace

tStaticObjectList& staticObjects() { return gStatics.list; }

}  // namespace nQVELR100
