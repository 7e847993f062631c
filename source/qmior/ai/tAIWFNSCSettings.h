// Settings of the analog input part that waits for the next sample clock, identified as
// (device GUID, "AIWFNSCPrimitive", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIWFNSCSettings : public tSettingsFrame<tAIWFNSCSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIWFNSCSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIWFNSCSettings";
    static constexpr uint32_t kWriteLine = 68;
    static constexpr uint32_t kReadLine = 99;

    tAIWFNSCSettings() = default;
    tAIWFNSCSettings& operator=(const tAIWFNSCSettings& other);
    ~tAIWFNSCSettings() override;

    // The fields in declaration order, the identifier, then the base part. The first two are
    // written signed and read back unsigned: the same 32 bits either way.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    int32_t attribute8942Value = 0;
    // The wait mode: 12523 -> 0, 12524 -> 1, 12525 -> 2, 12547 -> 3, anything else 0.
    int32_t waitModeCode = 1;
    uint32_t attribute8941Value = 100;
    uint32_t reserved1 = 1;
    uint32_t deviceValue = 0;  // the device flag (0 or 1) of the device expert
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
