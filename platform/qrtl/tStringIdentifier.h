// A resource identifier that is one narrow name. A name whose storage could not be had leaves
// the allocation-failed flag set instead of throwing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "qrtl/iResourceIdentifier.h"

namespace nQRTL100 {

class tStringIdentifier : public virtual iResourceIdentifier {
    QOBJ_CLASS_FRAME()
  public:
    // Starts with an empty buffer; a failure to get it only sets the flag.
    tStringIdentifier();
    // Copies the name; a failure only sets the flag.
    tStringIdentifier(const tStringIdentifier& other);
    tStringIdentifier& operator=(const tStringIdentifier& other);
    ~tStringIdentifier() override;

    // Answers false, with the flag set and the name emptied, when the copy failed.
    bool setName(std::string_view name);
    const std::string& getName() const { return mName; }
    bool isAllocationFailed() const { return mAllocationFailed; }
    bool operator==(const tStringIdentifier& other) const { return mName == other.mName; }

    uint64_t getHashCode() const override;
    uint32_t equalTo(const iResourceIdentifier& other) const override;
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // One string; a name that could not be stored is -50352 and nothing is written.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    std::string mName;
    bool mAllocationFailed = false;
};

}  // namespace nQRTL100
