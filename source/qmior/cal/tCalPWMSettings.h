// Settings of the calibration PWM part, identified as (device GUID, "CalibrationPWM", 0).
#pragma once
#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCalPWMSettings : public tSettingsFrame<tCalPWMSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCalPWMSettings";

    tCalPWMSettings() = default;
    tCalPWMSettings& operator=(const tCalPWMSettings& other);
    ~tCalPWMSettings() override;

    // The identifier, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
