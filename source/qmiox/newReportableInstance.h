// Creates a typed list reportable through its class.
#pragma once
#include <cstdint>

#include "qmior/status.h"
#include "qobj/tClass.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELX100 {

// Null with -89000 when the class makes something that is not that reportable; the stray
// instance is deleted again through the class.
template <class T>
nQSTAT100::tIntrinsicTypeReportable<T>* newReportableInstance(const nQOBJ100::tClass& cls,
                                                              int32_t& status) {
    nQOBJ100::tObject* object = cls.newInstance(status);
    auto* reportable = nQOBJ100::checkedCast<nQSTAT100::tIntrinsicTypeReportable<T>>(object);
    if (reportable == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        if (object != nullptr) {
            int32_t local = 0;
            cls.deleteInstance(object, local);
            nQVELR100::mergeCode(status, local);
        }
        return nullptr;
    }
    return reportable;
}

}  // namespace nQVELX100
