// A resource identifier that is one GUID.
#pragma once
#include "qobj/tGUID.h"
#include "qrtl/iResourceIdentifier.h"

namespace nQRTL100 {

// Adds one GUID to the virtual identifier base; copying, comparing and streaming all work on that
// single value.
class tGUIDIdentifier : public virtual iResourceIdentifier {
    QOBJ_CLASS_FRAME()
  public:
    tGUIDIdentifier() = default;
    explicit tGUIDIdentifier(const nQOBJ100::tGUID& guid) : mGUID(guid) {}
    // As the most derived class, this one constructs the virtual bases itself, so tObject has to
    // be named here; left out, it would be default-constructed instead of copied.
    tGUIDIdentifier(const tGUIDIdentifier& other)
        : nQOBJ100::tObject(other), iResourceIdentifier(other), mGUID(other.mGUID) {}
    tGUIDIdentifier& operator=(const tGUIDIdentifier& other) {
        // Only the GUID is assigned; no base assignment runs.
        if (this != &other) mGUID = other.mGUID;
        return *this;
    }
    ~tGUIDIdentifier() override;

    const nQOBJ100::tGUID& getGUID() const { return mGUID; }
    void setGUID(const nQOBJ100::tGUID& guid) { mGUID = guid; }
    // Takes another GUID identifier only; equalTo is the form for a base reference.
    bool operator==(const tGUIDIdentifier& other) const { return mGUID == other.mGUID; }

    uint64_t getHashCode() const override;
    uint32_t equalTo(const iResourceIdentifier& other) const override;
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Four u32 words.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    nQOBJ100::tGUID mGUID;
};

}  // namespace nQRTL100
