// A signed 64.64 fixed-point number of seconds: 64 bits of whole seconds and 64 bits of
// fraction, as one 128-bit two's-complement value.
#pragma once
#include <cstdint>
#include <optional>

namespace nQVELR100 {

struct tFixedPoint64x64 {
    uint64_t low = 0;   // the fraction, in units of 2^-64
    uint64_t high = 0;  // the whole part, two's complement over both words

    friend bool operator==(const tFixedPoint64x64&, const tFixedPoint64x64&) = default;
};

// The 128 bits shifted right by n, left for a negative n. The fill of vacated high bits is all
// ones when signFill is asked and the value is negative, else zero; n of 128 or more gives the
// fill in both words, n below -127 gives 0.
tFixedPoint64x64 shiftRight128(const tFixedPoint64x64& value, int32_t n, bool signFill);

// seconds x 2^64, bits below 2^-64 dropped, negated in two's complement when negative. None
// for infinities, NaN and magnitudes from 2^63 on, which do not fit: what they give is the
// caller's choice.
std::optional<tFixedPoint64x64> toFixedPoint64x64(double seconds);

}  // namespace nQVELR100
