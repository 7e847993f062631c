// The framework's way into a device expert's parts and attributes.
#pragma once

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iDeviceExpertAccessor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // The object part of the member that implements the class, or null.
    virtual nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                    nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryDeviceAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
