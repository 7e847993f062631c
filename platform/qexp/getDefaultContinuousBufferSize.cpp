/*
 * Picks a buffer size by rate band, with inclusive upper bounds.
 */
#include "qexp/getDefaultContinuousBufferSize.h"

#include <cmath>

namespace nQMEX200 {

uint64_t getDefaultContinuousBufferSize(double rate) {
    // Without the NaN test, NaN would reach 1000000.
    if (std::isnan(rate) || rate <= 0.0) return 10000;
    if (rate <= 100.0) return 1000;
    if (rate <= 1e4) return 10000;
    if (rate <= 1e6) return 100000;
    return 1000000;
}

}  // namespace nQMEX200
