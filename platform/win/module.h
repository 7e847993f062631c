// Module services of the Windows kernel, over POSIX.
#pragma once
#include <cstdint>

// Writes the path of the module that contains `address` (any address inside it) into
// `buffer`, truncated and terminated within `size`. Answers the length copied, 0 on failure.
uint32_t GetModuleFileNameA(void* address, char* buffer, uint32_t size);
