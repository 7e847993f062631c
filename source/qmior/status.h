// How the plug-in records and merges statuses: the first error wins, an error replaces a
// warning, a warning is recorded only over success.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELR100 {

inline constexpr const char* kComponentName = "qvelru";

inline constexpr int32_t kErrAllocationFailed = -50352;
inline constexpr int32_t kErrNullPointer = -50004;
inline constexpr int32_t kErrNotSupported = -50150;
inline constexpr int32_t kErrNotSupportedByProxy = -50256;
inline constexpr int32_t kErrWrongClass = -89000;
inline constexpr int32_t kErrAbstractClass = -88306;
inline constexpr int32_t kErrUnsetValue = -213706;
inline constexpr int32_t kErrUnknownProduct = -223747;
inline constexpr int32_t kErrAttributeChangeRefused = -200557;

// Records an error with component "qvelru", the source and line; nothing over an error.
inline bool setError(nQSTAT100::tStatus2& status, int32_t code, const char* sourceFile,
                     uint32_t line, const nQSTAT100::tStatus2Description* description = nullptr) {
    if (status.code < 0) return false;
    status._allocateImplementationObject(code, kComponentName, sourceFile, line, description);
    return true;
}

// Records a warning, only over success.
inline bool setWarning(nQSTAT100::tStatus2& status, int32_t code, const char* sourceFile,
                       uint32_t line, const nQSTAT100::tStatus2Description* description = nullptr) {
    if (status.code != 0) return false;
    status._allocateImplementationObject(code, kComponentName, sourceFile, line, description);
    return true;
}

// A code without component, source or line, by the same rule.
inline bool setCode(nQSTAT100::tStatus2& status, int32_t code) {
    if (code == 0 || status.code < 0 || (code > 0 && status.code != 0)) return false;
    status._releaseImplementationObject();
    status.code = code;
    return true;
}

// The same rules for the plain statuses of the object broker's operations.
inline bool setCode(int32_t& status, int32_t code) {
    if (code == 0 || status < 0 || (code > 0 && status != 0)) return false;
    status = code;
    return true;
}

// Takes the other status when it is non-zero and the caller holds success, or the caller
// holds a warning and the other an error.
inline void mergeStatus(nQSTAT100::tStatus2& caller, const nQSTAT100::tStatus2& other) {
    if (other.code != 0 && (caller.code == 0 || (caller.code > 0 && other.code < 0)))
        caller._assign(other);
}

inline int32_t mergedCode(int32_t caller, int32_t other) {
    if (caller < 0 || (caller > 0 && other >= 0)) return caller;
    return other;
}

inline void mergeCode(int32_t& caller, int32_t other) { caller = mergedCode(caller, other); }

// A plain code into a full status, without details.
inline void mergeCode(nQSTAT100::tStatus2& caller, int32_t other) { setCode(caller, other); }

}  // namespace nQVELR100
