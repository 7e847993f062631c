#include "qmiox/tAIWiringSubExpertAttributeHash.h"

#include <array>

#include "package/tStaticObjects.h"

namespace nQVELX100 {
namespace {

// The ids in index order.
constexpr std::array<uint32_t, tAIWiringSubExpertAttributeHash::kSize> kIndexList = {
    8677, 8660, 8659, 8658, 8657, 8655, 8654, 8650, 8649, 10677, 10676, 8853};

// The ids in export order.
constexpr std::array<uint32_t, tAIWiringSubExpertAttributeHash::kSize> kIterationList = {
    8853, 8650, 8658, 8660, 10677, 8655, 8657, 8659, 10676, 8654, 8677, 8649};

// The low bytes of the ids are pairwise distinct, so one byte finds the index; every other
// byte maps to kSize and misses.
constexpr std::array<uint8_t, 256> makeByteTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = tAIWiringSubExpertAttributeHash::kSize;
    for (uint32_t k = 0; k < kIndexList.size(); ++k)
        table[kIndexList[k] & 0xFF] = static_cast<uint8_t>(k);
    return table;
}

constexpr std::array<uint8_t, 256> kByteTable = makeByteTable();

constexpr bool lowBytesAreDistinct() {
    for (uint32_t k = 0; k < kIndexList.size(); ++k)
        if (kByteTable[kIndexList[k] & 0xFF] != k) return false;
    return true;
}
static_assert(lowBytesAreDistinct());

const tAIWiringSubExpertAttributeHash* gInstance = nullptr;

}  // namespace

uint32_t tAIWiringSubExpertAttributeHash::indexOf(nQATTR100::tAttributeID id) const {
    const uint32_t index = kByteTable[id & 0xFF];
    if (index < kSize && kIndexList[index] == id) return index;
    return kNotFound;
}

const uint32_t* tAIWiringSubExpertAttributeHash::begin() const { return kIterationList.data(); }
const uint32_t* tAIWiringSubExpertAttributeHash::end() const {
    return kIterationList.data() + kIterationList.size();
}

const tAIWiringSubExpertAttributeHash* tAIWiringSubExpertAttributeHash::getInstance() {
    return gInstance;
}

void tAIWiringSubExpertAttributeHash::createInstance(nQVELR100::tStaticObjectList& list) {
    gInstance = list.add<tAIWiringSubExpertAttributeHash>();
    list.atUnload([] { gInstance = nullptr; });
}

}  // namespace nQVELX100
