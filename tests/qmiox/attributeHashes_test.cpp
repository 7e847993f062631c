// The three attribute hashes: every listed id finds its index, others miss, and the iteration
// lists walk the ids in their export order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qmiox/tAIDeviceExpertAttributeHash.h"
#include "qmiox/tAIWiringSubExpertAttributeHash.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELX100::iAttributeHash;

constexpr uint32_t kMiss = 0xFFFFFFFF;

struct tHashCase {
    const char* name;
    const iAttributeHash* (*instance)();
    std::vector<uint32_t> indexList;
    std::vector<uint32_t> iterationList;
    // Ids that must miss.
    std::vector<uint32_t> misses;
};

const iAttributeHash* channelHash() {
    return nQVELX100::tAIChannelExpertAttributeHash::getInstance();
}
const iAttributeHash* deviceHash() {
    return nQVELX100::tAIDeviceExpertAttributeHash::getInstance();
}
const iAttributeHash* wiringHash() {
    return nQVELX100::tAIWiringSubExpertAttributeHash::getInstance();
}

const tHashCase kHashes[] = {
    {"AIChannel",
     &channelHash,
     {6133, 8552, 6389, 6177, 6168, 5988, 104,  6140, 6139, 6392,  6134, 100,  6132,
      6385, 6124, 6110, 6109, 8661, 8922, 8902, 8901, 8600, 148,   4244, 4247, 6284,
      6283, 8586, 135,  6275, 6273, 6271, 5989, 5984, 80,   10681, 6448, 6438, 6436,
      9048, 6432, 6431, 6430, 7506, 6166, 6165, 8972, 2434, 1685,  6147, 6146},
     {6271, 1685, 5984,  135,  6124, 148,  8661, 100,  8972, 6177, 6283, 6448, 104,
      6275, 6139, 6132,  6140, 6133, 6134, 6392, 6168, 8600, 6147, 6146, 6109, 6284,
      6110, 80,   8922,  6273, 5989, 5988, 6165, 6166, 2434, 4247, 4244, 6438, 6436,
      8902, 8901, 10681, 6431, 6432, 6430, 7506, 9048, 8552, 8586, 6389, 6385},
     // 23: T[0] + T[23] = 6, where 104 lives; 0xFFFF: bytes in no id; 6133 + 2^16: the bytes
     // of a listed id with other upper bits; 0 and 6112 are not the channel's.
     {23, 0xFFFF, 6133 + 0x10000, 0, 6112, 0xFFFFFFFF}},
    {"AIDevice",
     &deviceHash,
     {8903, 8880, 6252, 8754, 8985, 4625, 8970},
     {6252, 8970, 4625, 8754, 8880, 8903, 8985},
     // 8903 + 256: the low byte of a listed id; 0xFF: a byte of no id.
     {8903 + 256, 0xFF, 0, 6133, 8903 + 0x10000}},
    {"AIWiring",
     &wiringHash,
     {8677, 8660, 8659, 8658, 8657, 8655, 8654, 8650, 8649, 10677, 10676, 8853},
     {8853, 8650, 8658, 8660, 10677, 8655, 8657, 8659, 10676, 8654, 8677, 8649},
     {8677 - 256, 0xFF, 0, 8903, 10677 + 0x10000}},
};

class AttributeHashes : public nQVELRU_TEST::tStandInFixture,
                        public testing::WithParamInterface<tHashCase> {};

TEST_P(AttributeHashes, EveryListedIdFindsItsIndex) {
    const tHashCase& hash = GetParam();
    const iAttributeHash* instance = hash.instance();
    ASSERT_NE(instance, nullptr) << "the singleton is built when the library loads";
    ASSERT_EQ(instance->size(), hash.indexList.size());
    for (uint32_t k = 0; k < hash.indexList.size(); ++k)
        EXPECT_EQ(instance->indexOf(hash.indexList[k]), k) << "id " << hash.indexList[k];
}

TEST_P(AttributeHashes, OtherIdsMiss) {
    const tHashCase& hash = GetParam();
    for (uint32_t id : hash.misses) EXPECT_EQ(hash.instance()->indexOf(id), kMiss) << "id " << id;
}

TEST_P(AttributeHashes, IterationWalksTheExportOrder) {
    const tHashCase& hash = GetParam();
    const iAttributeHash* instance = hash.instance();
    EXPECT_EQ(std::vector<uint32_t>(instance->begin(), instance->end()), hash.iterationList);
}

INSTANTIATE_TEST_SUITE_P(, AttributeHashes, testing::ValuesIn(kHashes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
