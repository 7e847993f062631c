#include "qmior/cdio/tCDOFIFOSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOFIFOSettings, nQRTL100::tPrimitiveSettings)

tCDOFIFOSettings& tCDOFIFOSettings::operator=(const tCDOFIFOSettings& other) {
    if (this == &other) return *this;
    conditionCode = other.conditionCode;
    secondWord = other.secondWord;
    identifier = other.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDOFIFOSettings::~tCDOFIFOSettings() = default;

void tCDOFIFOSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    writer.writeI32(conditionCode, local.code());
    writer.writeU32(secondWord, local.code());
    identifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDOFIFOSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    reader.readI32(conditionCode, local.code());
    reader.readU32(secondWord, local.code());
    identifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
