/*
 * Copies and streams a settings object made of eight 32-bit words, an identifier, a 64-bit value
 * and a base part. Writing and reading go through the parts in the same sequence, so a change to
 * one must be made in the other or the stream no longer matches. One status runs through the whole
 * sequence.
 */
#include "qmior/tChangeDetectionSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tChangeDetectionSettings, nQRTL100::tPrimitiveSettings)

tChangeDetectionSettings& tChangeDetectionSettings::operator=(
    const tChangeDetectionSettings& other) {
    if (this == &other) return *this;
    firstWord = other.firstWord;
    secondWord = other.secondWord;
    identifier = other.identifier;
    thirdWord = other.thirdWord;
    fourthWord = other.fourthWord;
    fifthWord = other.fifthWord;
    sixthWord = other.sixthWord;
    seventhWord = other.seventhWord;
    eighthWord = other.eighthWord;
    wideValue = other.wideValue;
    // A hand-written assignment does not copy the base by itself; without this call the old base
    // settings would stay.
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tChangeDetectionSettings::~tChangeDetectionSettings() = default;

// No check of its own: the writer, the identifier and the base part honour an error.
void tChangeDetectionSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                             int32_t& status) const {
    writer.writeU32(firstWord, status);
    writer.writeU32(secondWord, status);
    writer.writeU32(thirdWord, status);
    // The stream has the identifier after the third word, although the class declares it before
    // that word.
    identifier.writeExternal(writer, status);
    writer.writeU32(fourthWord, status);
    writer.writeU32(fifthWord, status);
    writer.writeU32(sixthWord, status);
    writer.writeU32(seventhWord, status);
    writer.writeU32(eighthWord, status);
    writer.writeU64(wideValue, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tChangeDetectionSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    // Nothing here restores old values: fields read before a failure keep what was read.
    reader.readU32(firstWord, status);
    reader.readU32(secondWord, status);
    reader.readU32(thirdWord, status);
    identifier.readExternal(reader, status);
    reader.readU32(fourthWord, status);
    reader.readU32(fifthWord, status);
    reader.readU32(sixthWord, status);
    reader.readU32(seventhWord, status);
    reader.readU32(eighthWord, status);
    reader.readU64(wideValue, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100
