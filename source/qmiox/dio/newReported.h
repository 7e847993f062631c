// A new object of the digital experts, or null with -50352 recorded when storage failed.
#pragma once
#include <cstdint>
#include <new>
#include <utility>

#include "qmior/status.h"

namespace nQVELX100 {

// Null and nothing made with an error already held.
template <class T, class... tArgs>
T* newReported(nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line,
               tArgs&&... args) {
    if (status.code < 0) return nullptr;
    try {
        return new T(std::forward<tArgs>(args)...);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, sourceFile, line);
        return nullptr;
    }
}

}  // namespace nQVELX100
