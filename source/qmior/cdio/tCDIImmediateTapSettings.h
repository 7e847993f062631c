// Settings of the immediate tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/fixedPointPeriod.h"
#include "qmior/cdio/tClockedDigitalSettingsFrames.h"

namespace nQVELR100 {

class tCDIImmediateTapSettings : public tCDImmediateTapSettingsFrame<tCDIImmediateTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIImmediateTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIImmediateTapSettings";
    // Lines of the local status for writing and for reading.
    static constexpr uint32_t kWriteLine = 27;
    static constexpr uint32_t kReadLine = 42;

    tCDIImmediateTapSettings() = default;
    tCDIImmediateTapSettings& operator=(const tCDIImmediateTapSettings& other);
    ~tCDIImmediateTapSettings() override;

    // Signed 64.64 seconds: the integer half, then the fraction; between the single-point words
    // and the identifier.
    tFixedPointPeriod samplePeriod;

  private:
    friend class tCDImmediateTapSettingsFrame<tCDIImmediateTapSettings>;
    void assignDirectionFields(const tCDIImmediateTapSettings& other);
    void writeDirectionFields(nQOBJ100::iObjectWriter& writer, int32_t& status) const;
    void readDirectionFields(nQOBJ100::iObjectReader& reader, int32_t& status);
};

}  // namespace nQVELR100
