// Steps that a device expert's initialize takes over the device's store object and the task's
// runtime, the same for every kind of task.
#pragma once
#include <memory>

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iTaskFacade.h"
#include "qhwc/tQDCConfiguration.h"
#include "qmiox/factoryDeleters.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

// The model record of the device's product id (property 0x58C00010): the store's failures as
// getCfgdbU32Property reports them, -223747 for a product the table does not have. Null with
// an error in the status.
const nQVELRLP100::tDeviceModelRecord* findDeviceModel(const nCFGDB::IcfgdbObjectEZPtr& device,
                                                       nQSTAT100::tStatus2& status);

// The hardware configuration over the store object's storage; the storage reference is given
// back whatever happens. Null with an error in the status.
std::unique_ptr<nQHWC100::tQDCConfiguration> openHardwareConfiguration(nCFGDB::IcfgdbObject& device,
                                                                       const char* sourceFile,
                                                                       nQSTAT100::tStatus2& status);

// The task's runtime, through the facade's cast: -89000 where the facade has none. Null with an
// error in the status.
nQRTX220::iPrimitiveSettingsManager* findTaskRuntime(nQEXP200::iTaskFacade& facade,
                                                     nQSTAT100::tStatus2& status);

using tTerminalUtilitiesPtr =
    std::unique_ptr<nQRTX220::iTerminalUtilities, tFactoryTerminalUtilitiesDeleter>;

// The terminal utilities of the task's runtime, made from its host name (slot 4) and its
// remote flag (slot 3), handed on unchanged. Null with an error in the status.
tTerminalUtilitiesPtr createRuntimeTerminalUtilities(nQRTX220::iPrimitiveSettingsManager& runtime,
                                                     nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
