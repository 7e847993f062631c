/*
 * Clamps what the library conversion cannot represent.
 */
#include "qmiox/ai/convertToFixedPoint64x64.h"

#include <cmath>
#include <cstdint>

namespace nQVELX100 {

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
// The second word carries the sign bit, so the limits are 2^127 - 1 and -2^127 in steps of 2^-64.
constexpr nQVELR100::tFixedPoint64x64 kLargestPositive{~uint64_t{0}, ~kSignBit};
constexpr nQVELR100::tFixedPoint64x64 kMostNegative{0, kSignBit};

}  // namespace

nQVELR100::tFixedPoint64x64 convertToFixedPoint64x64(double seconds) {
    if (const auto value = nQVELR100::toFixedPoint64x64(seconds)) return *value;
    return std::signbit(seconds) ? kMostNegative : kLargestPositive;
}

}  // namespace nQVELX100
