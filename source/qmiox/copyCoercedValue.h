// Copies one attribute's coerced value into another of the same kind, the way a later channel
// starts from the first channel's shared values: the source's retrieval strategy runs, and
// the target is written only while the status is good and the values differ.
#pragma once

#include "qstat/tStatus2.h"

namespace nQVELX100 {

template <class tAttr>
void copyCoercedValue(tAttr& from, tAttr& to, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto& value = from.getCoercedValue(status);
    if (status.code < 0) return;
    if (!(to.peekCoercedValue() == value)) to.setCoercedValue(value, status);
}

}  // namespace nQVELX100
