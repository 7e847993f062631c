/*
 * Turns incoming controls into calls on a local child-device disabler. Applied settings yield a
 * driver proxy, reserve builds the disabler on that proxy, and control uses the disabler, so these
 * steps have to come in that order. Unreserve drops the disabler but keeps the proxy, so a later
 * reserve works without new settings.
 */
#include "qmior/tRemoteChildDeviceDisablerSupervisor.h"

#include <new>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/status.h"
#include "qmior/tRemoteChildDeviceDisabler.h"
#include "qmior/tRemoteChildDeviceDisablerSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tRemoteChildDeviceDisablerSupervisor, nQRTL100::iPrimitiveSupervisor)

tRemoteChildDeviceDisablerSupervisor::tRemoteChildDeviceDisablerSupervisor() = default;

tRemoteChildDeviceDisablerSupervisor::~tRemoteChildDeviceDisablerSupervisor() = default;

void tRemoteChildDeviceDisablerSupervisor::initialize(nQRTL100::iPrimitiveSettings* settings,
                                                      nQRTL100::tInitializationContext*,
                                                      nQSTAT100::tStatus2& status) {
    applySettings(settings, status);
}

void tRemoteChildDeviceDisablerSupervisor::applySettings(nQRTL100::iPrimitiveSettings* settings,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    auto* own = nQOBJ100::checkedCast<tRemoteChildDeviceDisablerSettings>(settings);
    // Returning before the proxy is reset means that settings of a wrong class leave the earlier
    // proxy as it was.
    if (own == nullptr) {
        setError(status, kErrWrongClass, kSourceFile, kWrongSettingsLine);
        return;
    }
    // The proxy of earlier settings goes first: a disabler is never built on a stale device.
    mDriverProxy.reset();
    try {
        mDriverProxy = std::make_unique<nQRTL120::tDriverProxy>(own->device);
    } catch (const std::bad_alloc&) {
        // The proxy stays null after this failure, so a later reserve with a good status ends in
        // its missing-proxy error.
        setError(status, kErrAllocationFailed, kSourceFile, kProxyStorageLine);
    }
}

void tRemoteChildDeviceDisablerSupervisor::prepare(void*, nQSTAT100::tStatus2&) {}

void tRemoteChildDeviceDisablerSupervisor::reserve(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The disabler of an earlier reserve goes whatever happens: it may name another device.
    mDisabler.reset();
    if (mDriverProxy == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoProxyLine);
        return;
    }
    try {
        auto disabler = std::make_unique<tChildDeviceDisabler>(*mDriverProxy, status);
        // The constructor reports failure through the status, so the new disabler is held in a
        // local until that is checked. A failed one is destroyed with the local, and control then
        // finds none.
        if (status.code >= 0) mDisabler = std::move(disabler);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kDisablerStorageLine);
    }
}

void tRemoteChildDeviceDisablerSupervisor::commit(nQSTAT100::tStatus2&) {}

void tRemoteChildDeviceDisablerSupervisor::uncommit(nQSTAT100::tStatus2&) {}

// Ignores the status, so it also cleans up after a failed step; a second call finds an empty
// pointer and does nothing.
void tRemoteChildDeviceDisablerSupervisor::unreserve(nQSTAT100::tStatus2&) { mDisabler.reset(); }

void tRemoteChildDeviceDisablerSupervisor::finalize(nQSTAT100::tStatus2&) {}

void tRemoteChildDeviceDisablerSupervisor::control(uint32_t code, nQRTL100::iControlParameterBlock*,
                                                   nQRTL100::iControlParameterBlock*,
                                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mDisabler == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoDisablerLine);
        return;
    }
    // The codes are the sending class's own constants, so both ends share one definition: 430 sent
    // by disableChildren there arrives here as 430 and calls the local disableChildren.
    switch (code) {
        case tRemoteChildDeviceDisabler::kDisableControl:
            mDisabler->disableChildren(status);
            break;
        case tRemoteChildDeviceDisabler::kEnableControl:
            mDisabler->enableChildren(status);
            break;
        default:
            setError(status, kErrNotSupportedByProxy, kSourceFile, kUnknownControlLine);
            break;
    }
}

void tRemoteChildDeviceDisablerSupervisor::reservedOperation9(nQSTAT100::tStatus2&) {}

void tRemoteChildDeviceDisablerSupervisor::reservedOperation10(nQSTAT100::tStatus2&) {}

// Step 3 of the static objects.
void registerChildDeviceDisablerClasses(tStaticObjectList& list) {
    list.registerClass<tRemoteChildDeviceDisablerSettings>(
        tRemoteChildDeviceDisablerSettings::kClassName);
    // This name must stay the same text as tRemoteChildDeviceDisabler::kSupervisorClassName, which
    // the sending side passes when it deploys the supervisor.
    list.registerClass<tRemoteChildDeviceDisablerSupervisor>(
        tRemoteChildDeviceDisablerSupervisor::kClassName);
}

}  // namespace nQVELR100
