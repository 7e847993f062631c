// Settings of the frequency-output part of the newer boards: a pulse generator dividing one of
// two derived timebases.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tDravikFREQOUTPrimitiveSettings : public tSettingsFrame<tDravikFREQOUTPrimitiveSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikFREQOUTPrimitiveSettings";

    tDravikFREQOUTPrimitiveSettings() = default;
    tDravikFREQOUTPrimitiveSettings& operator=(const tDravikFREQOUTPrimitiveSettings& other);
    ~tDravikFREQOUTPrimitiveSettings() override;

    // The base part comes first in this stream.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    // 0 divides half the counter timebase, 1 a two-hundredth of it.
    uint32_t slowTimebase = 0;
    // The divider 1 to 16; 16 is held as 0.
    uint16_t divider = 1;
};

}  // namespace nQVELR100
