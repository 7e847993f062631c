// Changes of an expert's attributes that stand or fall together: the framework opens a
// transaction, sets the attributes one by one, and then keeps or undoes the lot.
#pragma once

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iAttributeTransaction : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Remembers the attributes as they are now. One transaction at a time.
    virtual void beginAttributeTransaction(nQSTAT100::tStatus2& status) = 0;
    // Keeps every change made since the transaction began.
    virtual void commitAttributeTransaction(nQSTAT100::tStatus2& status) = 0;
    // Puts the attributes back as the transaction found them, on a committed task through
    // their committal strategies.
    virtual void rollBackAttributeTransaction(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
