// A wait's sleep time as the runtime takes it: whole milliseconds in 32 bits.
#pragma once
#include <cstdint>

namespace nQVELX100 {

// Seconds to milliseconds toward zero; NaN, zero and negative times are 0, and a time beyond
// 32 bits is the largest (the low bits of an overflowed conversion would be noise).
uint32_t sleepTimeMilliseconds(double seconds);

}  // namespace nQVELX100
