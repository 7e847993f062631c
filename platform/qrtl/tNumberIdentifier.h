// A resource identifier that is one signed number, -1 when not given.
#pragma once
#include <cstdint>

#include "qrtl/iResourceIdentifier.h"

namespace nQRTL100 {

// Adds one signed number to the virtual identifier base; the typed operator== compares it
// directly, while equalTo accepts a base reference.
class tNumberIdentifier : public virtual iResourceIdentifier {
    QOBJ_CLASS_FRAME()
  public:
    tNumberIdentifier() = default;
    explicit tNumberIdentifier(int32_t number) : mNumber(number) {}
    // The virtual base tObject is initialised here because the most derived class does it; a base
    // class's own initialiser for it would be ignored.
    tNumberIdentifier(const tNumberIdentifier& other)
        : nQOBJ100::tObject(other), iResourceIdentifier(other), mNumber(other.mNumber) {}
    tNumberIdentifier& operator=(const tNumberIdentifier& other) {
        if (this != &other) mNumber = other.mNumber;
        return *this;
    }
    ~tNumberIdentifier() override;

    int32_t getNumber() const { return mNumber; }
    void setNumber(int32_t number) { mNumber = number; }
    bool operator==(const tNumberIdentifier& other) const { return mNumber == other.mNumber; }

    uint64_t getHashCode() const override;
    uint32_t equalTo(const iResourceIdentifier& other) const override;
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // One i32.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    // The default is also a value setNumber accepts, so a number set to -1 looks the same as one
    // never given.
    int32_t mNumber = -1;
};

}  // namespace nQRTL100
