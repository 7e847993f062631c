/*
 * Copies the device FIFO's settings and streams them in both directions. Reading repeats the
 * writer's sequence with the matching signed or unsigned call for each field. A status that is
 * negative on entry ends either method before the stream or a field is touched.
 */
#include "qmior/ai/tAIDeviceFIFOSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIDeviceFIFOSettings, nQRTL100::tPrimitiveSettings)

tAIDeviceFIFOSettings& tAIDeviceFIFOSettings::operator=(const tAIDeviceFIFOSettings& other) {
    if (this != &other) {
        requestMode = other.requestMode;
        requestSubMode = other.requestSubMode;
        transferRequestSize = other.transferRequestSize;
        transferKind = other.transferKind;
        dmaRequestThreshold = other.dmaRequestThreshold;
        modelFIFOOption = other.modelFIFOOption;
        // The link is copied as a number, so both objects then refer to the same primitive ID.
        linkedPrimitiveID = other.linkedPrimitiveID;
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIDeviceFIFOSettings::~tAIDeviceFIFOSettings() = default;

void tAIDeviceFIFOSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    int32_t& code = local.code();
    // The two request modes are signed and use the I32 calls, while the five numbers after them
    // are unsigned and use the U32 calls. The reader has to keep the same split.
    writer.writeI32(requestMode, code);
    writer.writeI32(requestSubMode, code);
    writer.writeU32(transferRequestSize, code);
    writer.writeU32(transferKind, code);
    writer.writeU32(dmaRequestThreshold, code);
    writer.writeU32(modelFIFOOption, code);
    writer.writeU32(linkedPrimitiveID, code);
    identifier.writeExternal(writer, code);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, code);
}

void tAIDeviceFIFOSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    int32_t& code = local.code();
    reader.readI32(requestMode, code);
    reader.readI32(requestSubMode, code);
    reader.readU32(transferRequestSize, code);
    reader.readU32(transferKind, code);
    reader.readU32(dmaRequestThreshold, code);
    reader.readU32(modelFIFOOption, code);
    reader.readU32(linkedPrimitiveID, code);
    // The identifier follows the numeric fields here, whereas the DMA and interrupt taps put it
    // first, so the sequence cannot be carried over from those classes.
    identifier.readExternal(reader, code);
    nQRTL100::tPrimitiveSettings::readExternal(reader, code);
}

}  // namespace nQVELR100
