// What each part of the library adds to its static objects, in the order they are built.
#pragma once

namespace nQVELR100 {

class tStaticObjectList;

// Step 1: the lock of the configuration-store client.
void buildCfgdbClientLock(tStaticObjectList& list);

// Step 2: the accessory range initializers, and the upper bounds of the unbounded continuous
// range flyweights.
void registerAccessoryRangeInitializerClasses(tStaticObjectList& list);
void completeUnboundedRangeFlyweights(tStaticObjectList& list);

// Step 3: the calibration classes, the device services' statics, then the device services.
void registerCalibrationClasses(tStaticObjectList& list);
void buildDeviceServiceStatics(tStaticObjectList& list);
void registerDeviceServiceClasses(tStaticObjectList& list);
void registerAttributeReflectorClass(tStaticObjectList& list);
void registerPDXDeviceCapabilitiesClass(tStaticObjectList& list);
// The remote child-device disabler's settings and supervisor.
void registerChildDeviceDisablerClasses(tStaticObjectList& list);
// The remoting calibration manager, its settings and its supervisor.
void registerRemotingCalibrationClasses(tStaticObjectList& list);

// Step 4: the accessory experts and the physical channel mapper, first of the expert layers;
// then the analog input experts.
void registerAccessoryExpertClasses(tStaticObjectList& list);
void registerAIExpertClasses(tStaticObjectList& list);
// Step 4: the analog output experts, after the analog input ones.
void registerAOExpertClasses(tStaticObjectList& list);
// Step 4: the attribute-hash singletons; the channel expert bases.
void buildAttributeHashes(tStaticObjectList& list);
void registerChannelExpertBaseClasses(tStaticObjectList& list);
// Step 4 too: the timing expert base, its timebase sub-experts, the wait for the next sample clock.
void registerTimingClasses(tStaticObjectList& list);

// Step 4: the expert layers; among them the terminal names and the route classes.
void buildTerminalNames(tStaticObjectList& list);
void registerRouteClasses(tStaticObjectList& list);
// Step 4: the frequency-output and line-filter experts of the newer boards.
void registerDravikExpertClasses(tStaticObjectList& list);
void registerPhysicalChannelSupplierClasses(tStaticObjectList& list);

// Step 5: each route topography's shared state and lock, then its class.
void registerRouteTopographies(tStaticObjectList& list);

// Step 4: the static digital experts; the correlated digital channel expert.
void registerStaticDIOExpertClasses(tStaticObjectList& list);
void registerCDIOExpertClasses(tStaticObjectList& list);

// Step 4: the expert layers.
void registerCalibrationDataRetrieverClasses(tStaticObjectList& list);
// The analog trigger interfaces and chip sub-experts.
void registerAnalogTriggerClasses(tStaticObjectList& list);

// Step 6: the runtime settings classes but the analog trigger settings.
void registerAISettingsClasses(tStaticObjectList& list);
void registerAOSettingsClasses(tStaticObjectList& list);
void registerCalibrationHardwareSettingsClasses(tStaticObjectList& list);
void registerDigitalSettingsClasses(tStaticObjectList& list);

// Step 7: the primitive-type names.
void buildPrimitiveTypeNames(tStaticObjectList& list);

// Step 8: the analog trigger settings.
void registerAnalogTriggerSettingsClass(tStaticObjectList& list);

// Step 9: the registry driver-parameters provider, then the driver-parameters cache.
void buildDriverParametersCache(tStaticObjectList& list);

}  // namespace nQVELR100
