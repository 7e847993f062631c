/*
 * Assignment uses the frame base's assign; this class hides no direction hook, so the stream holds
 * only shared fields.
 */
#include "qmior/cdio/tCDOImmediateTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDOImmediateTapSettings, nQRTL100::tPrimitiveSettings)

tCDOImmediateTapSettings& tCDOImmediateTapSettings::operator=(
    const tCDOImmediateTapSettings& other) {
    assign(other);
    return *this;
}

tCDOImmediateTapSettings::~tCDOImmediateTapSettings() = default;

}  // namespace nQVELR100
