/*
 * Copies, clones and serializes the DMA writer's settings: two plain fields, a block of links with
 * a factory name and an identifier, and the base part. The name remembers lost storage in a flag,
 * which setFactoryClassName, clone, writeExternal and readExternal merge into the status on entry,
 * so an object with an incomplete name fails at its next use. Assignment has no status to report
 * through and passes the flag on with the name.
 */
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"

#include <string>
#include <utility>

#include "qmior/status.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAO_DMAWriterSettings, nQRTL100::tPrimitiveSettings)

tAO_DMAWriterSettings& tAO_DMAWriterSettings::operator=(const tAO_DMAWriterSettings& other) {
    if (this == &other) return *this;
    continuousFlag = other.continuousFlag;
    attribute6202Value = other.attribute6202Value;
    writerBlock.transferCoordinatorPrimitiveID = other.writerBlock.transferCoordinatorPrimitiveID;
    writerBlock.bufferDMATapPrimitiveID = other.writerBlock.bufferDMATapPrimitiveID;
    writerBlock.timingPrimitiveID = other.writerBlock.timingPrimitiveID;
    // Brings the lost-storage flag along with the text. A flag already set on this side stays set
    // even if the other name is good.
    writerBlock.factoryClassName = other.writerBlock.factoryClassName;
    writerBlock.identifier = other.writerBlock.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAO_DMAWriterSettings::~tAO_DMAWriterSettings() = default;

tAO_DMAWriterSettings* tAO_DMAWriterSettings::createByClass(const nQOBJ100::tClass& cls,
                                                            int32_t& status) {
    return nQVELR100::createByClass<tAO_DMAWriterSettings>(cls, status);
}

void tAO_DMAWriterSettings::setFactoryClassName(std::string_view name,
                                                nQSTAT100::tStatus2& status) {
    // Reports a loss from an earlier assignment; the merge after the assignment reports one from
    // this call. A good assignment does not clear the flag, so a name that failed once keeps
    // failing.
    writerBlock.factoryClassName.mergeFlag(status);
    writerBlock.factoryClassName.assign(name);
    writerBlock.factoryClassName.mergeFlag(status);
}

nQOBJ100::iCloneable* tAO_DMAWriterSettings::clone(int32_t& status) const {
    writerBlock.factoryClassName.mergeFlag(status);
    // There is no early return: the frame's clone receives the status with the name's error
    // already in it.
    return tSettingsFrame::clone(status);
}

void tAO_DMAWriterSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    writer.writeI32(continuousFlag, status);
    writer.writeU32(attribute6202Value, status);
    writerBlock.factoryClassName.mergeFlag(status);
    // The block is written as a whole or not begun: an error in the first two fields skips all
    // five of its members, while the base part below is still called with the failed status.
    if (status >= 0) {
        writer.writeU32(writerBlock.transferCoordinatorPrimitiveID, status);
        writer.writeU32(writerBlock.bufferDMATapPrimitiveID, status);
        writer.writeU32(writerBlock.timingPrimitiveID, status);
        writer.writeString(writerBlock.factoryClassName.get(), status);
        writerBlock.identifier.writeExternal(writer, status);
    }
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAO_DMAWriterSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    writerBlock.factoryClassName.mergeFlag(status);
    if (status < 0) return;
    reader.readI32(continuousFlag, status);
    reader.readU32(attribute6202Value, status);
    writerBlock.factoryClassName.mergeFlag(status);
    // After a failed read of the first two fields, the links, the name and the identifier all keep
    // their old values.
    if (status >= 0) {
        reader.readU32(writerBlock.transferCoordinatorPrimitiveID, status);
        reader.readU32(writerBlock.bufferDMATapPrimitiveID, status);
        reader.readU32(writerBlock.timingPrimitiveID, status);
        // The name is swapped in after a good read, so a failed one leaves the old text in place.
        writerBlock.factoryClassName.read(reader, status);
        writerBlock.identifier.readExternal(reader, status);
        writerBlock.factoryClassName.mergeFlag(status);
    }
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
