/*
 * Copies the analog input subsystem's settings and streams them in both directions. The stream
 * holds the identifier, the timing flag and the base part, and the reader takes them in the order
 * the writer puts them. A negative status on entry makes either method return without touching the
 * stream.
 */
#include "qmior/ai/tAISubsystemSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAISubsystemSettings, nQRTL100::tPrimitiveSettings)

tAISubsystemSettings& tAISubsystemSettings::operator=(const tAISubsystemSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        timingFlag = other.timingFlag;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAISubsystemSettings::~tAISubsystemSettings() = default;

void tAISubsystemSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    identifier.writeExternal(writer, local.code());
    writer.writeU32(timingFlag, local.code());
    nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
}

void tAISubsystemSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    // The reads fill the members directly, so after a failure part way the object may hold a mix
    // of new and earlier values.
    identifier.readExternal(reader, local.code());
    reader.readU32(timingFlag, local.code());
    nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
}

}  // namespace nQVELR100
