// Settings of the analog input subsystem part, identified as (device GUID, "AISubsystem", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAISubsystemSettings : public tSettingsFrame<tAISubsystemSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAISubsystemSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAISubsystemSettings";
    static constexpr uint32_t kWriteLine = 60;
    static constexpr uint32_t kReadLine = 80;

    tAISubsystemSettings() = default;
    tAISubsystemSettings& operator=(const tAISubsystemSettings& other);
    ~tAISubsystemSettings() override;

    // The identifier, timingFlag, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    // 1 when the subsystem is started by its own control (sample timing without a start
    // trigger), else 0.
    uint32_t timingFlag = 1;
};

}  // namespace nQVELR100
