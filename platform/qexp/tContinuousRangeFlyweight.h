// Constant description of a range of values between two bounds, both allowed. Some upper
// bounds are completed when the library loads, so instances are not const.
#pragma once
#include <cstdint>

namespace nQEXP200 {

// T is double, uint32_t or uint64_t.
template <class T>
struct tContinuousRangeFlyweight {
    T minimum;
    T maximum;
    T reserved;  // 0 in every flyweight
};

}  // namespace nQEXP200
