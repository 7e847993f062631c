// What each subsystem adds to the library's static objects, in the order they are built.
#pragma once

namespace nQVELR100 {

class tStaticObjectList;

// Step 2: the accessory range initializers, and the upper bounds of the unbounded continuous
// range flyweights.
void completeUnboundedRangeFlyweights(tStaticObjectList& list);

// Step 3: subsystem 9, the statics of subsystem 8, then subsystem 8.
void buildDeviceServiceStatics(tStaticObjectList& list);
void registerDeviceServiceClasses(tStaticObjectList& list);

// Step 4: the attribute-hash singletons; the channel expert bases of subsystem 3.
void buildAttributeHashes(tStaticObjectList& list);
void registerChannelExpertBaseClasses(tStaticObjectList& list);

// Step 7: the primitive-type names.
void buildPrimitiveTypeNames(tStaticObjectList& list);

}  // namespace nQVELR100
