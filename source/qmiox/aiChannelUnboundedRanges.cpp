#include "qmiox/aiChannelUnboundedRanges.h"

namespace nQVELX100 {

// Writable: the maximum is completed at load, before any expert exists.
constinit nQEXP200::tContinuousRangeFlyweight<double>
    kAIChannel6124Ranges[nQVELRLP100::kDeviceModelCount] = {
        {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0},
        {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0},
        {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0},
        {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}, {1e-7, 0.0, 0.0}};

}  // namespace nQVELX100
