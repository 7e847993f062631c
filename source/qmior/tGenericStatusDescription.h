// Status descriptions of the utility library: report items added with their own status, so
// building a description never changes the status of the failing operation.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELR100::nQGLORN_1_0 {

// Report item kinds.
inline constexpr uint32_t kItemDeviceGUID = 1;
inline constexpr uint32_t kItemValidValues = 19;
// Marks the value in a conflict pair; the value of a single attribute goes under
// kItemAttributeValue.
inline constexpr uint32_t kItemConflictingValue = 25;
inline constexpr uint32_t kItemName = 30;
inline constexpr uint32_t kItemRequestedValue = 36;
// Used by both description classes for the item that comes before an attribute's value.
inline constexpr uint32_t kItemAttributeID = 43;
inline constexpr uint32_t kItemAttributeValue = 83;
inline constexpr uint32_t kItemRangeMaximum = 115;
inline constexpr uint32_t kItemRangeMinimum = 116;
inline constexpr uint32_t kItemTimeout = 200;

// Describes a failure through single items or through one attribute with its value. The add
// methods return nothing, so getOwnStatus is the way to learn that an item could not be added.
class tGenericStatusDescription : public nQSTAT100::tStatus2Description {
  public:
    tGenericStatusDescription() = default;
    ~tGenericStatusDescription() override;

    // The kind is stored as given, without a check against the constants above.
    void addU32Item(uint32_t kind, uint32_t value);
    void addDoubleReportItem(uint32_t kind, double value);
    void addGUIDItem(const nQOBJ100::tGUID& guid);
    void addPropertyIDItem(uint32_t kind, uint32_t attributeID);
    void addPropertyAndEnumValue(uint32_t attributeID, int32_t value);
    void addPropertyAndStringValue(uint32_t attributeID, const std::u16string& value);
    void addPropertyAndDoubleValue(uint32_t attributeID, double value);

    // Allocation failures met while adding items.
    const nQSTAT100::tStatus2& getOwnStatus() const { return mStatus; }

  protected:
    // Passed to every add method; a fatal code here blocks the items that follow.
    nQSTAT100::tStatus2 mStatus;
};

// Describes attributes whose values exclude one another, with one call per attribute. It does not
// derive from tGenericStatusDescription, so it keeps a status of its own and offers only the
// paired methods.
class tConflictingAttributesStatusDescription : public nQSTAT100::tStatus2Description {
  public:
    tConflictingAttributesStatusDescription() = default;
    ~tConflictingAttributesStatusDescription() override;

    void addConflictingEnumAttribute(uint32_t attributeID, int32_t value);
    void addConflictingU32Attribute(uint32_t attributeID, uint32_t value);
    void addConflictingDoubleAttribute(uint32_t attributeID, double value);
    void addConflictingU64Attribute(uint32_t attributeID, uint64_t value);
    void addConflictingStringAttribute(uint32_t attributeID, const std::u16string& value);

    // Tells whether the list of conflicts is complete; the failing operation's status is not
    // touched by the add methods.
    const nQSTAT100::tStatus2& getOwnStatus() const { return mStatus; }

  private:
    nQSTAT100::tStatus2 mStatus;
};

}  // namespace nQVELR100::nQGLORN_1_0
