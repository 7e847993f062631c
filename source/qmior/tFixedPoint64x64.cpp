#include "qmior/tFixedPoint64x64.h"

#include <bit>

namespace nQVELR100 {

tFixedPoint64x64 shiftRight128(const tFixedPoint64x64& value, int32_t n, bool signFill) {
    if (n == 0) return value;
    const uint64_t fill = signFill && (value.high >> 63) != 0 ? ~uint64_t{0} : 0;
    if (n >= 128) return {fill, fill};
    if (n < -127) return {};
    uint64_t low = value.low;
    uint64_t high = value.high;
    if (n >= 64) {
        low = high;
        high = fill;
        n -= 64;
    } else if (n <= -64) {
        high = low;
        low = 0;
        n += 64;
    }
    if (n > 0) {
        low = (low >> n) | (high << (64 - n));
        high = (high >> n) | (fill << (64 - n));
    } else if (n < 0) {
        const int32_t left = -n;
        high = (high << left) | (low >> (64 - left));
        low <<= left;
    }
    return {low, high};
}

namespace {

// The 53-bit significand moved by `shift` bits (left when positive); bits that leave the 128
// bits are dropped.
tFixedPoint64x64 shiftSignificand(uint64_t significand, int32_t shift) {
    return shiftRight128({significand, 0}, -shift, false);
}

tFixedPoint64x64 negate(const tFixedPoint64x64& value) {
    const uint64_t low = ~value.low + 1;
    const uint64_t high = ~value.high + (low == 0 ? 1 : 0);
    return {low, high};
}

}  // namespace

std::optional<tFixedPoint64x64> toFixedPoint64x64(double seconds) {
    const auto bits = std::bit_cast<uint64_t>(seconds);
    const bool negative = (bits >> 63) != 0;
    const auto biasedExponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    // 2047 is infinity or NaN; from 1086 on the magnitude is at least 2^63 and the whole part
    // would run into the sign bit: the 53-bit significand moved left by more than 74.
    if (biasedExponent >= 1086) return std::nullopt;
    // The implicit bit is set for every exponent: a subnormal is far below 2^-64 and gives 0.
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // value x 2^64 = significand x 2^(e - 1075 + 64)
    const tFixedPoint64x64 magnitude = shiftSignificand(significand, biasedExponent - 1011);
    return negative ? negate(magnitude) : magnitude;
}

}  // namespace nQVELR100
