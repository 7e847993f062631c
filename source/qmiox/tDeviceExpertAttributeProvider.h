// Presents a device expert, through its accessor, as an attribute provider, for one run of an
// attribute initializer. Built on the caller's stack; the expert is not owned.
#pragma once

#include "qexp/iAttributeProvider.h"
#include "qexp/iDeviceExpertAccessor.h"

namespace nQVELX100 {

class tDeviceExpertAttributeProvider : public nQEXP200::iAttributeProvider {
  public:
    explicit tDeviceExpertAttributeProvider(nQEXP200::iDeviceExpertAccessor& accessor)
        : mAccessor(&accessor) {}

    // Both forward to the expert unchanged.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        return mAccessor->queryDeviceAttributePtr(id, status);
    }
    nQEXP200::iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) override {
        return mAccessor->queryDeviceAttributePtr(id, channel, status);
    }

  private:
    nQEXP200::iDeviceExpertAccessor* mAccessor;
};

}  // namespace nQVELX100
