/*
 * Copies, clones and streams the settings of the programmed-I/O writer, whose factory class name
 * can lack storage. That condition is kept as a flag in the name, so the methods merge it into
 * status before they rely on the name. Reading mirrors writing field by field, and the writer
 * block is transferred as a whole or skipped.
 */
#include "qmior/aoRefactor/tAOImmedWriterSettings.h"

#include "qmior/status.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAOImmedWriterSettings, nQRTL100::tPrimitiveSettings)

tAOImmedWriterSettings& tAOImmedWriterSettings::operator=(const tAOImmedWriterSettings& other) {
    if (this == &other) return *this;
    writerFormat = other.writerFormat;
    paced = other.paced;
    writerBlock.linkedPrimitiveID = other.writerBlock.linkedPrimitiveID;
    writerBlock.timingPrimitiveID = other.writerBlock.timingPrimitiveID;
    writerBlock.factoryClassName = other.writerBlock.factoryClassName;
    writerBlock.deviceFlag = other.writerBlock.deviceFlag;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAOImmedWriterSettings::~tAOImmedWriterSettings() = default;

tAOImmedWriterSettings* tAOImmedWriterSettings::createByClass(const nQOBJ100::tClass& cls,
                                                              int32_t& status) {
    // The namespace is spelled out because the plain name would find this member function instead
    // of the template.
    return nQVELR100::createByClass<tAOImmedWriterSettings>(cls, status);
}

nQOBJ100::iCloneable* tAOImmedWriterSettings::clone(int32_t& status) const {
    // Merged first, so that the frame's clone starts with the failure already in status. The
    // qualified call below avoids virtual dispatch, which would lead back here.
    writerBlock.factoryClassName.mergeFlag(status);
    return tSettingsFrame::clone(status);
}

void tAOImmedWriterSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    writer.writeU32(writerFormat, status);
    writer.writeU32(paced, status);
    // Checked again after the two leading fields: a failure there skips the block, while the base
    // part is still called with the failed status.
    writerBlock.factoryClassName.mergeFlag(status);
    if (status >= 0) {
        writer.writeU32(writerBlock.linkedPrimitiveID, status);
        writer.writeU32(writerBlock.timingPrimitiveID, status);
        writer.writeString(writerBlock.factoryClassName.get(), status);
        writer.writeU32(writerBlock.deviceFlag, status);
    }
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAOImmedWriterSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    reader.readU32(writerFormat, status);
    reader.readU32(paced, status);
    writerBlock.factoryClassName.mergeFlag(status);
    if (status >= 0) {
        reader.readU32(writerBlock.linkedPrimitiveID, status);
        reader.readU32(writerBlock.timingPrimitiveID, status);
        writerBlock.factoryClassName.read(reader, status);
        reader.readU32(writerBlock.deviceFlag, status);
        // Reading the name may itself have lost its storage, so the flag is merged once more
        // before the base part is read.
        writerBlock.factoryClassName.mergeFlag(status);
    }
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
