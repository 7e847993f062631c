#include "qmior/tRemoteChildDeviceDisabler.h"

#include <new>

#include "qmior/status.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"

namespace nQVELR100 {

namespace {

using nQRTL110::iRuntime;
// States the runtime's own constants do not name: 3 goes back like a committed runtime, an
// unknown one like a reserved runtime.
constexpr uint32_t kStateThree = 3;
constexpr uint32_t kStateUnknown = 0xFFFFFFFF;
// updatePrimitive's links-modified argument.
constexpr uint32_t kLinksModified = 1;

}  // namespace

tRemoteChildDeviceDisabler::tRemoteChildDeviceDisabler(nQRTL120::iDriverHandle& handle,
                                                       nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mDevice = handle.getDeviceGUID(status);
    try {
        mHost = handle.getHostName(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostStorageLine);
    }
    mChangeList.reset(nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(status));
    mRuntime.reset(nQRTL110::tRuntimeFactory::createRuntime(mHost, status));
    if (mRuntime != nullptr && status.code >= 0) {
        const uint32_t id = mRuntime->allocatePrimitiveID(status);
        if (status.code >= 0) mPrimitiveID = id;
    }
}

tRemoteChildDeviceDisabler::~tRemoteChildDeviceDisabler() {
    if (mRuntime != nullptr) {
        nQSTAT100::tStatus2 dropped;
        undeploy(dropped);
        if (mPrimitiveID != kNoPrimitiveID) {
            nQSTAT100::tStatus2 droppedRelease;
            mRuntime->releasePrimitiveID(mPrimitiveID, droppedRelease);
        }
        mRuntime.reset();
    }
    mChangeList.reset();
}

void tRemoteChildDeviceDisabler::_setHost(nQRTL100::tEnvironmentID& environment,
                                          nQSTAT100::tStatus2& status) const {
    environment.setHostname(mHost, status);
}

void tRemoteChildDeviceDisabler::deploy(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mRuntime == nullptr || mChangeList == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoRuntimeLine);
        return;
    }
    mSettings.setRuntimePrimitiveID(mPrimitiveID, status);
    if (status.code < 0) return;
    mSettings.device = mDevice;
    nQRTL100::tEnvironmentID environment(nQRTL100::tEnvironmentID::kUserKind, 0, status);
    _setHost(environment, status);
    mChangeList->clear(status);
    if (status.code < 0) return;
    if (mDeployed != 0)
        mChangeList->updatePrimitive(mSettings, environment, kLinksModified, status);
    else
        mChangeList->addPrimitive(mSettings, kSupervisorClassName, environment, status);
    if (status.code < 0) return;
    mRuntime->applyChanges(*mChangeList, status);
    if (status.code < 0) return;
    mDeployed = 1;
    mRuntime->reserve(status);
    if (status.code < 0) return;
    mRuntime->commit(status);
}

void tRemoteChildDeviceDisabler::undeploy(nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 environmentStatus;
    nQRTL100::tEnvironmentID environment(nQRTL100::tEnvironmentID::kUserKind, 0, environmentStatus);
    _setHost(environment, environmentStatus);
    mergeStatus(status, environmentStatus);
    if (mRuntime == nullptr) return;

    uint32_t state = 0;
    separateStep(status, [&](auto& own) { state = mRuntime->getState(own); });
    const bool uncommit = state == kStateThree || state == iRuntime::kCommitted;
    const bool unreserve = uncommit || state == iRuntime::kReserved || state == kStateUnknown;
    if (uncommit) separateStep(status, [&](auto& own) { mRuntime->uncommit(own); });
    if (unreserve) separateStep(status, [&](auto& own) { mRuntime->unreserve(own); });

    if (mChangeList == nullptr || mDeployed == 0) return;
    // The removal goes only on the environment it was added in, and as one chain: a list
    // that could not be cleared is not applied.
    nQSTAT100::tStatus2 removal(environmentStatus);
    mChangeList->clear(removal);
    mChangeList->removePrimitive(mPrimitiveID, environment, removal);
    mRuntime->applyChanges(*mChangeList, removal);
    // Still in the runtime after a failed removal: the next deploy updates it.
    if (removal.code >= 0) mDeployed = 0;
    mergeStatus(status, removal);
}

void tRemoteChildDeviceDisabler::_runControl(uint32_t code, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    deploy(status);
    if (status.code >= 0)
        mRuntime->control(nQRTL100::tControlOperation{mPrimitiveID, code}, nullptr, nullptr,
                          status);
    undeploy(status);
}

void tRemoteChildDeviceDisabler::disableChildren(nQSTAT100::tStatus2& status) {
    _runControl(kDisableControl, status);
}

void tRemoteChildDeviceDisabler::enableChildren(nQSTAT100::tStatus2& status) {
    _runControl(kEnableControl, status);
}

}  // namespace nQVELR100
