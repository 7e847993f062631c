/*
 * Gathers what a device expert needs at set-up: model record, hardware configuration, task runtime
 * and terminal utilities. The functions share no state and report through the caller's status. The
 * pointer from findTaskRuntime has to be checked before it is dereferenced for
 * createRuntimeTerminalUtilities.
 */
#include "qmiox/deviceExpertSetUp.h"

#include <new>
#include <string>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {
namespace {
constexpr uint32_t kProductIDProperty = 0x58C00010;
}

const nQVELRLP100::tDeviceModelRecord* findDeviceModel(const nCFGDB::IcfgdbObjectEZPtr& device,
                                                       nQSTAT100::tStatus2& status) {
    const uint32_t productID = getCfgdbU32Property(device, kProductIDProperty, status);
    if (status.code < 0) return nullptr;
    int32_t lookup = 0;
    const auto* model = nQVELRLP100::findDeviceModelRecord(productID, lookup);
    nQVELR100::mergeCode(status, lookup);
    return status.code < 0 ? nullptr : model;
}

std::unique_ptr<nQHWC100::tQDCConfiguration> openHardwareConfiguration(
    nCFGDB::IcfgdbObject& device, const char* sourceFile, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    nCFGDB::IcfgdbStorage* storage = nullptr;
    const HRESULT result = device.getStorage(&storage);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, sourceFile, 0);
        return nullptr;
    }
    std::unique_ptr<nQHWC100::tQDCConfiguration> hardware;
    try {
        hardware = std::make_unique<nQHWC100::tQDCConfiguration>();
        hardware->initialize2(storage, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // Reached after success, a failed initialize2 and a caught bad_alloc alike; a return placed
    // above it would leak the reference from getStorage.
    if (storage != nullptr) storage->Release();
    // A configuration whose initialize2 failed is still held here, and returning null lets the
    // unique_ptr destroy it.
    if (status.code < 0) return nullptr;
    return hardware;
}

nQRTX220::iPrimitiveSettingsManager* findTaskRuntime(nQEXP200::iTaskFacade& facade,
                                                     nQSTAT100::tStatus2& status) {
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(
        static_cast<nQOBJ100::tObject*>(&facade));
    if (runtime == nullptr) nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
    return runtime;
}

tTerminalUtilitiesPtr createRuntimeTerminalUtilities(nQRTX220::iPrimitiveSettingsManager& runtime,
                                                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    try {
        std::u16string host;
        runtime.getRuntimeHostName(host, status);
        const uint32_t remote = runtime.isRemoteRuntime(status);
        // One test covers both reads, so the factory is not called with a host name or flag from a
        // failed query.
        if (status.code < 0) return nullptr;
        // Ownership is taken before the status is tested, so an object returned together with an
        // error is still freed by the deleter.
        tTerminalUtilitiesPtr utilities(
            nQRTX220::tTerminalUtilitiesFactory::createTerminalUtilities(remote, host, status));
        if (status.code < 0) return nullptr;
        return utilities;
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
}

}  // namespace nQVELX100
