// Settings of the part that lets a hardware-timed analog output task wait for the next
// sample clock before each write.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"

namespace nQVELR100 {

class tAOWaitForNextSampleClockSettings : public tSettingsFrame<tAOWaitForNextSampleClockSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAOWaitForNextSampleClockSettings";

    tAOWaitForNextSampleClockSettings() = default;
    tAOWaitForNextSampleClockSettings& operator=(const tAOWaitForNextSampleClockSettings& other);
    ~tAOWaitForNextSampleClockSettings() override;

    // Fields 1 to 3; the link and the device flag only while the status is still good; then
    // the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint32_t attribute8941Value = 100;  // at least 10 once filled
    uint32_t attribute8942Value = 0;
    int32_t waitMode = 1;  // 0 to 3
    uint32_t linkedPrimitiveID = kNoPrimitiveID;
    uint32_t deviceFlag = 0;  // 1 when the device's property 0x58C00025 reads non-zero
};

}  // namespace nQVELR100
