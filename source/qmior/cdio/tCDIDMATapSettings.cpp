/*
 * Defines the DMA tap settings' class frame and destructor, with assignment handing the copying to
 * assign.
 */
#include "qmior/cdio/tCDIDMATapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIDMATapSettings, nQRTL100::tPrimitiveSettings)

tCDIDMATapSettings& tCDIDMATapSettings::operator=(const tCDIDMATapSettings& other) {
    assign(other);
    return *this;
}

tCDIDMATapSettings::~tCDIDMATapSettings() = default;

}  // namespace nQVELR100
