// Run-time library loading of the Windows kernel, over dlopen and dlsym. Libraries stay loaded
// until the process ends. With LOAD_WITH_ALTERED_SEARCH_PATH the path must be absolute; a
// library's own dependencies are then found in its folder (our libraries carry $ORIGIN in
// their run path). Tests may register a virtual library of named entries for a path.
#pragma once
#include <cstdint>

inline constexpr uint32_t LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

using HMODULE = void*;

// Null when the library cannot be loaded.
HMODULE LoadLibraryExW(const char16_t* path, void* file, uint32_t flags);
// Null when the library has no such entry.
void* GetProcAddress(HMODULE module, const char* name);
