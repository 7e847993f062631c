/*
 * Copies the interrupt tap's settings and streams them in both directions. The identifier leads,
 * the two linked primitive IDs follow and the base part closes the stream. Writer and reader have
 * to agree on that order, since the calls carry no field names.
 */
#include "qmior/ai/tAIInterruptTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIInterruptTapSettings, nQRTL100::tPrimitiveSettings)

tAIInterruptTapSettings& tAIInterruptTapSettings::operator=(const tAIInterruptTapSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        kernelBufferPrimitiveID = other.kernelBufferPrimitiveID;
        fifoPrimitiveID = other.fifoPrimitiveID;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIInterruptTapSettings::~tAIInterruptTapSettings() = default;

void tAIInterruptTapSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                            int32_t& status) const {
    if (status < 0) return;
    // Every call below goes through local.code(), so a code set by one call is what the next one
    // receives.
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    identifier.writeExternal(writer, local.code());
    writer.writeU32(kernelBufferPrimitiveID, local.code());
    writer.writeU32(fifoPrimitiveID, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tAIInterruptTapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    identifier.readExternal(reader, local.code());
    // The kernel buffer's ID precedes the FIFO's. Both are u32, so an exchange would go unnoticed
    // by the compiler.
    reader.readU32(kernelBufferPrimitiveID, local.code());
    reader.readU32(fifoPrimitiveID, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
