/*
 * Adds a sample period to the settings shared through the frame template, which is a friend so
 * that it can reach the private copy, write and read functions here. A further field would need a
 * place in all three.
 */
#include "qmior/cdio/tCDIImmediateTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIImmediateTapSettings, nQRTL100::tPrimitiveSettings)

tCDIImmediateTapSettings& tCDIImmediateTapSettings::operator=(
    const tCDIImmediateTapSettings& other) {
    assign(other);
    return *this;
}

tCDIImmediateTapSettings::~tCDIImmediateTapSettings() = default;

void tCDIImmediateTapSettings::assignDirectionFields(const tCDIImmediateTapSettings& other) {
    samplePeriod = other.samplePeriod;
}

void tCDIImmediateTapSettings::writeDirectionFields(nQOBJ100::iObjectWriter& writer,
                                                    int32_t& status) const {
    // Integer half first, then fraction; readDirectionFields must keep this order or the halves
    // would be swapped.
    writeSplitU64(writer, samplePeriod.integerPart, status);
    writeSplitU64(writer, samplePeriod.fraction, status);
}

void tCDIImmediateTapSettings::readDirectionFields(nQOBJ100::iObjectReader& reader,
                                                   int32_t& status) {
    readSplitU64(reader, samplePeriod.integerPart, status);
    readSplitU64(reader, samplePeriod.fraction, status);
}

}  // namespace nQVELR100
