/*
 * Keeps one owned block under two pointers: mRaw is what the allocator answered and what free
 * gives back, mData the aligned address inside it that callers use. allocate drops the old block
 * first, so a failed call leaves the object empty.
 */
#include "qhost/tMemBlockReferenceBase.h"

#include "qhost/memory.h"

namespace {
// What an empty block points at: nothing is allocated for it.
alignas(64) unsigned char gEmptyBlock[1];
}  // namespace

void tMemBlockReferenceBase::allocate(std::size_t size, uint32_t flags, uint32_t alignment,
                                      int32_t& status) {
    free();
    if (size == 0) {
        mData = gEmptyBlock;
        return;
    }
    const std::size_t extra = alignment > 1 ? alignment - 1 : 0;
    if ((alignment & (alignment - 1)) != 0 || size > SIZE_MAX - extra - 1) {
        if (status >= 0) status = nQHOST::kAllocationFailed;
        return;
    }
    mRaw = _memNewUsingCRT(size + extra, flags, status);
    if (mRaw == nullptr) return;
    const auto address = reinterpret_cast<uintptr_t>(mRaw);
    // With alignment 64 extra is 63, so address 1010 becomes 1073 rounded down to 1024.
    mData = reinterpret_cast<void*>(extra == 0 ? address : (address + extra) & ~uintptr_t{extra});
    mSize = size;
}

void tMemBlockReferenceBase::free() {
    if (mRaw != nullptr) _memDelete(mRaw);
    mRaw = nullptr;
    mData = nullptr;
    mSize = 0;
}
