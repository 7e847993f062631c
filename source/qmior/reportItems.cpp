/*
 * Builds report items for a status description: each public function picks a reportable type and
 * an item kind, then hands both to one of two private helpers. The helpers skip the work when the
 * status is already fatal, construct the reportable, add it to the description and record the
 * resulting code in the status. Property values and ids go through `add`, and plain numbers and
 * strings through `addIntrinsic`, as single values or as lists. A failed allocation ends as a code
 * in the status and does not leave as std::bad_alloc.
 */
#include "qmior/reportItems.h"

#include <new>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELX100 {
namespace {

using nQSTAT100::tIntrinsicTypeReportable;
using nQVELR100::nQGLORN_1_0::kItemAttributeValue;
using nQVELR100::nQGLORN_1_0::kItemValidValues;

// The arguments after the kind go straight to the reportable's constructor, so one helper serves
// reportables with different constructors, such as attribute id plus value, or attribute id alone.
template <class tReportable, class... tArgs>
void add(nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status, uint32_t kind,
         tArgs&&... args) {
    if (status.isFatal()) return;
    try {
        // Construction sits inside the try as well, because building the reportable may allocate
        // just as adding it may.
        tReportable value(std::forward<tArgs>(args)...);
        // setCode keeps the recording rules: a 0 result leaves the status as it was, a warning is
        // taken only over success, and an error replaces a warning.
        nQVELR100::setCode(status, description.addReportItem(kind, value));
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// T is the element type and is named by the caller, while tValue is deduced. That lets the same
// helper take one value or a vector: addU64ReportItem passes a uint64_t and addU64ListReportItem a
// vector of them, both with T = uint64_t.
template <class T, class tValue>
void addIntrinsic(nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status,
                  uint32_t kind, const tValue& value) {
    if (status.isFatal()) return;
    try {
        tIntrinsicTypeReportable<T> reportable(value, status);
        // The constructor reports into the status, unlike those used by `add`, so the check is
        // repeated here: a reportable whose construction failed must not reach the description.
        if (status.isFatal()) return;
        nQVELR100::setCode(status, description.addReportItem(kind, reportable));
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace

void addEnumValueReportItem(uint32_t kind, uint32_t attributeID, int32_t value,
                            nQSTAT100::tStatus2Description& description,
                            nQSTAT100::tStatus2& status) {
    add<nQSTAT100::tEnumPropertyReportable>(description, status, kind, attributeID, value);
}

void addEnumListReportItem(uint32_t attributeID, const std::vector<int32_t>& values,
                           nQSTAT100::tStatus2Description& description,
                           nQSTAT100::tStatus2& status) {
    // The short form fixes the kind to the valid-values item; the two overloads are told apart by
    // their number of arguments.
    addEnumListReportItem(kItemValidValues, attributeID, values, description, status);
}

void addEnumListReportItem(uint32_t kind, uint32_t attributeID, const std::vector<int32_t>& values,
                           nQSTAT100::tStatus2Description& description,
                           nQSTAT100::tStatus2& status) {
    add<nQSTAT100::tEnumPropertyReportable>(description, status, kind, attributeID, values);
}

void addPropertyIDReportItem(uint32_t kind, uint32_t attributeID,
                             nQSTAT100::tStatus2Description& description,
                             nQSTAT100::tStatus2& status) {
    add<nQSTAT100::tPropertyIDReportable>(description, status, kind, attributeID);
}

void addU32ReportItem(uint32_t kind, uint32_t value, nQSTAT100::tStatus2Description& description,
                      nQSTAT100::tStatus2& status) {
    addIntrinsic<uint32_t>(description, status, kind, value);
}

void addU64ReportItem(nQSTAT100::tStatus2Description& description, uint32_t kind, uint64_t value,
                      nQSTAT100::tStatus2& status) {
    addIntrinsic<uint64_t>(description, status, kind, value);
}

void addU64ListReportItem(uint32_t kind, const std::vector<uint64_t>& values,
                          nQSTAT100::tStatus2Description& description,
                          nQSTAT100::tStatus2& status) {
    addIntrinsic<uint64_t>(description, status, kind, values);
}

void addDoubleValueReportItem(uint32_t kind, double value,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status) {
    addIntrinsic<double>(description, status, kind, value);
}

void addDoubleListReportItem(const std::vector<double>& values,
                             nQSTAT100::tStatus2Description& description,
                             nQSTAT100::tStatus2& status) {
    addIntrinsic<double>(description, status, kItemValidValues, values);
}

void addWStringReportItem(uint32_t kind, std::u16string value,
                          nQSTAT100::tStatus2Description& description,
                          nQSTAT100::tStatus2& status) {
    addIntrinsic<std::u16string>(description, status, kind, value);
}

void addWStringListReportItem(const std::vector<std::u16string>& values,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status) {
    addWStringListReportItem(kItemValidValues, values, description, status);
}

void addWStringListReportItem(uint32_t kind, const std::vector<std::u16string>& values,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status) {
    addIntrinsic<std::u16string>(description, status, kind, values);
}

// The kind is fixed to the attribute-value item. A value of 3 is added together with its attribute
// id, while -1 goes in as the plain number 4294967295, without the id.
void addEnumOrNumberReportItem(uint32_t attributeID, int32_t value,
                               nQSTAT100::tStatus2Description& description,
                               nQSTAT100::tStatus2& status) {
    if (value >= 0)
        add<nQSTAT100::tEnumPropertyReportable>(description, status, kItemAttributeValue,
                                                attributeID, value);
    else
        addIntrinsic<uint32_t>(description, status, kItemAttributeValue,
                               static_cast<uint32_t>(value));
}

}  // namespace nQVELX100
