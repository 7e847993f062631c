// Settings of the analog input tap that moves samples from the device FIFO by DMA, identified
// as (device GUID, "AIDMATap", 0).
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIDMATapSettings : public tSettingsFrame<tAIDMATapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIDMATapSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIDMATapSettings";
    static constexpr uint32_t kWriteLine = 72;
    static constexpr uint32_t kReadLine = 99;

    tAIDMATapSettings() = default;
    tAIDMATapSettings& operator=(const tAIDMATapSettings& other);
    ~tAIDMATapSettings() override;

    // The fields in declaration order, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    uint32_t fifoPrimitiveID = kNoPrimitiveID;
    // The buffer library's DMA transfer coordinator and its own DMA tap, in this order on the
    // stream (the DMA input expert's answers at its slots 43 and 42).
    uint32_t transferCoordinatorPrimitiveID = kNoPrimitiveID;
    uint32_t bufferDMATapPrimitiveID = kNoPrimitiveID;
    uint32_t finiteTransferFlag = 0;
    uint32_t bulkTransferFlag = 0;
    nQRTL100::tGeneralIdentifier secondIdentifier;  // left default by the library
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;  // the device expert puts the device flag (0 or 1) here
};

}  // namespace nQVELR100
