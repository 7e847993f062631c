// Class-id words, casts and interface classes of the expert framework's interfaces.
#include "qexp/iAttributeTransaction.h"
#include "qexp/iChannelExpertMultiAttributeAccessor.h"
#include "qexp/iChannelExpertScaler.h"
#include "qexp/iChannelTaskFacade.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iDigitalPowerupStatesAccessor.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/iSupportedSyncStrategies.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/iTimingExpert.h"
#include "qobj/tClass.h"

// Gives the expert framework's interfaces their run-time class identity, one macro line per
// interface. The local macro only forwards to QOBJ_DEFINE_INTERFACE, so a change to how these
// interfaces are defined can be made here once. Each line pairs a C++ type with the text of its
// qualified name.
#define QEXP_DEFINE_INTERFACE(T, name) QOBJ_DEFINE_INTERFACE(T, name)

namespace nQEXP200 {

// The type is named without its namespace, so each line must stay inside the namespace that
// declares the interface. The compiler does not check the string against the type, so a rename has
// to change both.
QEXP_DEFINE_INTERFACE(iAttributeTransaction, "nQEXP200::iAttributeTransaction")
QEXP_DEFINE_INTERFACE(iChannelExpertMultiAttributeAccessor,
                      "nQEXP200::iChannelExpertMultiAttributeAccessor")
QEXP_DEFINE_INTERFACE(iChannelExpertScaler, "nQEXP200::iChannelExpertScaler")
QEXP_DEFINE_INTERFACE(iChannelTaskFacade, "nQEXP200::iChannelTaskFacade")
QEXP_DEFINE_INTERFACE(iControlProviderExpert, "nQEXP200::iControlProviderExpert")
QEXP_DEFINE_INTERFACE(iDeviceExpert, "nQEXP200::iDeviceExpert")
QEXP_DEFINE_INTERFACE(iDeviceExpertAccessor, "nQEXP200::iDeviceExpertAccessor")
QEXP_DEFINE_INTERFACE(iDigitalPowerupStatesAccessor, "nQEXP200::iDigitalPowerupStatesAccessor")
QEXP_DEFINE_INTERFACE(iSupportedSyncStrategies, "nQEXP200::iSupportedSyncStrategies")
QEXP_DEFINE_INTERFACE(iTimingExpert, "nQEXP200::iTimingExpert")

}  // namespace nQEXP200

namespace nQMEX200 {

// Macros ignore namespaces, so the same one serves here, but these names carry the nQMEX200
// prefix.
QEXP_DEFINE_INTERFACE(iInputProviderExpert, "nQMEX200::iInputProviderExpert")
QEXP_DEFINE_INTERFACE(iOutputProviderExpert, "nQMEX200::iOutputProviderExpert")
QEXP_DEFINE_INTERFACE(iTerminalProviderExpert, "nQMEX200::iTerminalProviderExpert")

}  // namespace nQMEX200
