/*
 * Copies and streams the output tap's count and threshold through hooks the frame base calls
 * between mode and secondIdentifier.
 */
#include "qmior/cdio/tCDODMATapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDODMATapSettings, nQRTL100::tPrimitiveSettings)

tCDODMATapSettings& tCDODMATapSettings::operator=(const tCDODMATapSettings& other) {
    assign(other);
    return *this;
}

tCDODMATapSettings::~tCDODMATapSettings() = default;

void tCDODMATapSettings::assignDirectionFields(const tCDODMATapSettings& other) {
    count = other.count;
    threshold = other.threshold;
}

// Keep this order equal to readDirectionFields; the values go out without names, so changing one
// side alone would swap them on reading.
void tCDODMATapSettings::writeDirectionFields(nQOBJ100::iObjectWriter& writer,
                                              int32_t& status) const {
    writer.writeU32(count, status);
    writer.writeU32(threshold, status);
}

void tCDODMATapSettings::readDirectionFields(nQOBJ100::iObjectReader& reader, int32_t& status) {
    reader.readU32(count, status);
    reader.readU32(threshold, status);
}

}  // namespace nQVELR100
