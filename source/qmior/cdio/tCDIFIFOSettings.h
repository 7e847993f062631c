// Settings of the device FIFO part of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDIFIFOSettings : public tSettingsFrame<tCDIFIFOSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIFIFOSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIFIFOSettings";

    tCDIFIFOSettings() = default;
    tCDIFIFOSettings& operator=(const tCDIFIFOSettings& other);
    ~tCDIFIFOSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    int32_t conditionCode = 0;
    uint32_t secondWord = 1;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
