// Settings of the immediate tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cdio/fixedPointPeriod.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDIImmediateTapSettings : public tSettingsFrame<tCDIImmediateTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIImmediateTapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIImmediateTapSettings";

    tCDIImmediateTapSettings() = default;
    tCDIImmediateTapSettings& operator=(const tCDIImmediateTapSettings& other);
    ~tCDIImmediateTapSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    uint32_t fifoPart = kNoPrimitiveID;
    uint32_t fifoSize = 0;
    int32_t mode = 3;
    uint32_t samples = 0;
    uint32_t singlePoint = 0;
    uint32_t singlePointAgain = 0;
    // Signed 64.64 seconds: the integer half, then the fraction.
    tFixedPointPeriod samplePeriod;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
