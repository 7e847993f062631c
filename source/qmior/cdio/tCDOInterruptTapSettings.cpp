/*
 * Adds transferCount to the shared interrupt tap fields through three hooks, which the frame base
 * runs after samples and before identifier.
 */
#include "qmior/cdio/tCDOInterruptTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOInterruptTapSettings, nQRTL100::tPrimitiveSettings)

tCDOInterruptTapSettings& tCDOInterruptTapSettings::operator=(
    const tCDOInterruptTapSettings& other) {
    assign(other);
    return *this;
}

tCDOInterruptTapSettings::~tCDOInterruptTapSettings() = default;

// Runs only for distinct objects, because assign returns early when source and target are the
// same.
void tCDOInterruptTapSettings::assignDirectionFields(const tCDOInterruptTapSettings& other) {
    transferCount = other.transferCount;
}

void tCDOInterruptTapSettings::writeDirectionFields(nQOBJ100::iObjectWriter& writer,
                                                    int32_t& status) const {
    writer.writeU32(transferCount, status);
}

// Must consume exactly the one word writeDirectionFields emits, or identifier would be read from
// the wrong position.
void tCDOInterruptTapSettings::readDirectionFields(nQOBJ100::iObjectReader& reader,
                                                   int32_t& status) {
    reader.readU32(transferCount, status);
}

}  // namespace nQVELR100
