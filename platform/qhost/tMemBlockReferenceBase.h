// A memory block owned through the platform allocator, so that allocation failures can be
// injected and blocks left behind are counted.
#pragma once
#include <cstddef>
#include <cstdint>

class tMemBlockReferenceBase {
  public:
    tMemBlockReferenceBase() = default;
    ~tMemBlockReferenceBase() { free(); }
    tMemBlockReferenceBase(const tMemBlockReferenceBase&) = delete;
    tMemBlockReferenceBase& operator=(const tMemBlockReferenceBase&) = delete;

    // Replaces the block by one of `size` bytes aligned to `alignment` (a power of two; 0 means
    // the allocator's own). A size of 0 gives a non-null pointer and allocates nothing. On
    // failure the block is empty and -50352 goes into the status unless it holds an error.
    void allocate(std::size_t size, uint32_t flags, uint32_t alignment, int32_t& status);
    void free();

    void* getDataPtr() const { return mData; }
    std::size_t getSize() const { return mSize; }

  private:
    void* mRaw = nullptr;
    void* mData = nullptr;
    std::size_t mSize = 0;
};
