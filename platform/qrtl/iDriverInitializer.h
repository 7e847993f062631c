// Brings a board up when the framework starts its device.
#pragma once

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qrtl/tDriverProxy.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class iDriverInitializer : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    virtual void initialize(tDriverProxy& proxy, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQRTL100
