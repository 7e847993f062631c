// Rounding of a non-negative double to a u32 count, such as a clock divisor.
#pragma once
#include <cstdint>

namespace nQVELX100 {

// x + 0.5 truncated toward zero, clamped to 0 .. 4294967295; NaN gives 0.
uint32_t roundHalfUpToU32(double x);

// floor(x + 1e-7), clamped to 0 .. 4294967295: a quotient a hair below a whole number counts as
// that number. NaN gives 0.
uint32_t floorWithTolerance(double x);

// x truncated toward zero, clamped to 0 .. 4294967295; NaN gives 0.
uint32_t clampToU32(double x);

}  // namespace nQVELX100
