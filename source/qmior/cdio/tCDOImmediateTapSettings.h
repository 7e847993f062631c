// Settings of the immediate tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDOImmediateTapSettings : public tSettingsFrame<tCDOImmediateTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDOImmediateTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDOImmediateTapSettings";

    tCDOImmediateTapSettings() = default;
    tCDOImmediateTapSettings& operator=(const tCDOImmediateTapSettings& other);
    ~tCDOImmediateTapSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    uint32_t fifoPart = kNoPrimitiveID;
    uint32_t fifoSize = 0;
    int32_t mode = 3;
    uint32_t samples = 0;
    uint32_t singlePoint = 0;
    uint32_t singlePointAgain = 0;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
