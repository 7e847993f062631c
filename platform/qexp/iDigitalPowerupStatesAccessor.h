// The driver client's answer to which device expert programs a board's digital power-up states.
#pragma once
#include <string>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iDigitalPowerupStatesAccessor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // The registered class name of that expert; left as it was when the board has none.
    virtual void getPowerupDeviceExpertClassName(std::string& className,
                                                 nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
