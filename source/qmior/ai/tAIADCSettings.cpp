/*
 * Copies the converter's settings between objects and moves them to and from a stream. The write
 * and read methods pass the same parts in the same order, so a change to one needs the same change
 * in the other. Both return at once when the status is already negative.
 */
#include "qmior/ai/tAIADCSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIADCSettings, nQRTL100::tPrimitiveSettings)

tAIADCSettings& tAIADCSettings::operator=(const tAIADCSettings& other) {
    if (this != &other) {
        // The list is copied before a member changes, so a std::bad_alloc from this copy leaves
        // the object untouched.
        std::vector<uint32_t> copiedValues(other.values);
        identifier = other.identifier;
        values.swap(copiedValues);
        linkedPrimitiveID = other.linkedPrimitiveID;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIADCSettings::~tAIADCSettings() = default;

void tAIADCSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    identifier.writeExternal(writer, status);
    writeU32List(writer, values, status);
    writer.writeU32(linkedPrimitiveID, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAIADCSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    identifier.readExternal(reader, status);
    readU32List(reader, values, status);
    reader.readU32(linkedPrimitiveID, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
