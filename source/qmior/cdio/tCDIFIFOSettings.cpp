/*
 * Defines the FIFO settings' class frame and destructor; assignment leaves the copying to assign.
 */
#include "qmior/cdio/tCDIFIFOSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIFIFOSettings, nQRTL100::tPrimitiveSettings)

tCDIFIFOSettings& tCDIFIFOSettings::operator=(const tCDIFIFOSettings& other) {
    assign(other);
    return *this;
}

tCDIFIFOSettings::~tCDIFIFOSettings() = default;

}  // namespace nQVELR100
