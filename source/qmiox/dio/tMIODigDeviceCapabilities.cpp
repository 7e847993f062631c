#include "qmiox/dio/tMIODigDeviceCapabilities.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/getCfgdbU32Property.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMIODigDeviceCapabilities, nQDIGX100::tDigDeviceCapabilities)

namespace {
constexpr const char* kSource = tMIODigDeviceCapabilities::kSourceFile;
}

tMIODigDeviceCapabilities::tMIODigDeviceCapabilities() = default;
tMIODigDeviceCapabilities::~tMIODigDeviceCapabilities() = default;

void tMIODigDeviceCapabilities::initialize(nCFGDB::IcfgdbObjectEZPtr configuration,
                                           nQSTAT100::tStatus2& status) {
    nQDIGX100::tDigDeviceCapabilities::initialize(configuration, status);
    if (status.code < 0) return;
    if (!configuration) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    const uint32_t productId = getCfgdbU32Property(configuration, kProductIDProperty, status);
    if (status.code < 0) return;
    int32_t code = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(productId, code);
    if (code < 0) {
        nQVELR100::setError(status, code, kSource, __LINE__);
        return;
    }
    mModel = model;
}

std::string tMIODigDeviceCapabilities::getSubdeviceSupervisorName(
    uint32_t port, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return {};
    if (mModel == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return {};
    }
    // The port list ends at its null entry; nothing past it is read.
    const nQVELRLP100::tModelDIOPortTable* table = mModel->staticDIO;
    if (table == nullptr || table->ports == nullptr) return {};
    for (uint32_t i = 0; table->ports[i] != nullptr; ++i) {
        if (i != port) continue;
        const char* name = table->ports[i]->supervisor;
        try {
            return name != nullptr ? std::string(name) : std::string();
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
            return {};
        }
    }
    return {};
}

}  // namespace nQVELX100
