/*
 * Manages one primitive in a host's runtime, from allocating its id to giving it back. After open
 * has obtained the runtime, change list and id, deploy sends the settings through the list and
 * takes the runtime to committed, and withdraw takes it back and removes the primitive. mAdded
 * connects the two: it is set once the runtime has accepted the primitive and cleared only after a
 * successful removal.
 */
#include "qmior/tRemotePrimitive.h"

#include <new>

#include "qmior/status.h"
#include "qrtl/tControlOperation.h"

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

tRemotePrimitive::~tRemotePrimitive() {
    if (mRuntime != nullptr) {
        // A destructor has no caller to report to, so errors land in throwaway statuses, and a
        // failed withdrawal does not keep the id from being released while the runtime still
        // exists.
        nQSTAT100::tStatus2 dropped;
        withdraw(dropped);
        if (mPrimitiveID != kNoPrimitiveID) {
            nQSTAT100::tStatus2 droppedRelease;
            mRuntime->releasePrimitiveID(mPrimitiveID, droppedRelease);
        }
        mRuntime.reset();
    }
    mChangeList.reset();
}

void tRemotePrimitive::open(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mDevice = handle.getDeviceGUID(status);
    mChangeList.reset(nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(status));
    try {
        mHost = handle.getHostName(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, mSourceFile, kHostStorageLine);
    }
    mRuntime.reset(nQRTL110::tRuntimeFactory::createRuntime(mHost, status));
    if (mRuntime != nullptr && status.code >= 0) {
        const uint32_t id = mRuntime->allocatePrimitiveID(status);
        // Stored only on success, so the destructor never releases a number from a failed
        // allocation.
        if (status.code >= 0) mPrimitiveID = id;
    }
}

nQRTL100::tEnvironmentID tRemotePrimitive::_environment(nQSTAT100::tStatus2& status) const {
    nQRTL100::tEnvironmentID environment(nQRTL100::tEnvironmentID::kUserKind, 0, status);
    environment.setHostname(mHost, status);
    return environment;
}

void tRemotePrimitive::deploy(nQRTL100::iPrimitiveSettings& settings, const char* supervisor,
                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!holdsRuntime()) {
        setError(status, kErrNullPointer, mSourceFile, kNoRuntimeLine);
        return;
    }
    // The settings must carry the same id by which withdraw and control address the primitive
    // later.
    settings.setRuntimePrimitiveID(mPrimitiveID, status);
    if (status.code < 0) return;
    const nQRTL100::tEnvironmentID environment = _environment(status);
    // The list is reused between calls, so the previous change has to go before a new one is
    // written.
    mChangeList->clear(status);
    if (status.code < 0) return;
    if (mAdded != 0)
        mChangeList->updatePrimitive(settings, environment, kLinksModified, status);
    else
        mChangeList->addPrimitive(settings, supervisor, environment, status);
    if (status.code < 0) return;
    mRuntime->applyChanges(*mChangeList, status);
    if (status.code < 0) return;
    // Set before reserve and commit: if either fails, the primitive is already in the runtime and
    // withdraw still has to remove it.
    mAdded = 1;
    mRuntime->reserve(status);
    if (status.code < 0) return;
    mRuntime->commit(status);
}

void tRemotePrimitive::withdraw(nQSTAT100::tStatus2& status) {
    // A status of its own lets the environment be built even when the caller already holds an
    // error; it also seeds the removal below.
    nQSTAT100::tStatus2 environmentStatus;
    const nQRTL100::tEnvironmentID environment = _environment(environmentStatus);
    mergeStatus(status, environmentStatus);
    if (mRuntime == nullptr) return;

    uint32_t state = 0;
    separateStep(status, [&](auto& own) { state = mRuntime->getState(own); });
    const bool uncommit = state == kStateThree || state == iRuntime::kCommitted;
    // Every uncommit is followed by an unreserve: a committed runtime takes both steps, a reserved
    // one only the second, and a state not named here neither.
    const bool unreserve = uncommit || state == iRuntime::kReserved || state == kStateUnknown;
    if (uncommit) separateStep(status, [&](auto& own) { mRuntime->uncommit(own); });
    if (unreserve) separateStep(status, [&](auto& own) { mRuntime->unreserve(own); });

    if (mChangeList == nullptr || mAdded == 0) return;
    // The removal goes only on the environment it was added in, and as one chain: a list
    // that could not be cleared is not applied.
    nQSTAT100::tStatus2 removal(environmentStatus);
    mChangeList->clear(removal);
    mChangeList->removePrimitive(mPrimitiveID, environment, removal);
    mRuntime->applyChanges(*mChangeList, removal);
    // Still in the runtime after a failed removal: the next deploy updates it.
    if (removal.code >= 0) mAdded = 0;
    mergeStatus(status, removal);
}

void tRemotePrimitive::control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                               nQRTL100::iControlParameterBlock* output,
                               nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mRuntime == nullptr) {
        setError(status, kErrNullPointer, mSourceFile, kNoRuntimeLine);
        return;
    }
    // The id selects the primitive within the runtime and the code tells it what to do, so both
    // travel as one operation.
    mRuntime->control(nQRTL100::tControlOperation{mPrimitiveID, code}, input, output, status);
}

}  // namespace nQVELR100
