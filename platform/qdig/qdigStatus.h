// How the digital expert library records its failures: component "qdig", the first error wins.
#pragma once
#include <cstdint>
#include <new>
#include <utility>

#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQDIGX100 {

inline constexpr int32_t kErrNullPointer = -50004;
inline constexpr int32_t kErrNotSupported = -50150;
inline constexpr int32_t kErrAllocationFailed = -50352;
inline constexpr int32_t kErrWrongClass = -89000;

// Report items the library's own errors carry.
inline constexpr uint32_t kItemDeviceGUID = 1;
inline constexpr uint32_t kItemChannelName = 30;

// Nothing over an error already held.
inline void setDigError(nQSTAT100::tStatus2& status, int32_t code, const char* sourceFile,
                        uint32_t line,
                        const nQSTAT100::tStatus2Description* description = nullptr) {
    if (status.code < 0 || code >= 0) return;
    status._allocateImplementationObject(code, "qdig", sourceFile, line, description);
}

// A new T from the arguments and the status, or null with -50352 recorded when storage failed;
// null and nothing made with an error already held.
template <class T, class... tArgs>
T* newOrReport(nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line,
               tArgs&&... args) {
    if (status.code < 0) return nullptr;
    try {
        return new T(std::forward<tArgs>(args)...);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, sourceFile, line);
        return nullptr;
    }
}

}  // namespace nQDIGX100
