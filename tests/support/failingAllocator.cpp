/*
 * Replaces the global operator new and delete with malloc and free, and counts the allocations of
 * all threads in one atomic counter. Arming stores the absolute count at which to fail; the
 * allocation that reaches it throws std::bad_alloc and disarms. The nothrow forms catch that throw
 * and answer null.
 */
#include "support/failingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gFailAt{0};

void* allocate(std::size_t size) {
    const uint64_t n = ++gCount;
    const uint64_t failAt = gFailAt.load();
    if (failAt != 0 && n == failAt) {
        gFailAt = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may answer null, which the next line would take for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
}  // namespace

namespace nQVELRU_TEST {
// With 10 allocations counted, n = 1 stores 11, the number of the next one.
void failNthGlobalAllocation(uint64_t n) { gFailAt = n == 0 ? 0 : gCount.load() + n; }
uint64_t globalAllocationCount() { return gCount.load(); }
}  // namespace nQVELRU_TEST

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
