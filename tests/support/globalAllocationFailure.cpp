/*
 * Replaces the global operator new and delete, plain and aligned, with malloc, aligned_alloc and
 * free, and lets a chosen allocation fail. The allocating helpers share one check that counts the
 * call and runs down a countdown. They answer null on failure, which the throwing forms turn into
 * std::bad_alloc and the nothrow forms hand on.
 */
#include "support/globalAllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t tFailCountdown = 0;
thread_local uint64_t tAllocationCount = 0;

bool shouldFail() {
    ++tAllocationCount;
    // The test against 0 comes first, so an idle countdown is not decremented and cannot wrap.
    // Armed with 3 it goes 2, 1, 0 and the third allocation fails; it then rests at 0, so later
    // ones go through.
    return tFailCountdown != 0 && --tFailCountdown == 0;
}

void* allocate(std::size_t size) {
    if (shouldFail()) return nullptr;
    // A size of 0 becomes 1 because malloc(0) may answer null, which the callers read as a
    // failure.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (shouldFail()) return nullptr;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16
    // give (20 + 15) / 16 * 16 = 32. Size 0 rounds to 0, so one whole alignment unit is requested
    // instead.
    const std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}
}  // namespace

namespace nQVELRU_TEST {
void failNthGlobalAllocation(uint64_t n) { tFailCountdown = n; }
uint64_t globalAllocationCount() { return tAllocationCount; }
// The failing allocation is included in the number: 1 means that the next one fails.
uint64_t pendingGlobalAllocationFailure() { return tFailCountdown; }
bool isGlobalAllocationFailurePending() { return tFailCountdown != 0; }
}  // namespace nQVELRU_TEST

void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* block = allocateAligned(size, alignment)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* block = allocateAligned(size, alignment)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
// Blocks from aligned_alloc are released with free as well, so the alignment can be ignored here.
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
