// Resource identifier of a line-filter resource: a GUID and 24 filter words.
#pragma once
#include <array>
#include <cstdint>

#include "package/tClassFrame.h"
#include "qobj/tGUID.h"
#include "qrtl/iResourceIdentifier.h"

namespace nQVELR100 {

class tDravikLineFilterIdentifier : public virtual nQRTL100::iResourceIdentifier {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikLineFilterIdentifier";
    static constexpr uint32_t kDefaultFilterWord = 4;

    tDravikLineFilterIdentifier();
    tDravikLineFilterIdentifier(const tDravikLineFilterIdentifier&) = delete;
    tDravikLineFilterIdentifier& operator=(const tDravikLineFilterIdentifier&) = delete;
    ~tDravikLineFilterIdentifier() override;

    // The exclusive-or of the 24 words, each sign-extended to 64 bits; the GUID does not
    // enter.
    uint64_t getHashCode() const override;
    // 1 when the other is of this class with the same GUID and the same 24 words.
    uint32_t equalTo(const nQRTL100::iResourceIdentifier& other) const override;
    // The GUID and the words; the next-identifier link stays with this object.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The GUID, the 16 first words, the 8 second words.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQOBJ100::tGUID guid;
    std::array<uint32_t, 16> firstFilterWords;
    std::array<uint32_t, 8> secondFilterWords;
};

}  // namespace nQVELR100
