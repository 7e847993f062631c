// Settings of the DMA tap of a clocked digital input stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDIDMATapSettings : public tSettingsFrame<tCDIDMATapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDIDMATapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDIDMATapSettings";

    tCDIDMATapSettings() = default;
    tCDIDMATapSettings& operator=(const tCDIDMATapSettings& other);
    ~tCDIDMATapSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t firstDMAPart = kNoPrimitiveID;
    uint32_t secondDMAPart = kNoPrimitiveID;
    int32_t mode = 0;
    nQRTL100::tGeneralIdentifier secondIdentifier;
};

}  // namespace nQVELR100
