// Settings of the DMA tap of a clocked digital output stream.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tCDODMATapSettings : public tSettingsFrame<tCDODMATapSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tCDODMATapSettings";
    static constexpr const char* kSourceFile = "qmior/cdio/tCDODMATapSettings";

    tCDODMATapSettings() = default;
    tCDODMATapSettings& operator=(const tCDODMATapSettings& other);
    ~tCDODMATapSettings() override;

    // The fields in order, then the base part, against a local status.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t firstDMAPart = kNoPrimitiveID;
    uint32_t secondDMAPart = kNoPrimitiveID;
    int32_t mode = 0;
    uint32_t count = 0;
    uint32_t threshold = 0;
    nQRTL100::tGeneralIdentifier secondIdentifier;
};

}  // namespace nQVELR100
