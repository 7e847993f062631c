/*
 * Copies, writes and reads the settings of the wait for the next sample clock. The writer and the
 * reader keep one field order, with the identifier and the base part last, and each passes a
 * single local code through its calls. A status that is negative on entry ends either method
 * before the stream is touched.
 */
#include "qmior/ai/tAIWFNSCSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIWFNSCSettings, nQRTL100::tPrimitiveSettings)

namespace {

// Reads 32 raw bits into a signed field. The temporary starts with the field's present value, so a
// read that stores nothing leaves the field unchanged. A written -1 is 0xFFFFFFFF on the way in
// and becomes -1 again.
void readSignedAsUnsigned(nQOBJ100::iObjectReader& reader, int32_t& field, int32_t& status) {
    uint32_t bits = static_cast<uint32_t>(field);
    reader.readU32(bits, status);
    field = static_cast<int32_t>(bits);
}

}  // namespace

tAIWFNSCSettings& tAIWFNSCSettings::operator=(const tAIWFNSCSettings& other) {
    if (this != &other) {
        attribute8942Value = other.attribute8942Value;
        waitModeCode = other.waitModeCode;
        attribute8941Value = other.attribute8941Value;
        reserved1 = other.reserved1;
        deviceValue = other.deviceValue;
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIWFNSCSettings::~tAIWFNSCSettings() = default;

void tAIWFNSCSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    int32_t& code = local.code();
    writer.writeI32(attribute8942Value, code);
    writer.writeI32(waitModeCode, code);
    writer.writeU32(attribute8941Value, code);
    writer.writeU32(reserved1, code);
    writer.writeU32(deviceValue, code);
    identifier.writeExternal(writer, code);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, code);
}

void tAIWFNSCSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    int32_t& code = local.code();
    // These two reads match the two writeI32 calls at the start of writeExternal.
    readSignedAsUnsigned(reader, attribute8942Value, code);
    readSignedAsUnsigned(reader, waitModeCode, code);
    reader.readU32(attribute8941Value, code);
    reader.readU32(reserved1, code);
    reader.readU32(deviceValue, code);
    identifier.readExternal(reader, code);
    nQRTL100::tPrimitiveSettings::readExternal(reader, code);
}

}  // namespace nQVELR100
