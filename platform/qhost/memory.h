// Platform allocator of the host abstraction library.
#pragma once
#include <cstddef>
#include <cstdint>

// Answers null and sets -50352 into status when storage cannot be had.
void* _memNewUsingCRT(std::size_t size, uint32_t flags, int32_t& status);
void _memDelete(void* block);

namespace nQHOST {
constexpr int32_t kAllocationFailed = -50352;
}
