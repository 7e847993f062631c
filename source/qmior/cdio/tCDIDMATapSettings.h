// Settings of the DMA tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDIDMATapSettings : public tCDDMATapSettingsFrame<tCDIDMATapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIDMATapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIDMATapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 22;
    static constexpr uint32_t kReadLine = 33;

    tCDIDMATapSettings() = default;
    tCDIDMATapSettings& operator=(const tCDIDMATapSettings& other);
    ~tCDIDMATapSettings() override;
};

}  // namespace nQVELR100
