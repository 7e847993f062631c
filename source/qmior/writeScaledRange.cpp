/*
 * Writes a range as two scaled values in a row; the call order is the layout, so the maximum
 * begins at byte 8, after the minimum's 4 + 2 + 2 bytes.
 */
#include "qmior/writeScaledRange.h"

namespace nQVELR100 {

void writeScaledRange(nQRTL100::iControlParameterBlock& block, const tScaledRange& range,
                      nQSTAT100::tStatus2& status) {
    for (const tScaledValue* value : {&range.minimum, &range.maximum}) {
        block.writeI32(value->mantissa, status);
        block.writeI16(value->exponent, status);
        block.writeI16(value->unit, status);
    }
}

}  // namespace nQVELR100
