// Timeouts of the framework (seconds) as the runtime parts take them (milliseconds).
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELX100 {

inline constexpr uint32_t kNoTimeoutLimit = 0xFFFFFFFF;
inline constexpr int32_t kErrInvalidTimeout = -200453;

// -1.0 and +infinity mean no limit; other values are rounded up to whole milliseconds. A
// negative value, NaN or a count of 4294967295 ms or more is -200453 with the seconds as
// report item 200, and answers 0.
uint32_t convertTimeout(double seconds, nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
