#include "qmior/cdio/tCDIFIFOSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIFIFOSettings, nQRTL100::tPrimitiveSettings)

tCDIFIFOSettings& tCDIFIFOSettings::operator=(const tCDIFIFOSettings& other) {
    if (this == &other) return *this;
    conditionCode = other.conditionCode;
    secondWord = other.secondWord;
    identifier = other.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDIFIFOSettings::~tCDIFIFOSettings() = default;

void tCDIFIFOSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    writer.writeI32(conditionCode, local.code());
    writer.writeU32(secondWord, local.code());
    identifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDIFIFOSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    reader.readI32(conditionCode, local.code());
    reader.readU32(secondWord, local.code());
    identifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
