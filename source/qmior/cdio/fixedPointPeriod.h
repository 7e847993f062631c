// The sample period of the clocked digital immediate taps: seconds as a signed 64.64
// fixed-point number, held as its integer and fraction halves.
#pragma once
#include <cstdint>

namespace nQVELR100 {

struct tFixedPointPeriod {
    uint64_t integerPart = 0;
    uint64_t fraction = 0;
};

// The value times 2^64, bits below 2^-64 dropped, negated in two's complement when negative.
// A value that is not finite, or too large for the integer half, gives all ones for a
// positive sign and zero for a negative one.
tFixedPointPeriod toFixedPointPeriod(double seconds);

}  // namespace nQVELR100
