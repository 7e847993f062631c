// Settings of the device FIFO part of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDIFIFOSettings : public tCDFIFOSettingsFrame<tCDIFIFOSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIFIFOSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIFIFOSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 20;
    static constexpr uint32_t kReadLine = 29;

    tCDIFIFOSettings() = default;
    tCDIFIFOSettings& operator=(const tCDIFIFOSettings& other);
    ~tCDIFIFOSettings() override;
};

}  // namespace nQVELR100
