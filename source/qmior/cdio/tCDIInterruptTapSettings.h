// Settings of the interrupt tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDIInterruptTapSettings : public tCDInterruptTapSettingsFrame<tCDIInterruptTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIInterruptTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIInterruptTapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 26;
    static constexpr uint32_t kReadLine = 39;

    tCDIInterruptTapSettings() = default;
    tCDIInterruptTapSettings& operator=(const tCDIInterruptTapSettings& other);
    ~tCDIInterruptTapSettings() override;
};

}  // namespace nQVELR100
