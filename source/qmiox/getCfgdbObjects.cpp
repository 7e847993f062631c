/*
 * Fetches objects that a store object refers to and wraps each returned pointer in an owning
 * holder at once. Failures travel through the status, and a status that already holds an error
 * stops both functions before they ask the store.
 */
#include "qmiox/getCfgdbObjects.h"

#include <new>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"

namespace nQVELX100 {
namespace {
constexpr const char* kSource = "qmiox/getCfgdbObjects";
}

nCFGDB::IcfgdbObjectEZPtr getCfgdbObjectProperty(nCFGDB::IcfgdbObject* object, uint32_t key,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    if (object == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return {};
    }
    nCFGDB::IcfgdbObject* found = nullptr;
    const HRESULT result = object->getObjectProperty(key, &found);
    // Attached before the result is tested, so a reference handed out along with a failing answer
    // is still released on the early return.
    auto held = nCFGDB::IcfgdbObjectEZPtr::attach(found);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, kSource, __LINE__);
        return {};
    }
    return held;
}

void getCfgdbChildObjects(nCFGDB::IcfgdbObject* object, uint32_t listKey,
                          std::vector<nCFGDB::IcfgdbObjectEZPtr>& children,
                          nQSTAT100::tStatus2& status) {
    // Cleared ahead of the status check, so the caller never finds children of an earlier call,
    // even when nothing is fetched.
    children.clear();
    if (status.code < 0) return;
    if (object == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    uint32_t count = 0;
    HRESULT result = object->getChildCount(listKey, &count);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, kSource, __LINE__);
        return;
    }
    // The count is the store's word: nothing is reserved by it, and the list grows only by the
    // children really fetched.
    for (uint32_t index = 0; index < count; ++index) {
        nCFGDB::IcfgdbObject* child = nullptr;
        result = object->getChild(listKey, index, &child);
        auto held = nCFGDB::IcfgdbObjectEZPtr::attach(child);
        if (FAILED(result)) {
            // Children fetched so far stay in the list: with a count of 3 and a failure at index
            // 1, the caller gets one child and an error.
            setCfgdbFailure(status, result, kSource, __LINE__);
            return;
        }
        try {
            // If the list cannot grow, the holder still owns the child and releases it on return.
            children.push_back(std::move(held));
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
            return;
        }
    }
}

}  // namespace nQVELX100
