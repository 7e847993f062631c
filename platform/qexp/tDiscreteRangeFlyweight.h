// Constant description of a range of listed values. The values are not owned.
#pragma once
#include <cstdint>

namespace nQEXP200 {

// T is int32_t, uint32_t, uint64_t, double, or const char16_t* (zero-terminated texts) for
// case-insensitive string attributes.
template <class T>
struct tDiscreteRangeFlyweight {
    const T* values;
    uint64_t count;
};

}  // namespace nQEXP200
