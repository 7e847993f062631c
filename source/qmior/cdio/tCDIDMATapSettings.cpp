#include "qmior/cdio/tCDIDMATapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIDMATapSettings, nQRTL100::tPrimitiveSettings)

tCDIDMATapSettings& tCDIDMATapSettings::operator=(const tCDIDMATapSettings& other) {
    if (this == &other) return *this;
    identifier = other.identifier;
    firstDMAPart = other.firstDMAPart;
    secondDMAPart = other.secondDMAPart;
    mode = other.mode;
    secondIdentifier = other.secondIdentifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDIDMATapSettings::~tCDIDMATapSettings() = default;

void tCDIDMATapSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.writeExternal(writer, local.code());
    writer.writeU32(firstDMAPart, local.code());
    writer.writeU32(secondDMAPart, local.code());
    writer.writeI32(mode, local.code());
    secondIdentifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDIDMATapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.readExternal(reader, local.code());
    reader.readU32(firstDMAPart, local.code());
    reader.readU32(secondDMAPart, local.code());
    reader.readI32(mode, local.code());
    secondIdentifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
