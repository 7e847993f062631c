/*
 * Builds the report items that say which attribute value was refused and which values would have
 * been accepted. Each constructor fills the description under construction in a fixed order and
 * carries one status through all its steps. The local helpers add nothing once that status is
 * fatal, so a description can end up holding only its first items.
 */
#include "qmior/tRangeErrorDescription.h"

#include <new>

#include "qmior/invalidStringValueReportItems.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELR100::nQGLORN_1_0 {
namespace {

// T fixes the reportable's type while tValue is deduced from the argument, so addValue<double>
// takes a single double as well as a whole vector of them.
template <class T, class tValue>
void addValue(nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status,
              uint32_t kind, const tValue& value) {
    if (status.isFatal()) return;
    try {
        nQSTAT100::tIntrinsicTypeReportable<T> reportable(value, status);
        // The reportable can fail while it is being built and says so only through the status, so
        // the status is tested again before the item is added.
        if (status.isFatal()) return;
        setCode(status, description.addReportItem(kind, reportable));
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

void addAttributeID(nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status,
                    uint32_t attributeID) {
    if (status.isFatal()) return;
    try {
        setCode(status, description.addReportItem(kItemAttributeID,
                                                  nQSTAT100::tPropertyIDReportable(attributeID)));
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

}  // namespace

template <>
tDiscreteRangeErrorDescription<int32_t>::tDiscreteRangeErrorDescription(
    const int32_t& requested, uint32_t attributeID, const std::vector<int32_t>& validValues,
    nQSTAT100::tStatus2& status) {
    addAttributeID(*this, status, attributeID);
    // Enumeration values go through helpers that also receive the attribute id, unlike the plain
    // numbers below.
    nQVELX100::addEnumValueReportItem(kItemRequestedValue, attributeID, requested, *this, status);
    nQVELX100::addEnumListReportItem(attributeID, validValues, *this, status);
}

template <>
tDiscreteRangeErrorDescription<double>::tDiscreteRangeErrorDescription(
    const double& requested, uint32_t attributeID, const std::vector<double>& validValues,
    nQSTAT100::tStatus2& status) {
    addAttributeID(*this, status, attributeID);
    addValue<double>(*this, status, kItemRequestedValue, requested);
    addValue<double>(*this, status, kItemValidValues, validValues);
}

template <>
tDiscreteRangeErrorDescription<nQSTR100::tCaseInsensitiveBasicString<char16_t>>::
    tDiscreteRangeErrorDescription(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& requested, uint32_t attributeID,
        const std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& validValues,
        nQSTAT100::tStatus2& status) {
    // Tested before the conversion, so that a status already fatal does not cost a copy of the
    // whole list.
    if (status.isFatal()) return;
    try {
        const std::u16string plainRequested(requested.str());
        std::vector<std::u16string> plainValid;
        // The reserve and the string copies can both throw, which is why the conversion sits
        // inside the try together with the call that uses it.
        plainValid.reserve(validValues.size());
        for (const auto& value : validValues) plainValid.push_back(value.str());
        nQVELX100::addInvalidStringValueReportItems(plainRequested, attributeID, plainValid, *this,
                                                    status);
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
    }
}

template <class T>
tContinuousRangeErrorDescription<T>::tContinuousRangeErrorDescription(const T& requested,
                                                                      uint32_t attributeID,
                                                                      const T& lower,
                                                                      const T& upper,
                                                                      nQSTAT100::tStatus2& status) {
    addAttributeID(*this, status, attributeID);
    addValue<T>(*this, status, kItemRequestedValue, requested);
    // The upper bound goes in before the lower one: a request of 12 against 0 to 10 adds the
    // attribute id, 12, 10 and then 0.
    addValue<T>(*this, status, kItemRangeMaximum, upper);
    addValue<T>(*this, status, kItemRangeMinimum, lower);
}

// The constructor's body is visible in this file only, so a further value type needs its own
// instantiation here or its users fail to link.
template class tContinuousRangeErrorDescription<uint64_t>;
template class tContinuousRangeErrorDescription<double>;

}  // namespace nQVELR100::nQGLORN_1_0
