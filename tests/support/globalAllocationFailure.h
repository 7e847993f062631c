// For tests only: makes the global allocation functions fail, so that the paths that catch
// std::bad_alloc can be reached. Every test executable uses these replacements; they fail only
// while armed, and only on the thread that armed them.
#pragma once
#include <cstdint>

namespace nQVELRU_TEST {

// The n-th global allocation from now on this thread fails (1 = the next); 0 disarms.
void failNthGlobalAllocation(uint64_t n);
// How many global allocations on this thread are still to come before the armed one fails:
// 0 once it failed or when nothing is armed.
uint64_t pendingGlobalAllocationFailure();

// Global allocations made on this thread so far, failed ones included.
uint64_t globalAllocationCount();
// True while an armed failure has not been reached yet.
bool isGlobalAllocationFailurePending();

// Arms on construction, disarms on destruction.
class tFailNthGlobalAllocation {
  public:
    explicit tFailNthGlobalAllocation(uint64_t n) { failNthGlobalAllocation(n); }
    ~tFailNthGlobalAllocation() { failNthGlobalAllocation(0); }
    tFailNthGlobalAllocation(const tFailNthGlobalAllocation&) = delete;
    tFailNthGlobalAllocation& operator=(const tFailNthGlobalAllocation&) = delete;
};

}  // namespace nQVELRU_TEST
