#include "qmior/cdio/tCDOImmediateTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOImmediateTapSettings, nQRTL100::tPrimitiveSettings)

tCDOImmediateTapSettings& tCDOImmediateTapSettings::operator=(
    const tCDOImmediateTapSettings& other) {
    if (this == &other) return *this;
    fifoPart = other.fifoPart;
    fifoSize = other.fifoSize;
    mode = other.mode;
    samples = other.samples;
    singlePoint = other.singlePoint;
    singlePointAgain = other.singlePointAgain;
    identifier = other.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDOImmediateTapSettings::~tCDOImmediateTapSettings() = default;

void tCDOImmediateTapSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                             int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    writer.writeU32(fifoPart, local.code());
    writer.writeU32(fifoSize, local.code());
    writer.writeI32(mode, local.code());
    writer.writeU32(samples, local.code());
    writer.writeU32(singlePoint, local.code());
    writer.writeU32(singlePointAgain, local.code());
    identifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDOImmediateTapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    reader.readU32(fifoPart, local.code());
    reader.readU32(fifoSize, local.code());
    reader.readI32(mode, local.code());
    reader.readU32(samples, local.code());
    reader.readU32(singlePoint, local.code());
    reader.readU32(singlePointAgain, local.code());
    identifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
