// A resource identifier of the runtime: hashable, comparable, chained to a next identifier.
#pragma once
#include <cstdint>

#include "qobj/iCloneable.h"
#include "qobj/tObject.h"

namespace nQRTL100 {

class iResourceIdentifier : public virtual nQOBJ100::iCloneableExternalizable,
                            public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override {
        return nQOBJ100::castThroughBases<iResourceIdentifier, nQOBJ100::tObject>(this, classID);
    }

    virtual uint64_t getHashCode() const = 0;
    // 1 when the other identifier is of the same class and names the same resource, else 0.
    virtual uint32_t equalTo(const iResourceIdentifier& other) const = 0;
    // The link is not owned; copies and clones do not carry it.
    virtual iResourceIdentifier* getNextIdentifier() const { return mNext; }
    virtual void setNextIdentifier(iResourceIdentifier* next) { mNext = next; }

  protected:
    iResourceIdentifier() = default;
    iResourceIdentifier(const iResourceIdentifier&) : nQOBJ100::tObject() {}
    iResourceIdentifier& operator=(const iResourceIdentifier&) { return *this; }

  private:
    iResourceIdentifier* mNext = nullptr;
};

}  // namespace nQRTL100
