/*
 * Switches the child devices of one device off or on as a group. Each pass asks the driver for a
 * fresh child list through the cloned handle, then takes one child at a time: the broker makes a
 * client, its compatibility adapter is found, the operation runs on the adapter and the client
 * goes back. Disabling stops at the first failure and undoes its work, while enabling carries on.
 */
#include "qmior/tChildDeviceDisabler.h"

#include <new>

#include "qmior/driverControls.h"
#include "qmior/status.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/tDriverBroker.h"

namespace nQVELR100 {

namespace {

constexpr int32_t kErrNoChildClient = -50002;

using tDisabler = tChildDeviceDisabler;

// Whatever the broker or the cast reported gives way to -50002.
void replaceWithNoClient(uint32_t line, nQSTAT100::tStatus2& status) {
    status.clear();
    setError(status, kErrNoChildClient, tDisabler::kSourceFile, line);
}

// A client made by the broker goes back to it; the outcome joins the caller's.
struct tBrokeredClientDeleter {
    // The caller's status, which must outlive the client that holds this deleter.
    nQSTAT100::tStatus2* status = nullptr;
    void operator()(nQOBJ100::tObject* client) const {
        nQSTAT100::tStatus2 own;
        nQRTL120::tDriverBroker::destroyDriverClient(client, own);
        mergeStatus(*status, own);
    }
};

}  // namespace

tChildDeviceDisabler::tChildDeviceDisabler(nQRTL120::iDriverHandle& handle,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mHandle.reset(handle.clone(status));
    // A clone that came with an error is dropped, so a handle that is present was cloned without
    // one.
    if (status.code < 0) mHandle.reset();
}

tChildDeviceDisabler::~tChildDeviceDisabler() = default;

void tChildDeviceDisabler::refreshChildren(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Cleared before the handle check, so a failed refresh leaves no child from an earlier pass.
    mChildren.clear();
    if (mHandle == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoHandleLine);
        return;
    }
    // The count is bounded by its decoder, and the GUIDs are read only as far as the answer goes.
    getChildren(*mHandle, mChildren, status);
}

void tChildDeviceDisabler::disableChildren(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    refreshChildren(status);
    if (status.code < 0) return;
    // The index is tested before it is decremented, so the unsigned count ends at 0. With three
    // children the order is 2, 1, 0; if 1 fails, only 2 is enabled again and 0 was never touched.
    for (size_t i = mChildren.size(); i-- > 0;) {
        applyToChild(kDisable, mChildren[i], status);
        if (status.code >= 0) continue;
        // The failed child stays as it is; those after it are enabled again.
        for (size_t j = i + 1; j < mChildren.size(); ++j) {
            // The failed status would make applyToChild return at once, so each undo starts with a
            // clean one.
            nQSTAT100::tStatus2 dropped;
            applyToChild(kEnable, mChildren[j], dropped);
        }
        return;
    }
}

void tChildDeviceDisabler::enableChildren(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    refreshChildren(status);
    if (status.code < 0) return;
    for (const nQOBJ100::tGUID& child : mChildren) {
        // A fresh status for each child keeps an earlier failure from making applyToChild skip
        // this one.
        nQSTAT100::tStatus2 own;
        applyToChild(kEnable, child, own);
        mergeStatus(status, own);
    }
}

void tChildDeviceDisabler::applyToChild(uint32_t operation, const nQOBJ100::tGUID& child,
                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Holds the client until the function ends, because the adapter used below comes from it.
    std::unique_ptr<nQOBJ100::tObject, tBrokeredClientDeleter> client(
        nQRTL120::tDriverBroker::createDriverClient(child, status),
        tBrokeredClientDeleter{&status});
    if (client == nullptr || status.code < 0) {
        replaceWithNoClient(kNoClientLine, status);
        return;
    }
    nQRTL100::iDriverClientCompatibilityAdapter* adapter =
        findCompatibilityAdapter(client.get(), status);
    if (adapter == nullptr) {
        replaceWithNoClient(kNoAdapterLine, status);
        return;
    }
    // The operation is checked only here, so a missing client or adapter is reported before an
    // unknown operation.
    if (operation == kDisable)
        adapter->disable(status);
    else if (operation == kEnable)
        adapter->enable(status);
    else
        setError(status, kErrNotSupported, kSourceFile, kUnknownOperationLine);
}

nQRTL100::iDriverClientCompatibilityAdapter* tChildDeviceDisabler::findCompatibilityAdapter(
    nQOBJ100::tObject* client, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    nQRTL100::iDriverClientCompatibilityAdapter* adapter = nullptr;
    if (client == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNullClientLine);
    } else if (nQOBJ100::checkedCast<nQRTL100::iDriverClient>(client) != nullptr) {
        // The older interface: the client is its own adapter.
        adapter = nQOBJ100::checkedCast<nQRTL100::iDriverClientCompatibilityAdapter>(client);
        if (adapter == nullptr) setError(status, kErrWrongClass, kSourceFile, kNotAnAdapterLine);
    } else if (auto* newer = nQOBJ100::checkedCast<nQRTL120::iDriverClient>(client)) {
        // A newer client is asked for its adapter; a tDriverClientFrame answers this class with
        // itself.
        nQOBJ100::tObject* answered = newer->queryInterface(
            nQRTL100::iDriverClientCompatibilityAdapter::getInterfaceClass(), status);
        if (status.code >= 0)
            adapter = nQOBJ100::checkedCast<nQRTL100::iDriverClientCompatibilityAdapter>(answered);
        if (adapter == nullptr) setError(status, kErrWrongClass, kSourceFile, kNotAnAdapterLine);
    } else {
        setError(status, kErrNotSupported, kSourceFile, kNoClientInterfaceLine);
    }
    if (adapter != nullptr) return adapter;
    // The codes set in the branches above end as -50002; an error present on entry returned
    // earlier and keeps its code.
    replaceWithNoClient(kNoAdapterLine, status);
    return nullptr;
}

}  // namespace nQVELR100
