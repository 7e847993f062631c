// Presents a channel expert as an attribute provider, for one run of an attribute initializer.
// Built on the caller's stack; the expert is not owned.
#pragma once

#include "qexp/iAttributeProvider.h"
#include "qexp/iChannelExpert.h"

namespace nQVELX100 {

class tChannelExpertAttributeProvider : public nQEXP200::iAttributeProvider {
  public:
    explicit tChannelExpertAttributeProvider(nQEXP200::iChannelExpert& expert) : mExpert(&expert) {}

    // Both forward to the expert unchanged.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        return mExpert->queryChannelAttributePtr(id, status);
    }
    nQEXP200::iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) override {
        return mExpert->queryChannelAttributePtr(id, channel, status);
    }

  private:
    nQEXP200::iChannelExpert* mExpert;
};

}  // namespace nQVELX100
