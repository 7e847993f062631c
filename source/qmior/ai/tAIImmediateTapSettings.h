// Settings of an analog input tap that reads single scans on demand or while waiting for the
// next sample clock. The device expert keeps four, identified as (device GUID, one of
// "AIImmediateTap", "AIImmediateDMATap", "AIImmediateTapUser", "AIImmediateDMATapUser", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tFixedPoint64x64.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIImmediateTapSettings : public tSettingsFrame<tAIImmediateTapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIImmediateTapSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIImmediateTapSettings";
    static constexpr uint32_t kWriteLine = 101;
    static constexpr uint32_t kReadLine = 174;

    tAIImmediateTapSettings() = default;
    tAIImmediateTapSettings& operator=(const tAIImmediateTapSettings& other);
    ~tAIImmediateTapSettings() override;

    // The fields in declaration order (the sample period as four u32, most significant
    // first), then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint64_t readerProcessID = 0;
    uint32_t untimedFlag = 1;
    uint32_t attribute8985Flag = 0;
    uint32_t attribute8941Value = 100;
    uint32_t attribute8942Value = 0;
    uint32_t usesWaitForNextSampleClock = 0;
    // Attribute 8754: 12523 -> 2, 12524 -> 1, 12525 -> 3, anything else 0xFFFFFFFF.
    uint32_t attribute8754Code = 1;
    uint32_t reserved1 = 0xFFFFFFFF;
    uint32_t reserved2 = 4;
    uint32_t modelValueA = 0;
    uint32_t modelValueB = 0;
    uint32_t modelLastIndexA = 0;
    uint32_t modelLastIndexB = 0;
    uint32_t modelValid = 0;
    uint32_t linkedPrimitiveID = kNoPrimitiveID;
    uint32_t linkKind = 0;  // 2 when linkedPrimitiveID came from a link
    tFixedPoint64x64 samplePeriod;
    uint32_t reserved3 = 1;
    uint32_t scanSizeInBytes = 0;
    uint32_t reserved4 = 0;
    // The device expert puts the device flag (0 or 1) here.
    uint32_t reserved5 = 0;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
