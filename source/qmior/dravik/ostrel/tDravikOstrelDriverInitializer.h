// Brings up a newer (Dravik) board: copies its EEPROM calibration image into the
// hardware-configuration store.
#pragma once

#include "package/tClassFrame.h"
#include "qrtl/iDriverInitializer.h"

namespace nQVELR100 {

class tDravikOstrelDriverInitializer : public nQRTL100::iDriverInitializer {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikOstrelDriverInitializer";

    tDravikOstrelDriverInitializer() = default;
    ~tDravikOstrelDriverInitializer() override;

    // A simulated board, or one whose simulation flag cannot be had, gets nothing (a failed 19
    // stays in the status). Otherwise the product is checked against the model table and the
    // calibration image copied through the board's EEPROM storage, which is closed at the end
    // under a status that is dropped.
    void initialize(nQRTL100::tDriverProxy& proxy, nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELR100
