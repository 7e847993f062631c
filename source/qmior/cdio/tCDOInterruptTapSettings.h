// Settings of the interrupt tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDOInterruptTapSettings : public tCDInterruptTapSettingsFrame<tCDOInterruptTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDOInterruptTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDOInterruptTapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 27;
    static constexpr uint32_t kReadLine = 41;

    tCDOInterruptTapSettings() = default;
    tCDOInterruptTapSettings& operator=(const tCDOInterruptTapSettings& other);
    ~tCDOInterruptTapSettings() override;

    // Between samples and the identifier.
    uint32_t transferCount = 0;

  private:
    friend class tCDInterruptTapSettingsFrame<tCDOInterruptTapSettings>;
    void assignDirectionFields(const tCDOInterruptTapSettings& other);
    void writeDirectionFields(nQOBJ100::iObjectWriter& writer, int32_t& status) const;
    void readDirectionFields(nQOBJ100::iObjectReader& reader, int32_t& status);
};

}  // namespace nQVELR100
