// Windows result codes and handle types the stand-in's services share.
#pragma once
#include <cstdint>

using HRESULT = int32_t;
using LONG = int32_t;

inline constexpr HRESULT S_OK = 0;
// The top bit is set, so the cast gives -2147467259 and FAILED sees a negative number.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline constexpr bool FAILED(HRESULT result) { return result < 0; }

// These codes are zero or positive: compare with ERROR_SUCCESS, since SUCCEEDED would accept
// ERROR_ACCESS_DENIED (5).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_MOD_NOT_FOUND = 126;
