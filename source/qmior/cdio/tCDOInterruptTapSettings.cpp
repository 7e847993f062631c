#include "qmior/cdio/tCDOInterruptTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOInterruptTapSettings, nQRTL100::tPrimitiveSettings)

tCDOInterruptTapSettings& tCDOInterruptTapSettings::operator=(
    const tCDOInterruptTapSettings& other) {
    if (this == &other) return *this;
    kernelStreamPart = other.kernelStreamPart;
    fifoPart = other.fifoPart;
    doubleFIFO = other.doubleFIFO;
    mode = other.mode;
    interruptThreshold = other.interruptThreshold;
    samples = other.samples;
    transferCount = other.transferCount;
    identifier = other.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCDOInterruptTapSettings::~tCDOInterruptTapSettings() = default;

void tCDOInterruptTapSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                             int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    writer.writeU32(kernelStreamPart, local.code());
    writer.writeU32(fifoPart, local.code());
    writer.writeU32(doubleFIFO, local.code());
    writer.writeI32(mode, local.code());
    writer.writeU32(interruptThreshold, local.code());
    writer.writeU32(samples, local.code());
    writer.writeU32(transferCount, local.code());
    identifier.writeExternal(writer, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tCDOInterruptTapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, __LINE__);
    reader.readU32(kernelStreamPart, local.code());
    reader.readU32(fifoPart, local.code());
    reader.readU32(doubleFIFO, local.code());
    reader.readI32(mode, local.code());
    reader.readU32(interruptThreshold, local.code());
    reader.readU32(samples, local.code());
    reader.readU32(transferCount, local.code());
    identifier.readExternal(reader, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
