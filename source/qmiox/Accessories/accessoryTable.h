// The accessories this library knows: the connector blocks, terminal blocks and
// signal-conditioning boxes cabled to a board's connector, one row per model and board
// connector, with the ground pin of each analog input and the range initializers of the
// channels of those with a cold-junction-compensation sensor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

// One channel of a sensor descriptor; a null channel name ends the descriptor. The first entry,
// with an empty channel name, serves every channel without an entry of its own.
struct tAccessorySensorEntry {
    const char16_t* physicalChannelName;
    const char16_t* channelRangeInitializerClassName;
    const char16_t* sensorRangeInitializerClassName;
};

struct tAccessoryRecord {
    uint32_t productID;  // as the configuration store reports it; 0 in one row
    const char16_t* modelName;
    uint32_t connectorIndex;  // the board connector the row holds for, 0 to 3
    uint32_t connectionFlag;  // 1: the channels get a connection expert
    uint32_t pinCount;
    // For AI channel n the accessory pin of its ground; null with a count of 0 where none.
    const uint32_t* groundPins;
    uint32_t groundPinCount;
    uint32_t cjcFlag;           // 1: a CJC sensor, so an accessory device expert
    uint32_t cjcChannelOffset;  // added to the board's first AI channel to name the CJC channel
    const tAccessorySensorEntry* sensors;  // null without a CJC sensor

    std::span<const uint32_t> getGroundPins() const {
        return groundPins != nullptr ? std::span<const uint32_t>(groundPins, groundPinCount)
                                     : std::span<const uint32_t>();
    }
};

inline constexpr std::size_t kAccessoryCount = 37;
extern const tAccessoryRecord kAccessoryTable[kAccessoryCount];

// The first row of the product id whose connector is the board's accessory connector (any
// connector without a model record or routing record). Failing that, where the board's routing
// record asks for it (name-lookup flag 1), the first row whose model name is the board's
// accessory name (without regard to case) on that connector. Null when none, and with an error
// in the status.
const tAccessoryRecord* findAccessoryRecord(uint32_t productID,
                                            const nQVELRLP100::tDeviceModelRecord* model,
                                            nQSTAT100::tStatus2& status);

// The first row of the product id, whatever its connector.
const tAccessoryRecord* findFirstAccessoryRecord(uint32_t productID);

// The sensor entry of the physical channel (without regard to case), else the default entry,
// of the first row of the product id. Null for an empty channel name, a product without a row,
// a row without a sensor descriptor, and with an error in the status.
const tAccessorySensorEntry* findAccessorySensorEntry(
    uint32_t productID, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& physicalChannel,
    nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
