#include "qmior/cdio/fixedPointPeriod.h"

#include <bit>

namespace nQVELR100 {

tFixedPointPeriod toFixedPointPeriod(double seconds) {
    const auto bits = std::bit_cast<uint64_t>(seconds);
    const bool negative = (bits >> 63) != 0;
    const auto exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t significand = (bits & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;

    // The significand is 53 bits wide: shifted left by more than 74 it leaves the 127 bits of
    // a positive signed value, and such a period is treated as not finite.
    const int32_t leftShift = exponent - 1011;
    if (exponent == 0x7FF || leftShift > 74) {
        const uint64_t fill = negative ? 0 : ~uint64_t{0};
        return {fill, fill};
    }

    tFixedPointPeriod result;
    if (leftShift >= 64) {
        result.integerPart = significand << (leftShift - 64);
    } else if (leftShift > 0) {
        result.integerPart = significand >> (64 - leftShift);
        result.fraction = significand << leftShift;
    } else if (leftShift == 0) {
        result.fraction = significand;
    } else if (leftShift > -64) {
        result.fraction = significand >> -leftShift;
    }

    if (negative) {
        result.fraction = ~result.fraction + 1;
        result.integerPart = ~result.integerPart + (result.fraction == 0 ? 1 : 0);
    }
    return result;
}

}  // namespace nQVELR100
