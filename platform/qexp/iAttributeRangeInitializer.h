// Gives the attributes of a provider their defaults and ranges; created by class name.
#pragma once

#include "qexp/iAttributeProvider.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iAttributeRangeInitializer : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    virtual void initialize(iAttributeProvider& provider, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
