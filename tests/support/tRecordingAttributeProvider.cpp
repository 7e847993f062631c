/*
 * Logs each attribute request before looking it up, so ids that are not held appear in the log
 * too.
 */
#include "support/tRecordingAttributeProvider.h"

#include <new>

namespace nQVELRU_TEST {

// Room for 256 ids up front keeps ordinary recording from allocating.
tRecordingAttributeProvider::tRecordingAttributeProvider() { mRequests.reserve(256); }

nQEXP200::iAttribute* tRecordingAttributeProvider::getAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2&) {
    // Never throws into the code under test, also while allocations are made to fail.
    try {
        mRequests.push_back(id);
    } catch (const std::bad_alloc&) {
        mRequestsLost = true;
    }
    // The lookup runs even when recording failed.
    auto it = mAttributes.find(id);
    return it == mAttributes.end() ? nullptr : it->second.get();
}

nQEXP200::iAttribute* tRecordingAttributeProvider::getAttributePtr(
    nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>&,
    nQSTAT100::tStatus2& status) {
    // The channel is ignored; both overloads share one log.
    return getAttributePtr(id, status);
}

}  // namespace nQVELRU_TEST
