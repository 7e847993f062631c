// Finds an expert's attributes by id.
#pragma once

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iAttributeProvider {
  public:
    virtual ~iAttributeProvider() = default;
    // In the framework's slot order: the channel form first.
    // The attribute of that id of the named channel.
    virtual iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) = 0;
    // Null when the provider has no attribute of that id.
    virtual iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                        nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQEXP200
