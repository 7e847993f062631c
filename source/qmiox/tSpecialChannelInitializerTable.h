// The initializers of the AI channel attributes that follow from the channel's descriptor rather
// than from its model: usage type, terminal configuration, coupling and a few more.
#pragma once
#include <cstdint>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"

namespace nQVELX100 {

struct tSpecialChannelInitializerEntry {
    // Compared with the descriptor's lists by address, not by content.
    const int32_t* terminalConfigurations;
    const int32_t* usageTypes;
    // Number 0 with an empty name stands for no configuration.
    uint32_t configurationNumber;
    const char16_t* configurationName;
    uint32_t variant;
    const char* narrowName;
    tAttributeInitializerFunction initializer;
};

extern const tSpecialChannelInitializerEntry kSpecialChannelInitializerTable[2];

// The initializer of the first entry that matches the descriptor (same lists, same variant, the
// same narrow name byte for byte, the same configuration); null when none does.
tAttributeInitializerFunction findSpecialChannelAttributeInitializer(
    const nQVELRLP100::tModelAIChannelDescriptor& descriptor);

}  // namespace nQVELX100
