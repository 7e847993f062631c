/*
 * Copies the calibration PWM settings and streams them through a pair of shared helpers. Both
 * directions pass the identifier and the object, so they must change together.
 */
#include "qmior/cal/tCalPWMSettings.h"

#include "qmior/cal/identifiedSettingsStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCalPWMSettings, nQRTL100::tPrimitiveSettings)

tCalPWMSettings& tCalPWMSettings::operator=(const tCalPWMSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        // A hand-written assignment does not copy the base part by itself.
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tCalPWMSettings::~tCalPWMSettings() = default;

void tCalPWMSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    writeIdentifiedSettings(identifier, *this, writer, status);
}

void tCalPWMSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    readIdentifiedSettings(identifier, *this, reader, status);
}

}  // namespace nQVELR100
