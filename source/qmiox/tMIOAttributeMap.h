// An expert's attributes by id: a fixed table of attribute pointers indexed by the expert's
// attribute hash. The attributes are members of the expert; the map neither owns nor frees them.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/iAttributeProvider.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttributeBase.h"
#include "qmiox/iAttributeHash.h"
#include "qobj/iObjectStream.h"

namespace nQVELX100 {

class tMIOAttributeMap : public nQEXP200::iAttributeProvider {
  public:
    // No hash and no owner: finds nothing until initialize.
    tMIOAttributeMap() = default;
    tMIOAttributeMap(const iAttributeHash* hash, nQEXP200::iTaskFacade* owner,
                     nQSTAT100::tStatus2& status);
    tMIOAttributeMap(const tMIOAttributeMap&) = delete;
    tMIOAttributeMap& operator=(const tMIOAttributeMap&) = delete;
    ~tMIOAttributeMap() override;

    // Stores hash and owner and sizes the table to the hash; -50352 when the table cannot be
    // had. The table is emptied first.
    void initialize(const iAttributeHash* hash, nQEXP200::iTaskFacade* owner,
                    nQSTAT100::tStatus2& status);

    // The attribute takes the map's owner and the slot of its id: -50150 when the id is not the
    // hash's or its slot is taken (the first registration stays).
    void registerAttribute(nQEXP200::tAttributeBase& attribute, nQSTAT100::tStatus2& status);

    // Null for an id the map does not hold; never reports.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    // The channel name plays no part.
    nQEXP200::iAttribute* getAttributePtr(
        nQATTR100::tAttributeID id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) override;

    // The user-desired value of every registered attribute, in the hash's iteration order.
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) const;

    // Sets the verified mark of every registered attribute.
    void markAllVerified();

    const iAttributeHash* getHash() const { return mHash; }
    nQEXP200::iTaskFacade* getOwner() const { return mOwner; }

  private:
    // kNotFound unless the id has a slot in the table. Inline: every lookup runs it, and an
    // out-of-line member of a shared library is called through its procedure linkage table.
    uint32_t _slotOf(nQATTR100::tAttributeID id) const {
        if (mHash == nullptr) return iAttributeHash::kNotFound;
        const uint32_t index = mHash->indexOf(id);
        if (index == iAttributeHash::kNotFound || index >= mEntries.size())
            return iAttributeHash::kNotFound;
        return index;
    }

    const iAttributeHash* mHash = nullptr;
    std::vector<nQEXP200::iAttribute*> mEntries;
    bool mAllocationFailed = false;
    nQEXP200::iTaskFacade* mOwner = nullptr;
};

}  // namespace nQVELX100
