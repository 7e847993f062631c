// The range descriptions of the AI channel attribute 6124, one per row of the per-model table (in
// the order of the device model table): a constant minimum of 1e-7 and a maximum that the library
// sets to +infinity when it loads.
#pragma once
#include "qexp/tContinuousRangeFlyweight.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {

extern nQEXP200::tContinuousRangeFlyweight<double>
    kAIChannel6124Ranges[nQVELRLP100::kDeviceModelCount];

}  // namespace nQVELX100
