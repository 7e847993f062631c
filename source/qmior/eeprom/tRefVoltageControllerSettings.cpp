/*
 * Copies and streams the settings of a reference-voltage controller: an identifier followed by the
 * primitive base. Both stream methods return at once on a status that already holds an error, and
 * they must keep the same part order for written data to read back.
 */
#include "qmior/eeprom/tRefVoltageControllerSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tRefVoltageControllerSettings, nQRTL100::tPrimitiveSettings)

tRefVoltageControllerSettings& tRefVoltageControllerSettings::operator=(
    const tRefVoltageControllerSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tRefVoltageControllerSettings::~tRefVoltageControllerSettings() = default;

void tRefVoltageControllerSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                  int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    // Both parts share the local code, so the base write is handed whatever the identifier write
    // left there.
    identifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

// Reads against the caller's status; merging the untouched local status back leaves it as is.
void tRefVoltageControllerSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.readExternal(reader, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
