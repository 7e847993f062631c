// A task's timing expert as the framework reaches it.
#pragma once

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iTimingExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slot 0: the experts answer null.
    virtual nQOBJ100::tObject* reservedTimingQuery0(nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryTimingAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                nQSTAT100::tStatus2& status) = 0;
    // Slot 3: the experts answer null.
    virtual nQOBJ100::tObject* reservedTimingQuery3(nQSTAT100::tStatus2& status) = 0;
    // Slot 4: the experts do nothing.
    virtual void reservedTimingOperation4(nQSTAT100::tStatus2& status) = 0;
    virtual void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                        nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
