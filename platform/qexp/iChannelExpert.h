// One link of a task's channel chain. The framework links each channel expert to a parent and
// a child and asks any of them for attributes and interfaces. It has no object-broker part of
// its own.
#pragma once

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iChannelExpert {
  public:
    virtual ~iChannelExpert() = default;
    virtual void setChildChannelExpert(iChannelExpert& child, nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryChannelAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) = 0;
    virtual iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                 nQSTAT100::tStatus2& status) = 0;
    // The first expert up the chain (this one first) that implements the class; null when none.
    virtual nQOBJ100::tObject* queryChannelExpertInterfaceChainToParent(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) = 0;
    // The same down the chain.
    virtual nQOBJ100::tObject* queryChannelExpertInterfaceChainToChild(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) = 0;
    virtual void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                         nQSTAT100::tStatus2& status) const = 0;
};

}  // namespace nQEXP200
