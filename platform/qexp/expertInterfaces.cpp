// Class-id words, casts and interface classes of the expert framework's interfaces.
#include "qexp/iChannelExpertScaler.h"
#include "qexp/iChannelTaskFacade.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/iSupportedSyncStrategies.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/iTimingExpert.h"

// An interface is known to the broker by its class-id word only: it is never created by name.
#define QEXP_DEFINE_INTERFACE(T, name)                                              \
    ::nQOBJ100::tClassIDWord T::kClassIDWord = &T::kClassIDWord;                    \
    void* T::___CPPKRLDynamicCast(const void* classID) {                            \
        return ::nQOBJ100::castThroughBases<T, ::nQOBJ100::tObject>(this, classID); \
    }                                                                               \
    const ::nQOBJ100::tClass& T::getInterfaceClass() {                              \
        static ::nQOBJ100::tClassImplementation implementation(                     \
            name, nullptr, nullptr, &kClassIDWord,                                  \
            ::nQOBJ100::tClassImplementation::kByClassIDOnly);                      \
        return *implementation.getClass();                                          \
    }

namespace nQEXP200 {

QEXP_DEFINE_INTERFACE(iChannelExpertScaler, "nQEXP200::iChannelExpertScaler")
QEXP_DEFINE_INTERFACE(iChannelTaskFacade, "nQEXP200::iChannelTaskFacade")
QEXP_DEFINE_INTERFACE(iControlProviderExpert, "nQEXP200::iControlProviderExpert")
QEXP_DEFINE_INTERFACE(iDeviceExpert, "nQEXP200::iDeviceExpert")
QEXP_DEFINE_INTERFACE(iDeviceExpertAccessor, "nQEXP200::iDeviceExpertAccessor")
QEXP_DEFINE_INTERFACE(iSupportedSyncStrategies, "nQEXP200::iSupportedSyncStrategies")
QEXP_DEFINE_INTERFACE(iTimingExpert, "nQEXP200::iTimingExpert")

}  // namespace nQEXP200

namespace nQMEX200 {

QEXP_DEFINE_INTERFACE(iInputProviderExpert, "nQMEX200::iInputProviderExpert")
QEXP_DEFINE_INTERFACE(iOutputProviderExpert, "nQMEX200::iOutputProviderExpert")
QEXP_DEFINE_INTERFACE(iTerminalProviderExpert, "nQMEX200::iTerminalProviderExpert")

}  // namespace nQMEX200
