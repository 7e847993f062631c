// The per-model initializer table: one row per board model, keyed by product id, and one column
// per kind of expert. Each filled cell gives the attributes of that expert its model's defaults
// and ranges; the cells themselves are generated (qmiox/modelAttributeInitializers.h).
#pragma once
#include <cstdint>

#include "qexp/iAttributeProvider.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

using tAttributeInitializerFunction = void (*)(nQEXP200::iAttributeProvider& provider,
                                               nQSTAT100::tStatus2& status);

// Columns 6 to 8 are empty in every row.
enum tModelInitializerColumn {
    kAIDevice = 0,
    kAITiming = 1,
    kAIChannel = 2,
    kAODevice = 3,
    kAOTiming = 4,
    kAOChannel = 5,
    kCDIODevice = 9,
    kCDIOTiming = 10,
    kCDIOChannel = 11
};

inline constexpr uint32_t kModelInitializerColumnCount = 12;
inline constexpr uint32_t kModelAttributeInitializerRowCount = 18;

struct tModelAttributeInitializerRecord {
    uint32_t productId;
    // Indexed by tModelInitializerColumn; null where the model has no cell.
    tAttributeInitializerFunction initializers[12];
};

// In the order of the device model table.
extern const tModelAttributeInitializerRecord kModelAttributeInitializerTable[18];

// The initializers of the first row with the record's product id; null when no row has it.
const tAttributeInitializerFunction* findModelAttributeInitializers(
    const nQVELRLP100::tDeviceModelRecord& record);

}  // namespace nQVELX100

#include "qmiox/modelAttributeInitializers.h"
