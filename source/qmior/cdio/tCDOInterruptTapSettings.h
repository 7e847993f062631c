// Settings of the interrupt tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDOInterruptTapSettings : public tSettingsFrame<tCDOInterruptTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDOInterruptTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDOInterruptTapSettings";

    tCDOInterruptTapSettings() = default;
    tCDOInterruptTapSettings& operator=(const tCDOInterruptTapSettings& other);
    ~tCDOInterruptTapSettings() override;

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
    uint32_t transferCount = 0;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
