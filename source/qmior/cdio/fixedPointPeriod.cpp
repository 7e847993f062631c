#include "qmior/cdio/fixedPointPeriod.h"

#include <cmath>

#include "qmior/tFixedPoint64x64.h"

namespace nQVELR100 {

tFixedPointPeriod toFixedPointPeriod(double seconds) {
    if (const auto value = toFixedPoint64x64(seconds)) return {value->high, value->low};
    // Such a period is treated as not finite.
    const uint64_t fill = std::signbit(seconds) ? 0 : ~uint64_t{0};
    return {fill, fill};
}

}  // namespace nQVELR100
