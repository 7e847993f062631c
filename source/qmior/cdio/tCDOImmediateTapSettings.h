// Settings of the immediate tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDOImmediateTapSettings : public tCDImmediateTapSettingsFrame<tCDOImmediateTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDOImmediateTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDOImmediateTapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 26;
    static constexpr uint32_t kReadLine = 39;

    tCDOImmediateTapSettings() = default;
    tCDOImmediateTapSettings& operator=(const tCDOImmediateTapSettings& other);
    ~tCDOImmediateTapSettings() override;
};

}  // namespace nQVELR100
