// A board's signal-routing network as the routing library reads it: a reference-counted object
// that answers the decompressed topography information while it is acquired. The plug-in
// implements these interfaces.
#pragma once

#include "qobj/iCloneable.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTX210 {

class tTopographyInformation;

class iTopography : public virtual nQOBJ100::iCloneableExternalizable,
                    public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
};

}  // namespace nQRTX210

namespace nQRTX230 {

class iReferenceCountingTopography : public nQRTX210::iTopography {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // Null while no reference is held; read without a lock.
    virtual nQRTX210::tTopographyInformation* getTopographyInformation() = 0;
    // Every release follows an acquire of the same caller.
    virtual void acquire(nQSTAT100::tStatus2& status) = 0;
    virtual void release(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQRTX230
