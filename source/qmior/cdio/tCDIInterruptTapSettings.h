// Settings of the interrupt tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDIInterruptTapSettings : public tSettingsFrame<tCDIInterruptTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIInterruptTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIInterruptTapSettings";

    tCDIInterruptTapSettings() = default;
    tCDIInterruptTapSettings& operator=(const tCDIInterruptTapSettings& other);
    ~tCDIInterruptTapSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    uint32_t kernelStreamPart = kNoPrimitiveID;
    uint32_t fifoPart = kNoPrimitiveID;
    uint32_t doubleFIFO = 0;
    int32_t mode = 3;
    uint32_t interruptThreshold = 0;
    uint32_t samples = 0;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
