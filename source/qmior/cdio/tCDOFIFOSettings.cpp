/*
 * Assignment goes through the frame base's assign, which copies every field and ignores
 * self-assignment.
 */
#include "qmior/cdio/tCDOFIFOSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOFIFOSettings, nQRTL100::tPrimitiveSettings)

tCDOFIFOSettings& tCDOFIFOSettings::operator=(const tCDOFIFOSettings& other) {
    assign(other);
    return *this;
}

tCDOFIFOSettings::~tCDOFIFOSettings() = default;

}  // namespace nQVELR100
