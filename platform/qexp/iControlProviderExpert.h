// The control operations an expert contributes to each phase of a committed task.
#pragma once

#include "qexp/iItemAdder.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {
struct tControlOperation;
}

namespace nQEXP200 {

class iControlProviderExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    using tAdder = iItemAdder<nQRTL100::tControlOperation>;
    virtual void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    virtual void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    virtual void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    virtual void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
