// The resource identifier of a settings object: a device GUID, a primitive type name and a
// number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "qobj/tGUID.h"
#include "qrtl/tGUIDIdentifier.h"
#include "qrtl/tNumberIdentifier.h"
#include "qrtl/tStringIdentifier.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class tGeneralIdentifier : public virtual iResourceIdentifier {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kNameSourceFile = "includes/qrtl/tStringIdentifier";
    static constexpr uint32_t kNameSourceLine = 126;

    // Zero GUID, empty name, -1.
    tGeneralIdentifier() = default;
    // A name that cannot be copied is -50352 (when the status is good) and leaves the flag set.
    tGeneralIdentifier(const nQOBJ100::tGUID& guid, std::string_view primitiveTypeName,
                       int32_t number, nQSTAT100::tStatus2& status);
    // Default members, then assignment.
    tGeneralIdentifier(const tGeneralIdentifier& other);
    tGeneralIdentifier& operator=(const tGeneralIdentifier& other);
    ~tGeneralIdentifier() override;

    bool operator==(const tGeneralIdentifier& other) const;
    bool operator!=(const tGeneralIdentifier& other) const { return !(*this == other); }
    bool isAllocationFailed() const { return mName.isAllocationFailed(); }

    const nQOBJ100::tGUID& getGUID() const { return mGUID.getGUID(); }
    const std::string& getPrimitiveTypeName() const { return mName.getName(); }
    int32_t getNumber() const { return mNumber.getNumber(); }
    void setGUID(const nQOBJ100::tGUID& guid) { mGUID.setGUID(guid); }
    // -50352 as the constructor when the name cannot be copied.
    void setPrimitiveTypeName(std::string_view name, nQSTAT100::tStatus2& status);
    void setNumber(int32_t number) { mNumber.setNumber(number); }

    uint64_t getHashCode() const override;
    uint32_t equalTo(const iResourceIdentifier& other) const override;
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The GUID (four u32), the name (string), the number (i32).
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    tGUIDIdentifier mGUID;
    tStringIdentifier mName;
    tNumberIdentifier mNumber;
};

}  // namespace nQRTL100
