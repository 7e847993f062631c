// Settings of a reference-voltage (calibration DAC) controller part, identified as
// (device GUID, "AIRefVoltageController" or "AORefVoltageController", 0).
#pragma once
#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tRefVoltageControllerSettings : public tSettingsFrame<tRefVoltageControllerSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRefVoltageControllerSettings";
    static constexpr const char* kSourceFile = "qmior/eeprom/tRefVoltageControllerSettings";

    tRefVoltageControllerSettings() = default;
    tRefVoltageControllerSettings& operator=(const tRefVoltageControllerSettings& other);
    ~tRefVoltageControllerSettings() override;

    // The identifier, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
