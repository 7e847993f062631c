/*
 * Turns each disable or enable request into a deployment, one control and a withdrawal on a remote
 * primitive; the two requests differ only in the control code.
 */
#include "qmior/tRemoteChildDeviceDisabler.h"

namespace nQVELR100 {

tRemoteChildDeviceDisabler::tRemoteChildDeviceDisabler(nQRTL120::iDriverHandle& handle,
                                                       nQSTAT100::tStatus2& status) {
    mPrimitive.open(handle, status);
}

void tRemoteChildDeviceDisabler::deploy(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mSettings.device = mPrimitive.getDeviceGUID();
    mPrimitive.deploy(mSettings, kSupervisorClassName, status);
}

void tRemoteChildDeviceDisabler::_runControl(uint32_t code, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    deploy(status);
    mPrimitive.control(code, nullptr, nullptr, status);
    // Called even when the deployment or the control failed, since a deployment can stop after the
    // supervisor was already added.
    undeploy(status);
}

void tRemoteChildDeviceDisabler::disableChildren(nQSTAT100::tStatus2& status) {
    _runControl(kDisableControl, status);
}

void tRemoteChildDeviceDisabler::enableChildren(nQSTAT100::tStatus2& status) {
    _runControl(kEnableControl, status);
}

}  // namespace nQVELR100
