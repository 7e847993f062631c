// Settings of a board's EEPROM part, identified as (device GUID, "tEEPROM", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tEEPROMSettings : public tSettingsFrame<tEEPROMSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tEEPROMSettings";
    static constexpr const char* kSourceFile = "qmior/eeprom/tEEPROMSettings";

    tEEPROMSettings() = default;
    tEEPROMSettings& operator=(const tEEPROMSettings& other);
    ~tEEPROMSettings() override;

    // The identifier, the linked part (u32), then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    // Runtime primitive id of a linked part; nothing in the library links one.
    uint32_t linkedPrimitiveID = kNoPrimitiveID;
};

}  // namespace nQVELR100
