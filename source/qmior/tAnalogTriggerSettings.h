// Settings of the board's analog trigger circuit: the watched signal, the condition and the two
// comparator levels as DAC codes.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAnalogTriggerSettings : public tSettingsFrame<tAnalogTriggerSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAnalogTriggerSettings";

    tAnalogTriggerSettings() = default;
    tAnalogTriggerSettings& operator=(const tAnalogTriggerSettings& other);
    ~tAnalogTriggerSettings() override;

    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    int32_t sourceSelector = 0;
    // 0, 1, 3 or 4 for level and edge triggers, 2 for a window, -1 for any other mode.
    int32_t condition = 0;
    uint16_t firstLevel = 0;
    uint16_t secondLevel = 0;
    int32_t coupling = 0;
    uint32_t channelNumber = 0;
    uint32_t linkedPart = kNoPrimitiveID;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
