// Disabling and enabling a device through its driver client.
#pragma once

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class iDriverClientCompatibilityAdapter : public virtual nQOBJ100::tObject {
  public:
    // The address of this static word is what _getClassIDWord returns, so the class is told apart
    // by that address and the word may have only one definition in a program.
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    virtual void disable(nQSTAT100::tStatus2& status) = 0;
    virtual void enable(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQRTL100
