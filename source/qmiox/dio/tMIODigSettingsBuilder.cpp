/*
 * Fills in a static digital port's immediate settings and answers the name of the supervisor that
 * takes them. The base class does the filling, and its own answer is dropped; the board's
 * capabilities then supply the name for the subdevice's port number. One status runs through both
 * steps, so an error from the first is handed on to the second.
 */
#include "qmiox/dio/tMIODigSettingsBuilder.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/dio/tMIODigDeviceCapabilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMIODigSettingsBuilder, nQDIGX100::tImmedDigSettingsBuilder)

namespace {
constexpr const char* kSource = tMIODigSettingsBuilder::kSourceFile;
}

tMIODigSettingsBuilder::tMIODigSettingsBuilder() = default;
tMIODigSettingsBuilder::~tMIODigSettingsBuilder() = default;

std::string tMIODigSettingsBuilder::_populateIDAndAdditionalSettings(
    nQDIGR110::tImmedDigSettings& settings, nQDIGX100::tSubdeviceNode& subdevice,
    nQDIGX100::tLineIterator lines, nQOBJ100::tGUID device, std::string& primitiveTypeName,
    uint32_t& value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    try {
        // The base sets the identifier {device GUID, primitive type name, port}; the
        // supervisor it answers is not the one the board names.
        (void)nQDIGX100::tImmedDigSettingsBuilder::_populateIDAndAdditionalSettings(
            settings, subdevice, lines, device, primitiveTypeName, value, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    }
    // Reached after a failed allocation too; the lookup then gets a status that already holds the
    // error.
    return portSupervisorThrough<tMIODigDeviceCapabilities>(
        getCapabilities(), subdevice.getPortNumber(), status, kSource, __LINE__);
}

}  // namespace nQVELX100
