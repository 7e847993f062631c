/*
 * Copies the supervisor's settings and moves them through an object writer and reader. Both
 * directions take the fields in one fixed sequence, own fields before the base part, and pass a
 * single status along, so a negative status on entry leaves everything untouched.
 */
#include "qmior/tRemotingCalibrationManagerSettings.h"

#include <new>
#include <utility>

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tRemotingCalibrationManagerSettings, nQRTL100::tPrimitiveSettings)

tRemotingCalibrationManagerSettings& tRemotingCalibrationManagerSettings::operator=(
    const tRemotingCalibrationManagerSettings& other) {
    if (this != &other) {
        std::string name = other.calibrationManagerClassName;  // may throw: nothing changed yet
        productID = other.productID;
        device = other.device;
        // Moving the prepared copy needs no storage, so the fields change only after the one
        // allocation for the name has succeeded.
        calibrationManagerClassName = std::move(name);
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tRemotingCalibrationManagerSettings::~tRemotingCalibrationManagerSettings() = default;

// The sequence is the format: readExternal takes the values back in this order, so a field added
// or moved here must change there too.
void tRemotingCalibrationManagerSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                        int32_t& status) const {
    if (status < 0) return;
    writer.writeU32(productID, status);
    device.writeExternal(writer, status);
    writer.writeString(calibrationManagerClassName, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tRemotingCalibrationManagerSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                       int32_t& status) {
    if (status < 0) return;
    reader.readU32(productID, status);
    device.readExternal(reader, status);
    // The name's length comes from the data, so its storage may not be available. The base part is
    // then left unread, while the product id and device already hold what was read: the object
    // must not be used after this error.
    try {
        reader.readString(calibrationManagerClassName, status);
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
        return;
    }
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
