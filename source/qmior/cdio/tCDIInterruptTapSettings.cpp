/*
 * Defines the interrupt tap settings' class frame and destructor, and has assignment pass the
 * copying on to assign.
 */
#include "qmior/cdio/tCDIInterruptTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIInterruptTapSettings, nQRTL100::tPrimitiveSettings)

tCDIInterruptTapSettings& tCDIInterruptTapSettings::operator=(
    const tCDIInterruptTapSettings& other) {
    assign(other);
    return *this;
}

tCDIInterruptTapSettings::~tCDIInterruptTapSettings() = default;

}  // namespace nQVELR100
