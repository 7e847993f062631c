// The sleep time of wait mode 12547 (attribute 8880, seconds) in whole milliseconds, as both
// the input and the output readers take it.
#pragma once
#include <cstdint>

namespace nQVELX100 {

// NaN and negatives give 0, what does not fit 32 bits the largest value.
uint32_t sleepTimeMilliseconds(double seconds);

}  // namespace nQVELX100
