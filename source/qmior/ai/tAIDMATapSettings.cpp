/*
 * Copies the settings of the DMA tap and streams them in both directions. The write and read
 * methods mirror each other call by call, starting with the identifier and ending with the base
 * part. The calls pass no field names, so position alone ties a value to its field, and the two
 * lists must change together.
 */
#include "qmior/ai/tAIDMATapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIDMATapSettings, nQRTL100::tPrimitiveSettings)

tAIDMATapSettings& tAIDMATapSettings::operator=(const tAIDMATapSettings& other) {
    if (this != &other) {
        identifier = other.identifier;
        fifoPrimitiveID = other.fifoPrimitiveID;
        transferCoordinatorPrimitiveID = other.transferCoordinatorPrimitiveID;
        bufferDMATapPrimitiveID = other.bufferDMATapPrimitiveID;
        finiteTransferFlag = other.finiteTransferFlag;
        bulkTransferFlag = other.bulkTransferFlag;
        secondIdentifier = other.secondIdentifier;
        reserved1 = other.reserved1;
        reserved2 = other.reserved2;
        // The base operator copies only the base part, so a field added to this class needs its
        // own line above.
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIDMATapSettings::~tAIDMATapSettings() = default;

void tAIDMATapSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    // The stream calls below share one code taken from this object, so each call gets the code
    // left by the one before it.
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    int32_t& code = local.code();
    identifier.writeExternal(writer, code);
    writer.writeU32(fifoPrimitiveID, code);
    writer.writeU32(transferCoordinatorPrimitiveID, code);
    writer.writeU32(bufferDMATapPrimitiveID, code);
    writer.writeU32(finiteTransferFlag, code);
    writer.writeU32(bulkTransferFlag, code);
    secondIdentifier.writeExternal(writer, code);
    writer.writeU32(reserved1, code);
    writer.writeU32(reserved2, code);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, code);
}

void tAIDMATapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    int32_t& code = local.code();
    identifier.readExternal(reader, code);
    reader.readU32(fifoPrimitiveID, code);
    // The coordinator comes before the tap, as in the writer. Both are plain u32, so swapping the
    // two reads would still compile and would silently exchange the IDs.
    reader.readU32(transferCoordinatorPrimitiveID, code);
    reader.readU32(bufferDMATapPrimitiveID, code);
    reader.readU32(finiteTransferFlag, code);
    reader.readU32(bulkTransferFlag, code);
    secondIdentifier.readExternal(reader, code);
    reader.readU32(reserved1, code);
    reader.readU32(reserved2, code);
    nQRTL100::tPrimitiveSettings::readExternal(reader, code);
}

}  // namespace nQVELR100
