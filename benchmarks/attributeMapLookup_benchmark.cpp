// Cost of finding an expert's attribute by id through its attribute map, for ids the map holds
// and for ids it does not, against a hash map keyed by id.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "qexp/tAttribute.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qmiox/tMIOAttributeMap.h"

namespace {

using nQVELX100::tAIChannelExpertAttributeHash;

// The AI channel expert's 51 ids, in export order.
std::vector<uint32_t> channelIDs() {
    const auto* hash = tAIChannelExpertAttributeHash::getInstance();
    return std::vector<uint32_t>(hash->begin(), hash->end());
}

struct tChannelAttributes {
    tChannelAttributes() {
        nQSTAT100::tStatus2 status;
        map.initialize(tAIChannelExpertAttributeHash::getInstance(), nullptr, status);
        for (uint32_t id : channelIDs()) {
            attributes.emplace_back(id);
            map.registerAttribute(attributes.back(), status);
        }
    }
    std::deque<nQEXP200::tAttribute<double>> attributes;
    nQVELX100::tMIOAttributeMap map;
};

void mapLookupOfHeldIds(benchmark::State& state) {
    tChannelAttributes channel;
    const std::vector<uint32_t> ids = channelIDs();
    nQSTAT100::tStatus2 status;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(channel.map.getAttributePtr(ids[next], status));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(mapLookupOfHeldIds);

void mapLookupOfOtherIds(benchmark::State& state) {
    tChannelAttributes channel;
    // Ids of the device and wiring experts, and ids whose bytes occur in no channel id.
    const std::vector<uint32_t> ids = {8903, 8880, 8677, 8853, 23, 0xFFFF, 4488, 6112};
    nQSTAT100::tStatus2 status;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(channel.map.getAttributePtr(ids[next], status));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(mapLookupOfOtherIds);

void hashMapLookupOfHeldIds(benchmark::State& state) {
    tChannelAttributes channel;
    std::unordered_map<uint32_t, nQEXP200::iAttribute*> byID;
    for (auto& attribute : channel.attributes) byID[attribute.getID()] = &attribute;
    const std::vector<uint32_t> ids = channelIDs();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(byID.find(ids[next])->second);
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(hashMapLookupOfHeldIds);

}  // namespace
