// A device's answers to the framework's device attribute queries (capabilities such as rates,
// ranges and supported modes). A driver client hands it out from its interface query.
#pragma once
#include <cstdint>

#include "qexp/iValue.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDEV100 {

class iDeviceAttributes : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // Assigns the answer for the attribute to the value; the qualifier names a physical channel
    // or port where the attribute is per channel. An attribute not answered leaves an error in
    // the status.
    virtual void getAttribute(uint32_t& id,
                              const nQSTR100::tCaseInsensitiveBasicString<char16_t>& qualifier,
                              nQVAL100::iValue& value, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQDEV100
