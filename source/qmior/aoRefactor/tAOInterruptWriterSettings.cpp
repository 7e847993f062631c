/*
 * Copies, clones and streams the settings of the interrupt-driven writer. One 64-bit and seven
 * 32-bit values come first, then the writer block with its two part IDs and the factory class
 * name, then the base part. The name keeps a storage failure as a flag, which is merged into
 * status on entry and again around the block. A new field must take the same place in the writer
 * and the reader.
 */
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"

#include "qmior/status.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAOInterruptWriterSettings, nQRTL100::tPrimitiveSettings)

tAOInterruptWriterSettings& tAOInterruptWriterSettings::operator=(
    const tAOInterruptWriterSettings& other) {
    if (this == &other) return *this;
    taskBytes = other.taskBytes;
    transferBytes = other.transferBytes;
    fifoFigure = other.fifoFigure;
    constant = other.constant;
    continuous = other.continuous;
    onBoardOnly = other.onBoardOnly;
    blockBytes = other.blockBytes;
    notFullCondition = other.notFullCondition;
    writerBlock.timingPrimitiveID = other.writerBlock.timingPrimitiveID;
    writerBlock.streamPrimitiveID = other.writerBlock.streamPrimitiveID;
    // The name is assigned without a status at hand, so a storage failure only comes out when a
    // later clone, write or read merges the flag.
    writerBlock.factoryClassName = other.writerBlock.factoryClassName;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAOInterruptWriterSettings::~tAOInterruptWriterSettings() = default;

nQOBJ100::iCloneable* tAOInterruptWriterSettings::clone(int32_t& status) const {
    // Puts a lost name into status before the frame's clone runs. Calling that clone by its
    // qualified name keeps the call from coming back to this override.
    writerBlock.factoryClassName.mergeFlag(status);
    return tSettingsFrame::clone(status);
}

void tAOInterruptWriterSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                               int32_t& status) const {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    writer.writeU64(taskBytes, status);
    writer.writeU32(transferBytes, status);
    writer.writeU32(fifoFigure, status);
    writer.writeU32(constant, status);
    writer.writeI32(continuous, status);
    writer.writeU32(onBoardOnly, status);
    writer.writeU32(blockBytes, status);
    writer.writeU32(notFullCondition, status);
    writerBlock.factoryClassName.mergeFlag(status);
    // The block is entered only with a good status; after a failure in the fields above, neither
    // the IDs nor the name are written.
    if (status >= 0) {
        writer.writeU32(writerBlock.timingPrimitiveID, status);
        writer.writeU32(writerBlock.streamPrimitiveID, status);
        writer.writeString(writerBlock.factoryClassName.get(), status);
    }
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAOInterruptWriterSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    reader.readU64(taskBytes, status);
    reader.readU32(transferBytes, status);
    reader.readU32(fifoFigure, status);
    reader.readU32(constant, status);
    reader.readI32(continuous, status);
    reader.readU32(onBoardOnly, status);
    reader.readU32(blockBytes, status);
    reader.readU32(notFullCondition, status);
    writerBlock.factoryClassName.mergeFlag(status);
    if (status >= 0) {
        reader.readU32(writerBlock.timingPrimitiveID, status);
        reader.readU32(writerBlock.streamPrimitiveID, status);
        writerBlock.factoryClassName.read(reader, status);
        // The read above may raise the name's flag, and this passes it on to the base part's read
        // and to the caller.
        writerBlock.factoryClassName.mergeFlag(status);
    }
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
