/*
 * Copies settings together with their identifier and streams both. Writing and reading hand the
 * same two parts, the identifier and this object, to a matching pair of helpers, so a change to
 * one direction needs the same change in the other.
 */
#include "qmior/cal/tTemperatureSensorSettings.h"

#include "qmior/cal/identifiedSettingsStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tTemperatureSensorSettings, nQRTL100::tPrimitiveSettings)

tTemperatureSensorSettings& tTemperatureSensorSettings::operator=(
    const tTemperatureSensorSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        // The base operator knows nothing of the identifier, which is why it is copied separately
        // above.
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tTemperatureSensorSettings::~tTemperatureSensorSettings() = default;

void tTemperatureSensorSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                               int32_t& status) const {
    writeIdentifiedSettings(identifier, *this, writer, status);
}

void tTemperatureSensorSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    readIdentifiedSettings(identifier, *this, reader, status);
}

}  // namespace nQVELR100
