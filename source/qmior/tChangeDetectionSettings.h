// Settings of a digital change-detection part. Nothing in this library fills one; the class is
// registered so that the framework and runtimes can create, stream and clone it.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tChangeDetectionSettings : public tSettingsFrame<tChangeDetectionSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tChangeDetectionSettings";

    tChangeDetectionSettings() = default;
    tChangeDetectionSettings& operator=(const tChangeDetectionSettings& other);
    ~tChangeDetectionSettings() override;

    // Three words, the identifier, five words, the 64-bit value, the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint32_t firstWord = 0xFFFFFFFF;
    uint32_t secondWord = 0xFFFFFFFF;
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t thirdWord = 0xFFFFFFFF;
    uint32_t fourthWord = 0;
    uint32_t fifthWord = 0;
    uint32_t sixthWord = 0;
    uint32_t seventhWord = 0;
    uint32_t eighthWord = 0;
    uint64_t wideValue = 0;
};

}  // namespace nQVELR100
