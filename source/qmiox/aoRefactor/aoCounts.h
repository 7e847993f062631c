// Sample counts and byte totals of an AO task: products that cannot wrap, and the 32-bit limit
// every count the runtime parts take must keep.
#pragma once
#include <cstdint>
#include <limits>

namespace nQVELX100 {

inline constexpr uint64_t kU32Maximum = 0xFFFFFFFF;

// a × b, held at the largest u64 where it would not fit.
inline uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
        return std::numeric_limits<uint64_t>::max();
    return a * b;
}
inline uint64_t saturatingProduct(uint64_t a, uint64_t b, uint64_t c) {
    return saturatingProduct(saturatingProduct(a, b), c);
}

}  // namespace nQVELX100
