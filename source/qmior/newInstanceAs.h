// Creates an instance through its class and casts it to the interface the caller needs.
#pragma once
#include <cstdint>

#include "qmior/status.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"

namespace nQVELX100 {

// Null with -89000 when the class makes something that is not a T; the stray instance is
// deleted again through the class, with that deletion's code merged in.
template <class T>
T* newInstanceAs(const nQOBJ100::tClass& cls, int32_t& status) {
    nQOBJ100::tObject* object = cls.newInstance(status);
    if (T* typed = nQOBJ100::checkedCast<T>(object)) return typed;
    nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
    if (object != nullptr) {
        int32_t local = 0;
        cls.deleteInstance(object, local);
        nQVELR100::mergeCode(status, local);
    }
    return nullptr;
}

}  // namespace nQVELX100
