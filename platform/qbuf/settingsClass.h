// What every settings class of the buffer library stand-in shares: creation and deletion for
// the broker, its registration when the library loads, and a clone that reports -50352.
#pragma once
#include <cstdint>
#include <new>

#include "qobj/tClass.h"
#include "qobj/tObject.h"

namespace nQBUFR100::detail {

template <class T>
nQOBJ100::tObject* createSettings(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

inline void destroySettings(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// The copy is made through the class, as the runtime deletes it through the class.
template <class T>
T* cloneSettings(const T& settings, int32_t& status) {
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<T&>(settings).getClass(status);
    nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
    T* copy = nQOBJ100::checkedCast<T>(object);
    if (copy == nullptr) {
        if (object != nullptr) {
            int32_t deletion = 0;
            cls->deleteInstance(object, deletion);
        }
        if (status >= 0) status = -50352;
        return nullptr;
    }
    try {
        *copy = settings;
    } catch (const std::bad_alloc&) {
        int32_t deletion = 0;
        cls->deleteInstance(copy, deletion);
        status = -50352;
        return nullptr;
    }
    return copy;
}

// A static of this type registers T under its name when the library is loaded.
template <class T>
struct tSettingsRegistration {
    nQOBJ100::tClassImplementation implementation{T::kClassName, &createSettings<T>,
                                                  &destroySettings, &T::kClassIDWord};
};

}  // namespace nQBUFR100::detail
