/*
 * Turns attribute IDs, values and device GUIDs into report items that explain a failed operation.
 * The add methods of both description classes end in addItem or addIntrinsic, which build a
 * temporary reportable and pass it to addReportItem under an item kind. They hand down the
 * description's own mStatus, so trouble met while describing an error is recorded there. Once that
 * status is fatal, later additions do nothing.
 */
#include "qmior/tGenericStatusDescription.h"

#include <new>

#include "qmior/status.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELR100::nQGLORN_1_0 {
namespace {

using nQSTAT100::tIntrinsicTypeReportable;
using nQSTAT100::tStatus2;
using nQSTAT100::tStatus2Description;

// Builds the reportable and adds it; storage that cannot be had lands in `status`.
template <class tReportable, class... tArgs>
void addItem(tStatus2Description& description, tStatus2& status, uint32_t kind, tArgs&&... args) {
    // Checked per item, not per pair: if the second item of a pair fails, the description keeps an
    // attribute ID without its value.
    if (status.isFatal()) return;
    try {
        tReportable value(std::forward<tArgs>(args)...);
        setCode(status, description.addReportItem(kind, value));
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

// Separate from addItem because this reportable's constructor takes the status and records a
// failed copy of the value there instead of throwing.
template <class T>
void addIntrinsic(tStatus2Description& description, tStatus2& status, uint32_t kind,
                  const T& value) {
    if (status.isFatal()) return;
    try {
        tIntrinsicTypeReportable<T> reportable(value, status);
        // After a failed copy the reportable holds an empty list; without this check it would be
        // added as an item that shows no value.
        if (status.isFatal()) return;
        setCode(status, description.addReportItem(kind, reportable));
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

}  // namespace

tGenericStatusDescription::~tGenericStatusDescription() = default;

void tGenericStatusDescription::addU32Item(uint32_t kind, uint32_t value) {
    addIntrinsic<uint32_t>(*this, mStatus, kind, value);
}
void tGenericStatusDescription::addDoubleReportItem(uint32_t kind, double value) {
    addIntrinsic<double>(*this, mStatus, kind, value);
}
// The kind is fixed here, while the other single-item methods take it from the caller.
void tGenericStatusDescription::addGUIDItem(const nQOBJ100::tGUID& guid) {
    addItem<nQSTAT100::tGUIDReportable>(*this, mStatus, kItemDeviceGUID, guid);
}
void tGenericStatusDescription::addPropertyIDItem(uint32_t kind, uint32_t attributeID) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kind, attributeID);
}
// Adds two items in a fixed order, the attribute ID and then the value. The value's reportable
// gets the attribute ID as well, since the bare integer does not say which enumeration it belongs
// to.
void tGenericStatusDescription::addPropertyAndEnumValue(uint32_t attributeID, int32_t value) {
    addPropertyIDItem(kItemAttributeID, attributeID);
    addItem<nQSTAT100::tEnumPropertyReportable>(*this, mStatus, kItemAttributeValue, attributeID,
                                                value);
}
// The text carries no attribute ID of its own; only the item added just before it tells which
// attribute it belongs to.
void tGenericStatusDescription::addPropertyAndStringValue(uint32_t attributeID,
                                                          const std::u16string& value) {
    addPropertyIDItem(kItemAttributeID, attributeID);
    addIntrinsic<std::u16string>(*this, mStatus, kItemAttributeValue, value);
}
void tGenericStatusDescription::addPropertyAndDoubleValue(uint32_t attributeID, double value) {
    addPropertyIDItem(kItemAttributeID, attributeID);
    addIntrinsic<double>(*this, mStatus, kItemAttributeValue, value);
}

tConflictingAttributesStatusDescription::~tConflictingAttributesStatusDescription() = default;

// One call adds one pair: the ID under kItemAttributeID, then the value under
// kItemConflictingValue. Describing a conflict between two attributes takes two calls and gives
// four items, in which each value follows its ID.
void tConflictingAttributesStatusDescription::addConflictingEnumAttribute(uint32_t attributeID,
                                                                          int32_t value) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kItemAttributeID, attributeID);
    addItem<nQSTAT100::tEnumPropertyReportable>(*this, mStatus, kItemConflictingValue, attributeID,
                                                value);
}
void tConflictingAttributesStatusDescription::addConflictingU32Attribute(uint32_t attributeID,
                                                                         uint32_t value) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kItemAttributeID, attributeID);
    addIntrinsic<uint32_t>(*this, mStatus, kItemConflictingValue, value);
}
void tConflictingAttributesStatusDescription::addConflictingDoubleAttribute(uint32_t attributeID,
                                                                            double value) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kItemAttributeID, attributeID);
    addIntrinsic<double>(*this, mStatus, kItemConflictingValue, value);
}
// The value type selects the reportable's class, and isEqual treats different classes as unequal,
// so 5 added here does not match 5 added through the 32-bit method.
void tConflictingAttributesStatusDescription::addConflictingU64Attribute(uint32_t attributeID,
                                                                         uint64_t value) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kItemAttributeID, attributeID);
    addIntrinsic<uint64_t>(*this, mStatus, kItemConflictingValue, value);
}
void tConflictingAttributesStatusDescription::addConflictingStringAttribute(
    uint32_t attributeID, const std::u16string& value) {
    addItem<nQSTAT100::tPropertyIDReportable>(*this, mStatus, kItemAttributeID, attributeID);
    addIntrinsic<std::u16string>(*this, mStatus, kItemConflictingValue, value);
}

}  // namespace nQVELR100::nQGLORN_1_0
