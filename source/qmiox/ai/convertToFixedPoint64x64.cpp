#include "qmiox/ai/convertToFixedPoint64x64.h"

#include <bit>
#include <cstdint>

namespace nQVELX100 {

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr nQVELR100::tFixedPoint64x64 kLargestPositive{~uint64_t{0}, ~kSignBit};
constexpr nQVELR100::tFixedPoint64x64 kMostNegative{0, kSignBit};

// The 53-bit significand moved by `shift` bits (left when positive); bits that leave the 128
// bits are dropped.
nQVELR100::tFixedPoint64x64 shiftSignificand(uint64_t significand, int shift) {
    if (shift <= -128 || shift >= 128) return {};
    if (shift >= 64) return {0, significand << (shift - 64)};
    if (shift > 0) return {significand << shift, significand >> (64 - shift)};
    if (shift == 0) return {significand, 0};
    if (shift > -64) return {significand >> -shift, 0};
    return {0, 0};  // a 53-bit significand moved right by 64 or more leaves nothing
}

nQVELR100::tFixedPoint64x64 negate(const nQVELR100::tFixedPoint64x64& value) {
    const uint64_t low = ~value.low + 1;
    const uint64_t high = ~value.high + (low == 0 ? 1 : 0);
    return {low, high};
}

}  // namespace

nQVELR100::tFixedPoint64x64 convertToFixedPoint64x64(double seconds) {
    const auto bits = std::bit_cast<uint64_t>(seconds);
    const bool negative = (bits & kSignBit) != 0;
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    // 2047 is infinity or NaN; from 1086 on the magnitude is at least 2^63 and the whole part
    // would run into the sign bit or past the 128 bits.
    if (biasedExponent >= 1086) return negative ? kMostNegative : kLargestPositive;
    // The implicit bit is set for every exponent: a subnormal is far below 2^-64 and gives 0.
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // value x 2^64 = significand x 2^(e - 1075 + 64)
    const nQVELR100::tFixedPoint64x64 magnitude =
        shiftSignificand(significand, biasedExponent - 1011);
    return negative ? negate(magnitude) : magnitude;
}

}  // namespace nQVELX100
