// An attribute provider for initializer tests: it owns the attributes the test gives it and
// records every id it is asked for, in order, found or not.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "qexp/iAttributeProvider.h"
#include "qexp/tAttributeBase.h"

namespace nQVELRU_TEST {

class tRecordingAttributeProvider : public nQEXP200::iAttributeProvider {
  public:
    tRecordingAttributeProvider();

    // A new attribute of that type under the id (replacing one held before); state 3, unset.
    template <class tAttr>
    tAttr& add(nQATTR100::tAttributeID id) {
        auto attribute = std::make_unique<tAttr>(id);
        tAttr& held = *attribute;
        mAttributes[id] = std::move(attribute);
        return held;
    }

    // The attribute held under the id as that type; null when none or of another type.
    template <class tAttr>
    tAttr* find(nQATTR100::tAttributeID id) const {
        auto it = mAttributes.find(id);
        return it == mAttributes.end() ? nullptr : dynamic_cast<tAttr*>(it->second.get());
    }

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) override;

    const std::vector<nQATTR100::tAttributeID>& requests() const { return mRequests; }
    void clearRequests() { mRequests.clear(); }
    // True when a request could not be recorded for want of storage.
    bool requestsLost() const { return mRequestsLost; }

  private:
    std::map<nQATTR100::tAttributeID, std::unique_ptr<nQEXP200::tAttributeBase>> mAttributes;
    std::vector<nQATTR100::tAttributeID> mRequests;
    bool mRequestsLost = false;
};

}  // namespace nQVELRU_TEST
