// The Windows registry, read only, over an in-memory tree. A 64-bit process sees two views:
// the native one and the 32-bit one (KEY_WOW64_32KEY), in which HKEY_LOCAL_MACHINE\SOFTWARE\...
// is HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\... of the native view. Key and value names are
// compared without regard to ASCII case. Tests fill the tree through win/testing.h; otherwise it
// is read once from the file named by the environment variable QVELRU_REGISTRY (see README).
#pragma once
#include <cstdint>

#include "win/winTypes.h"

enum class tRegistryKeyHandle : uintptr_t {};
using HKEY = tRegistryKeyHandle;

inline constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
inline constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t KEY_READ = 0x20019;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

// Opens a key below HKEY_LOCAL_MACHINE or below an open key. Write access is refused with
// ERROR_ACCESS_DENIED; a missing key is ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, uint32_t options, uint32_t samDesired,
                   HKEY* result);
// With a null buffer answers the size (and type); otherwise copies the value when *sizeBytes
// holds it and answers ERROR_MORE_DATA (writing nothing) when it does not. *sizeBytes is the
// value's size afterwards. Never writes past *sizeBytes.
LONG RegQueryValueExW(HKEY key, const char16_t* valueName, uint32_t* reserved, uint32_t* type,
                      uint8_t* data, uint32_t* sizeBytes);
LONG RegCloseKey(HKEY key);
