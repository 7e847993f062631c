// Test-only replacement of the global allocation functions: makes the n-th `new` from now
// throw std::bad_alloc, to reach the paths that report -50352.
#pragma once
#include <cstdint>

namespace nQVELRU_TEST {

// 1 = the next allocation fails; 0 switches the failure off.
void failNthGlobalAllocation(uint64_t n);
// Allocations through the global operator new so far.
uint64_t globalAllocationCount();

// Fails the n-th global allocation for the lifetime of the guard.
class tGlobalAllocationFailure {
  public:
    explicit tGlobalAllocationFailure(uint64_t n) { failNthGlobalAllocation(n); }
    ~tGlobalAllocationFailure() { failNthGlobalAllocation(0); }
    tGlobalAllocationFailure(const tGlobalAllocationFailure&) = delete;
    tGlobalAllocationFailure& operator=(const tGlobalAllocationFailure&) = delete;
};

}  // namespace nQVELRU_TEST
