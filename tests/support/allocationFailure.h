// For tests only: fails the n-th allocation of either allocator the plug-in uses, the platform
// allocator (through its injection) or the global allocation functions, while alive.
#pragma once
#include <cstdint>

#include "qhost/testing.h"
#include "support/globalAllocationFailure.h"

namespace nQVELRU_TEST {

enum class tAllocator { kPlatform, kGlobal };

inline const char* allocatorName(tAllocator allocator) {
    return allocator == tAllocator::kPlatform ? "platform" : "global";
}

class tFailNth {
  public:
    tFailNth(tAllocator allocator, uint64_t n) : mAllocator(allocator) { _arm(n); }
    ~tFailNth() { _arm(0); }
    tFailNth(const tFailNth&) = delete;
    tFailNth& operator=(const tFailNth&) = delete;

  private:
    void _arm(uint64_t n) const {
        if (mAllocator == tAllocator::kPlatform)
            nQHOST::testing::failNthAllocation(n);
        else
            failNthGlobalAllocation(n);
    }
    tAllocator mAllocator;
};

}  // namespace nQVELRU_TEST
