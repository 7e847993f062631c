// Settings of the analog input device FIFO, identified as (device GUID, "AIDeviceFIFO", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIDeviceFIFOSettings : public tSettingsFrame<tAIDeviceFIFOSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIDeviceFIFOSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIDeviceFIFOSettings";
    static constexpr uint32_t kWriteLine = 76;
    static constexpr uint32_t kReadLine = 111;

    tAIDeviceFIFOSettings() = default;
    tAIDeviceFIFOSettings& operator=(const tAIDeviceFIFOSettings& other);
    ~tAIDeviceFIFOSettings() override;

    // The fields in declaration order, the identifier, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // How the FIFO requests transfers, and the second part of that choice.
    int32_t requestMode = 0;
    int32_t requestSubMode = 0;
    uint32_t transferRequestSize = 1;  // samples per transfer request
    uint32_t transferKind = 0;         // 0 immediate, 1 interrupts, 2 DMA
    uint32_t dmaRequestThreshold = 0;
    uint32_t modelFIFOOption = 0;
    uint32_t linkedPrimitiveID = kNoPrimitiveID;
    nQRTL100::tGeneralIdentifier identifier;
};

}  // namespace nQVELR100
