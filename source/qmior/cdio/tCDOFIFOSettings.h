// Settings of the device FIFO part of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDOFIFOSettings : public tCDFIFOSettingsFrame<tCDOFIFOSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDOFIFOSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDOFIFOSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 20;
    static constexpr uint32_t kReadLine = 29;

    tCDOFIFOSettings() = default;
    tCDOFIFOSettings& operator=(const tCDOFIFOSettings& other);
    ~tCDOFIFOSettings() override;
};

}  // namespace nQVELR100
