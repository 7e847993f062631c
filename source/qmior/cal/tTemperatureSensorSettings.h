// Settings of the on-board temperature sensor part, identified as (device GUID,
// "TemperatureSensor", 0).
#pragma once
#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tTemperatureSensorSettings : public tSettingsFrame<tTemperatureSensorSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tTemperatureSensorSettings";

    tTemperatureSensorSettings() = default;
    tTemperatureSensorSettings& operator=(const tTemperatureSensorSettings& other);
    ~tTemperatureSensorSettings() override;

    // The identifier, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
