// Settings of the analog input tap that moves samples from the device FIFO by interrupts into
// the kernel-mode input buffer, identified as (device GUID, "AIInterruptTap", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIInterruptTapSettings : public tSettingsFrame<tAIInterruptTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIInterruptTapSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIInterruptTapSettings";
    static constexpr uint32_t kWriteLine = 59;
    static constexpr uint32_t kReadLine = 82;

    tAIInterruptTapSettings() = default;
    tAIInterruptTapSettings& operator=(const tAIInterruptTapSettings& other);
    ~tAIInterruptTapSettings() override;

    // The identifier, the two linked parts, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    uint32_t kernelBufferPrimitiveID = kNoPrimitiveID;  // the kernel-mode buffer input stream
    uint32_t fifoPrimitiveID = kNoPrimitiveID;
};

}  // namespace nQVELR100
