#include "qmior/cdio/tCDODMATapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDODMATapSettings, nQRTL100::tPrimitiveSettings)

tCDODMATapSettings& tCDODMATapSettings::operator=(const tCDODMATapSettings& other) {
    if (this == &other) return *this;
    identifier = other.identifier;
    firstDMAPart = other.firstDMAPart;
    secondDMAPart = other.secondDMAPart;
    mode = other.mode;
    count = other.count;
    threshold = other.threshold;
    secondIdentifier = other.secondIdentifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDODMATapSettings::~tCDODMATapSettings() = default;

void tCDODMATapSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.writeExternal(writer, local.code());
    writer.writeU32(firstDMAPart, local.code());
    writer.writeU32(secondDMAPart, local.code());
    writer.writeI32(mode, local.code());
    writer.writeU32(count, local.code());
    writer.writeU32(threshold, local.code());
    secondIdentifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDODMATapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    identifier.readExternal(reader, local.code());
    reader.readU32(firstDMAPart, local.code());
    reader.readU32(secondDMAPart, local.code());
    reader.readI32(mode, local.code());
    reader.readU32(count, local.code());
    reader.readU32(threshold, local.code());
    secondIdentifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
