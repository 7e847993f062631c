// An instance of a class named in data, as the interface the caller needs, owned through its
// class.
#pragma once
#include <cstdint>

#include "qmior/newInstanceAs.h"
#include "qmior/status.h"
#include "qmior/tBrokeredPtr.h"
#include "qobj/tClass.h"

namespace nQVELX100 {

// The broker's own failures (an unknown name: -88310) pass through; an instance of another
// class is -89000 and goes back. Nothing with an error in the status.
template <class T>
tBrokeredPtr<T> createBrokered(const char* className, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    int32_t plain = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(className != nullptr ? className : "", plain);
    T* object = cls != nullptr ? newInstanceAs<T>(*cls, plain) : nullptr;
    nQVELR100::mergeCode(status, plain);
    if (object == nullptr) return {};
    return adoptBrokered(object, *cls);
}

}  // namespace nQVELX100
