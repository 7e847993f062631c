// Settings of the DMA tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDODMATapSettings : public tCDDMATapSettingsFrame<tCDODMATapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDODMATapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDODMATapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 24;
    static constexpr uint32_t kReadLine = 37;

    tCDODMATapSettings() = default;
    tCDODMATapSettings& operator=(const tCDODMATapSettings& other);
    ~tCDODMATapSettings() override;

    // Between mode and the second identifier.
    uint32_t count = 0;
    uint32_t threshold = 0;

  private:
    friend class tCDDMATapSettingsFrame<tCDODMATapSettings>;
    void assignDirectionFields(const tCDODMATapSettings& other);
    void writeDirectionFields(nQOBJ100::iObjectWriter& writer, int32_t& status) const;
    void readDirectionFields(nQOBJ100::iObjectReader& reader, int32_t& status);
};

}  // namespace nQVELR100
