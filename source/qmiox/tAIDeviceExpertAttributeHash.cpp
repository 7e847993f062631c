#include "qmiox/tAIDeviceExpertAttributeHash.h"

namespace nQVELX100 {
namespace {

// The ids in index order.
constexpr tAIDeviceExpertAttributeHash::tIdList kIndexList = {8903, 8880, 6252, 8754,
                                                              8985, 4625, 8970};

// The ids in export order.
constexpr tAIDeviceExpertAttributeHash::tIdList kIterationList = {6252, 8970, 4625, 8754,
                                                                  8880, 8903, 8985};

// The low bytes of the ids are pairwise distinct, so one byte finds the index; every other
// byte maps to kSize and misses.
constexpr std::array<uint8_t, 256> kByteTable = makeLowByteTable(kIndexList);
static_assert(lowBytesAreDistinct(kIndexList, kByteTable));

}  // namespace

tAIDeviceExpertAttributeHash::tAIDeviceExpertAttributeHash()
    : tListedAttributeHash(kIndexList, kIterationList) {}

uint32_t tAIDeviceExpertAttributeHash::indexOf(nQATTR100::tAttributeID id) const {
    return confirm(kByteTable[id & 0xFF], id);
}

}  // namespace nQVELX100
