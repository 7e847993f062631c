#include "qmiox/tAIWiringSubExpertAttributeHash.h"

namespace nQVELX100 {
namespace {

// The ids in index order.
constexpr tAIWiringSubExpertAttributeHash::tIdList kIndexList = {
    8677, 8660, 8659, 8658, 8657, 8655, 8654, 8650, 8649, 10677, 10676, 8853};

// The ids in export order.
constexpr tAIWiringSubExpertAttributeHash::tIdList kIterationList = {
    8853, 8650, 8658, 8660, 10677, 8655, 8657, 8659, 10676, 8654, 8677, 8649};

// The low bytes of the ids are pairwise distinct, so one byte finds the index; every other
// byte maps to kSize and misses.
constexpr std::array<uint8_t, 256> kByteTable = makeLowByteTable(kIndexList);
static_assert(lowBytesAreDistinct(kIndexList, kByteTable));

}  // namespace

tAIWiringSubExpertAttributeHash::tAIWiringSubExpertAttributeHash()
    : tListedAttributeHash(kIndexList, kIterationList) {}

uint32_t tAIWiringSubExpertAttributeHash::indexOf(nQATTR100::tAttributeID id) const {
    return confirm(kByteTable[id & 0xFF], id);
}

}  // namespace nQVELX100
