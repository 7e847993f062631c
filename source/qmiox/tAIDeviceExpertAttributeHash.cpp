#include "qmiox/tAIDeviceExpertAttributeHash.h"

#include <array>

#include "package/tStaticObjects.h"

namespace nQVELX100 {
namespace {

// The ids in index order.
constexpr std::array<uint32_t, tAIDeviceExpertAttributeHash::kSize> kIndexList = {
    8903, 8880, 6252, 8754, 8985, 4625, 8970};

// The ids in export order.
constexpr std::array<uint32_t, tAIDeviceExpertAttributeHash::kSize> kIterationList = {
    6252, 8970, 4625, 8754, 8880, 8903, 8985};

// The low bytes of the ids are pairwise distinct, so one byte finds the index; every other
// byte maps to kSize and misses.
constexpr std::array<uint8_t, 256> makeByteTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = tAIDeviceExpertAttributeHash::kSize;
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

const tAIDeviceExpertAttributeHash* gInstance = nullptr;

}  // namespace

uint32_t tAIDeviceExpertAttributeHash::indexOf(nQATTR100::tAttributeID id) const {
    const uint32_t index = kByteTable[id & 0xFF];
    if (index < kSize && kIndexList[index] == id) return index;
    return kNotFound;
}

const uint32_t* tAIDeviceExpertAttributeHash::begin() const { return kIterationList.data(); }
const uint32_t* tAIDeviceExpertAttributeHash::end() const {
    return kIterationList.data() + kIterationList.size();
}

const tAIDeviceExpertAttributeHash* tAIDeviceExpertAttributeHash::getInstance() {
    return gInstance;
}

void tAIDeviceExpertAttributeHash::createInstance(nQVELR100::tStaticObjectList& list) {
    gInstance = list.add<tAIDeviceExpertAttributeHash>();
    list.atUnload([] { gInstance = nullptr; });
}

}  // namespace nQVELX100
