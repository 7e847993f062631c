#include "qmiox/dio/tMIODigSettingsBuilder.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/dio/tMIODigDeviceCapabilities.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMIODigSettingsBuilder, nQDIGX100::tImmedDigSettingsBuilder)

namespace {
constexpr const char* kSource = tMIODigSettingsBuilder::kSourceFile;
}

tMIODigSettingsBuilder::tMIODigSettingsBuilder() = default;
tMIODigSettingsBuilder::~tMIODigSettingsBuilder() = default;

std::string tMIODigSettingsBuilder::_populateIDAndAdditionalSettings(
    nQDIGR110::tImmedDigSettings& settings, nQDIGX100::tSubdeviceNode& subdevice,
    nQDIGX100::tLineIterator, nQOBJ100::tGUID device, std::string& primitiveTypeName, uint32_t&,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    try {
        nQRTL100::tGeneralIdentifier identifier(
            device, primitiveTypeName, static_cast<int32_t>(subdevice.getPortNumber()), status);
        if (status.code >= 0) {
            settings.identifier = identifier;
            if (settings.identifier.isAllocationFailed())
                nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    }
    const auto* capabilities = nQOBJ100::checkedCast<tMIODigDeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(getCapabilities()));
    if (capabilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return {};
    }
    return capabilities->getSubdeviceSupervisorName(subdevice.getPortNumber(), status);
}

}  // namespace nQVELX100
