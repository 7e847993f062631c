/*
 * Copies and streams EEPROM settings as three parts: the identifier, the linked id and the
 * primitive base. Writing and reading visit them in the same order, so a change to one must be
 * mirrored in the other.
 */
#include "qmior/eeprom/tEEPROMSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tEEPROMSettings, nQRTL100::tPrimitiveSettings)

tEEPROMSettings& tEEPROMSettings::operator=(const tEEPROMSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        linkedPrimitiveID = other.linkedPrimitiveID;
        // A hand-written assignment does not touch the base by itself; without this call the
        // target would keep its old base state.
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tEEPROMSettings::~tEEPROMSettings() = default;

void tEEPROMSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.writeExternal(writer, local.code());
    writer.writeU32(linkedPrimitiveID, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tEEPROMSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.readExternal(reader, local.code());
    reader.readU32(linkedPrimitiveID, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
