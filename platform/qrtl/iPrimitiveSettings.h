// The settings of one runtime part (a primitive), as the runtime recreates and reads them.
#pragma once
#include <cstdint>

#include "qobj/iCloneable.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class iPrimitiveSettings : public virtual nQOBJ100::iCloneableExternalizable,
                           public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override {
        return nQOBJ100::castThroughBases<iPrimitiveSettings, nQOBJ100::tObject>(this, classID);
    }

    virtual void setRuntimePrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getRuntimePrimitiveID(nQSTAT100::tStatus2& status) const = 0;
};

}  // namespace nQRTL100
