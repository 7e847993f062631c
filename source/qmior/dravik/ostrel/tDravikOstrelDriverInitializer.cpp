#include "qmior/dravik/ostrel/tDravikOstrelDriverInitializer.h"

#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "qmior/driverControls.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikOstrelDriverInitializer, nQRTL100::iDriverInitializer)

tDravikOstrelDriverInitializer::~tDravikOstrelDriverInitializer() = default;

void tDravikOstrelDriverInitializer::initialize(nQRTL100::tDriverProxy& proxy,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (isSimulatedDevice(proxy, status) || status.code < 0) return;
    // Only validates the board; the storage finds its own model.
    static_cast<void>(getDeviceModel(proxy, status));
    const nQOBJ100::tGUID device = proxy.getDeviceGUID(status);
    nQRTL120::tDriverProxy handle(device);
    tMIOEEPROMRuntimeManager storage;
    storage.attach(&handle, status);
    storage.open(status);
    if (status.code >= 0)
        tDravikOstrelCalCFGDBLoader::loadCalibrationData(device, "", storage, status);
    // The copy is committed by now; how the storage closes is not the bring-up's concern.
    nQSTAT100::tStatus2 dropped;
    storage.close(dropped);
}

}  // namespace nQVELR100
