#include "qmiox/tMIOAttributeMap.h"

#include <new>

#include "qmior/status.h"

namespace nQVELX100 {
namespace {
constexpr const char* kSourceFile = "tMIOAttributeMap";
}  // namespace

tMIOAttributeMap::tMIOAttributeMap(const iAttributeHash* hash, nQEXP200::iTaskFacade* owner,
                                   nQSTAT100::tStatus2& status) {
    initialize(hash, owner, status);
}

tMIOAttributeMap::~tMIOAttributeMap() = default;

void tMIOAttributeMap::initialize(const iAttributeHash* hash, nQEXP200::iTaskFacade* owner,
                                  nQSTAT100::tStatus2& status) {
    mHash = hash;
    mOwner = owner;
    mEntries.clear();
    mAllocationFailed = false;
    try {
        mEntries.resize(hash != nullptr ? hash->size() : 0, nullptr);
    } catch (const std::bad_alloc&) {
        mAllocationFailed = true;
    }
    if (mAllocationFailed) nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
}

void tMIOAttributeMap::registerAttribute(nQEXP200::tAttributeBase& attribute,
                                         nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    attribute.setOwner(mOwner);
    const uint32_t index = _slotOf(attribute.getID());
    if (index == iAttributeHash::kNotFound) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 76);
        return;
    }
    if (mEntries[index] != nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 80);
        return;
    }
    mEntries[index] = &attribute;
}

nQEXP200::iAttribute* tMIOAttributeMap::getAttributePtr(nQATTR100::tAttributeID id,
                                                        nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    const uint32_t index = _slotOf(id);
    return index == iAttributeHash::kNotFound ? nullptr : mEntries[index];
}

nQEXP200::iAttribute* tMIOAttributeMap::getAttributePtr(
    nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>&,
    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    return getAttributePtr(id, status);
}

void tMIOAttributeMap::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                        nQSTAT100::tStatus2& status) const {
    if (status.isFatal() || mHash == nullptr) return;
    for (const uint32_t* id = mHash->begin(); id != mHash->end(); ++id) {
        if (status.isFatal()) return;
        const uint32_t index = _slotOf(*id);
        if (index == iAttributeHash::kNotFound || mEntries[index] == nullptr) continue;
        mEntries[index]->exportUserDesiredValue(writer, status);
    }
}

void tMIOAttributeMap::markAllVerified() {
    // Only attributes registered through registerAttribute are held.
    for (nQEXP200::iAttribute* entry : mEntries)
        if (entry != nullptr) static_cast<nQEXP200::tAttributeBase*>(entry)->setChangeWord(1);
}

}  // namespace nQVELX100
