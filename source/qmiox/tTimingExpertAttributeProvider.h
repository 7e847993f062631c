// Presents a timing expert as an attribute provider, for one run of an attribute initializer. Built
// on the caller's stack; the expert is not owned.
#pragma once

#include "qexp/iAttributeProvider.h"
#include "qexp/iTimingExpert.h"

namespace nQVELX100 {

class tTimingExpertAttributeProvider : public nQEXP200::iAttributeProvider {
  public:
    explicit tTimingExpertAttributeProvider(nQEXP200::iTimingExpert& expert) : mExpert(&expert) {}

    // Both forward to the expert unchanged.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        return mExpert->queryTimingAttributePtr(id, status);
    }
    nQEXP200::iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) override {
        return mExpert->queryTimingAttributePtr(id, channel, status);
    }

  private:
    nQEXP200::iTimingExpert* mExpert;
};

}  // namespace nQVELX100
