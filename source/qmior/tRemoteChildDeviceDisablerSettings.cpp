/*
 * Copies and serializes the settings that name one device, adding the device to what the base
 * settings copy and stream themselves.
 */
#include "qmior/tRemoteChildDeviceDisablerSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tRemoteChildDeviceDisablerSettings, nQRTL100::tPrimitiveSettings)

tRemoteChildDeviceDisablerSettings& tRemoteChildDeviceDisablerSettings::operator=(
    const tRemoteChildDeviceDisablerSettings& other) {
    if (this != &other) {
        device = other.device;
        // A hand-written assignment operator does not copy the base part by itself, so it is
        // called here.
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tRemoteChildDeviceDisablerSettings::~tRemoteChildDeviceDisablerSettings() = default;

void tRemoteChildDeviceDisablerSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                       int32_t& status) const {
    if (status < 0) return;
    // Must keep the same order as readExternal: changed on one side alone, the reader would take
    // base data for the device.
    device.writeExternal(writer, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tRemoteChildDeviceDisablerSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                      int32_t& status) {
    if (status < 0) return;
    device.readExternal(reader, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
