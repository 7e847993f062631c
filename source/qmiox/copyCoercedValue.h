// Copies one attribute's coerced value into another of the same kind, the way a later channel
// starts from the first channel's shared values: the source's retrieval strategy runs, and
// the target is written only while the status is good and the values differ. And the coerced
// text setter that does not let a text it could not copy pass for an equal one.
#pragma once

#include "qexp/tAttribute.h"
#include "qmior/status.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

template <class tAttr>
void copyCoercedValue(tAttr& from, tAttr& to, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto& value = from.getCoercedValue(status);
    if (status.code < 0) return;
    if (!(to.peekCoercedValue() == value)) to.setCoercedValue(value, status);
}

// A value into an attribute's coerced value while the status holds no error, only when it
// differs from the stored one (a computed value must not turn an attribute into a changed one).
template <class tAttr, class tValue>
void coerceIfDifferent(tAttr& attribute, const tValue& value, nQSTAT100::tStatus2& status) {
    if (status.isNotFatal() && !(attribute.peekCoercedValue() == value))
        attribute.setCoercedValue(value, status);
}

// A text into a text attribute's coerced value while the status is good; an equal one (without
// regard to case) stays. A text whose storage could not be had is -50352 as the setter reports
// it, also where the setter would have found the value equal and kept its own.
inline void setCoercedText(
    nQEXP200::tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& attribute,
    const nQSTR100::tCaseInsensitiveBasicString<char16_t>& value, nQSTAT100::tStatus2& status) {
    constexpr const char* kAttributeSource = "tAttribute";
    constexpr uint32_t kFailedTextLine = 445;
    if (status.isFatal()) return;
    if (value.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kAttributeSource,
                            kFailedTextLine);
        return;
    }
    attribute.setCoercedValue(value, status);
}

}  // namespace nQVELX100
