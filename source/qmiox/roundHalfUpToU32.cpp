#include "qmiox/roundHalfUpToU32.h"

#include <cmath>

namespace nQVELX100 {

// Written so that NaN fails the first test and never reaches the conversion.
uint32_t clampToU32(double y) {
    if (!(y >= 0.0)) return 0;
    if (y >= 4294967296.0) return 4294967295u;
    return static_cast<uint32_t>(y);
}

uint32_t roundHalfUpToU32(double x) { return clampToU32(x + 0.5); }

uint32_t floorWithTolerance(double x) { return clampToU32(std::floor(x + 1e-7)); }

}  // namespace nQVELX100
