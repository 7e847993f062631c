/*
 * Copies and serializes five plain fields on top of the tPrimitiveSettings base part. The writer
 * and the reader walk the fields in the same order, so a field added or moved in one must be added
 * or moved in the other. One status runs through all stream calls, and a status that is negative
 * on entry leaves the stream and the fields untouched.
 */
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"

#include "qmior/status.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAOWaitForNextSampleClockSettings, nQRTL100::tPrimitiveSettings)

tAOWaitForNextSampleClockSettings& tAOWaitForNextSampleClockSettings::operator=(
    const tAOWaitForNextSampleClockSettings& other) {
    if (this == &other) return *this;
    attribute8941Value = other.attribute8941Value;
    attribute8942Value = other.attribute8942Value;
    waitMode = other.waitMode;
    linkedPrimitiveID = other.linkedPrimitiveID;
    deviceFlag = other.deviceFlag;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAOWaitForNextSampleClockSettings::~tAOWaitForNextSampleClockSettings() = default;

void tAOWaitForNextSampleClockSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                      int32_t& status) const {
    if (status < 0) return;
    writer.writeU32(attribute8941Value, status);
    writer.writeU32(attribute8942Value, status);
    writer.writeI32(waitMode, status);
    // The link and the device flag only follow three good writes.
    if (status >= 0) {
        writer.writeU32(linkedPrimitiveID, status);
        writer.writeU32(deviceFlag, status);
    }
    // The base part is called even after a failed field write and is handed the failed status.
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAOWaitForNextSampleClockSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                     int32_t& status) {
    if (status < 0) return;
    reader.readU32(attribute8941Value, status);
    reader.readU32(attribute8942Value, status);
    reader.readI32(waitMode, status);
    // If one of the first three reads fails, the link and the device flag keep their former
    // values.
    if (status >= 0) {
        reader.readU32(linkedPrimitiveID, status);
        reader.readU32(deviceFlag, status);
    }
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
