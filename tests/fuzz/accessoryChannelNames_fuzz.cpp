// Fuzz target: arbitrary UTF-16 text as the physical channel name that the accessories' mapper
// is asked about, on a board with a TXB-20 and an RJB-430 cabled to it. The board's own mapping
// stays first, at most three more follow, a failure is one of the codes the mapper reports (no
// accessory for it, or a name the system code page cannot hold), and
// every store reference is given back. Input: little-endian units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/tChildAccessoriesPhysicalChannelMapper.h"
#include "support/tAccessoryStore.h"

namespace nQVELRU_FUZZ {

inline void checkAccessoryChannelName(const uint8_t* data, std::size_t size) {
    static nQVELRU_TEST::tAccessoryStore* store = [] {
        auto* made =
            new nQVELRU_TEST::tAccessoryStore(nQVELRLP100::kDeviceModelTable[2]->productId);
        made->cable(0x6a17, 0);
        made->cable(0x6a06, 0);
        return made;
    }();
    std::u16string name;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const int64_t referencesBefore = nCFGDB::testing::heldReferences();
    nQHWC100::tPhysicalChannelMapping channel;
    channel.device = store->boardGUID;
    channel.physicalChannelNames = {nQSTR100::tCaseInsensitiveBasicString<char16_t>(name)};
    std::vector<nQHWC100::tPhysicalChannelMapping> mappings;
    nQSTAT100::tStatus2 status;
    nQVELX100::tChildAccessoriesPhysicalChannelMapper mapper;
    mapper.mapPhysicalChannel(store->hardware, channel, mappings, status);
    if (mappings.empty() || mappings.size() > 4) std::abort();
    if (mappings[0].physicalChannelNames.size() != 1 ||
        mappings[0].physicalChannelNames[0].str() != name)
        std::abort();
    // A name the system code page cannot hold (a lone surrogate, say) is refused as such.
    const bool refused = status.code == -200170 || status.code == -200810;
    if (status.code < 0 && (!refused || mappings.size() != 1)) std::abort();
    for (std::size_t i = 1; i < mappings.size(); ++i)
        if (mappings[i].physicalChannelNames.size() != (name.empty() ? 0u : 1u)) std::abort();
    if (nCFGDB::testing::heldReferences() != referencesBefore) std::abort();
}

}  // namespace nQVELRU_FUZZ

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nQVELRU_FUZZ::checkAccessoryChannelName(data, size);
    return 0;
}
