// Creates a typed list reportable through its class.
#pragma once
#include <cstdint>

#include "qmior/newInstanceAs.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELX100 {

// Null with -89000 when the class makes something that is not that reportable; the stray
// instance is deleted again through the class.
template <class T>
nQSTAT100::tIntrinsicTypeReportable<T>* newReportableInstance(const nQOBJ100::tClass& cls,
                                                              int32_t& status) {
    return newInstanceAs<nQSTAT100::tIntrinsicTypeReportable<T>>(cls, status);
}

}  // namespace nQVELX100
