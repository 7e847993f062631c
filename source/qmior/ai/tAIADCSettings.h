// Settings of the analog input converter, identified as (device GUID, "AIADC", 0).
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAIADCSettings : public tSettingsFrame<tAIADCSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIADCSettings";

    tAIADCSettings() = default;
    // Throws std::bad_alloc, leaving the object as it was, when the list cannot be copied.
    tAIADCSettings& operator=(const tAIADCSettings& other);
    ~tAIADCSettings() override;

    // The identifier, the list (count, elements), linkedPrimitiveID, then the base part. A
    // list whose storage cannot be had while reading is -50352.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;
    std::vector<uint32_t> values;  // committed empty by the library
    uint32_t linkedPrimitiveID = kNoPrimitiveID;
};

}  // namespace nQVELR100
