// A wait time in seconds as the whole milliseconds the runtime's waits take.
#pragma once
#include <cstdint>

namespace nQVELX100 {

// NaN and negative times give 0, times beyond the u32 range 0xFFFFFFFF.
uint32_t sleepTimeMilliseconds(double seconds);

}  // namespace nQVELX100
