// What the AI experts' attribute hashes share: the id at each index, the ids in export order,
// the check that the hash function's candidate index really holds the id, and the library's one
// instance of each hash. A hash derives as tX : tListedAttributeHash<tX, size> and implements
// indexOf as confirm(its candidate index, id).
#pragma once
#include <array>
#include <cstdint>

#include "package/tStaticObjects.h"
#include "qmiox/iAttributeHash.h"

namespace nQVELX100 {

template <class tDerived, uint32_t N>
class tListedAttributeHash : public iAttributeHash {
  public:
    static constexpr uint32_t kSize = N;
    using tIdList = std::array<uint32_t, N>;

    uint32_t size() const override { return kSize; }
    const uint32_t* begin() const override { return mIterationList.data(); }
    const uint32_t* end() const override { return mIterationList.data() + mIterationList.size(); }

    // The library's one instance, from load to unload; null outside that time.
    static const tDerived* getInstance() { return sInstance; }
    static void createInstance(nQVELR100::tStaticObjectList& list) {
        sInstance = list.add<tDerived>();
        list.atUnload([] { sInstance = nullptr; });
    }

  protected:
    // Both lists must outlive the hash (they are the hash's constant tables).
    tListedAttributeHash(const tIdList& indexList, const tIdList& iterationList)
        : mIndexList(indexList), mIterationList(iterationList) {}

    // The candidate when it is in range and holds the id, kNotFound otherwise.
    uint32_t confirm(uint32_t candidate, nQATTR100::tAttributeID id) const {
        if (candidate < kSize && mIndexList[candidate] == id) return candidate;
        return kNotFound;
    }

  private:
    const tIdList& mIndexList;
    const tIdList& mIterationList;
    static inline const tDerived* sInstance = nullptr;
};

// A byte table that finds an id's index by its low byte alone: the byte of each listed id maps to
// its index, every other byte to N, which misses.
template <size_t N>
constexpr std::array<uint8_t, 256> makeLowByteTable(const std::array<uint32_t, N>& indexList) {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = static_cast<uint8_t>(N);
    for (uint32_t k = 0; k < N; ++k) table[indexList[k] & 0xFF] = static_cast<uint8_t>(k);
    return table;
}

// True when no two listed ids share a low byte, so the low-byte table finds every one of them.
template <size_t N>
constexpr bool lowBytesAreDistinct(const std::array<uint32_t, N>& indexList,
                                   const std::array<uint8_t, 256>& table) {
    for (uint32_t k = 0; k < N; ++k)
        if (table[indexList[k] & 0xFF] != k) return false;
    return true;
}

}  // namespace nQVELX100
