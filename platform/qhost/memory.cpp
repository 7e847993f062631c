/*
 * Wraps malloc and free in counters and scripted failures for tests. Allocating, freeing and the
 * test controls share one state under one lock. A block from _memNewUsingCRT has to go back
 * through _memDelete, or the live count stays too high.
 */
#include "qhost/memory.h"

#include <cstdlib>
#include <mutex>

#include "qhost/testing.h"

namespace {
struct tAllocatorState {
    std::mutex lock;
    uint64_t failAt = 0;  // absolute allocation number that fails, 0 = none
    bool failAll = false;
    uint64_t count = 0;
    uint64_t live = 0;
};
tAllocatorState& state() {
    static tAllocatorState s;
    return s;
}
}  // namespace

void* _memNewUsingCRT(std::size_t size, uint32_t /*flags*/, int32_t& status) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    ++s.count;
    void* block = nullptr;
    // malloc(0) may answer null, which would look like a failure, so one byte is asked for
    // instead.
    if (!s.failAll && s.count != s.failAt) block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        if (status >= 0) status = nQHOST::kAllocationFailed;
        return nullptr;
    }
    ++s.live;
    return block;
}

void _memDelete(void* block) {
    if (block == nullptr) return;
    auto& s = state();
    {
        std::lock_guard guard(s.lock);
        --s.live;
    }
    std::free(block);
}

namespace nQHOST::testing {
void failNthAllocation(uint64_t n) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    // Counted from now: with 10 attempts made, n = 1 fails the 11th, and just once, as the count
    // only climbs.
    s.failAt = n == 0 ? 0 : s.count + n;
}
void failAllAllocations(bool on) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.failAll = on;
}
uint64_t liveAllocations() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.live;
}
uint64_t allocationCount() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.count;
}
void resetAllocator() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    // The counts stay: blocks handed out earlier can still be freed, which would wrap a zeroed
    // live count.
    s.failAt = 0;
    s.failAll = false;
}
}  // namespace nQHOST::testing
