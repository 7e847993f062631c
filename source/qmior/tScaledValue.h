// Exact decimal device values and ranges.
#pragma once
#include <cstdint>

namespace nQVELR100 {

// mantissa x 10^exponent in the unit; the exponent is a multiple of 3 from -15 to +6.
struct tScaledValue {
    int32_t mantissa;
    int16_t exponent;
    int16_t unit;
};
static_assert(sizeof(tScaledValue) == 8);

struct tScaledRange {
    tScaledValue minimum;
    tScaledValue maximum;
};

struct tTaggedScaledValue {
    uint32_t tag;
    tScaledValue value;
};

}  // namespace nQVELR100
