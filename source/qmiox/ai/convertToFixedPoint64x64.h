// Sample periods as the immediate taps carry them.
#pragma once
#include "qmior/tFixedPoint64x64.h"

namespace nQVELX100 {

// seconds x 2^64 as a signed 128-bit value, bits below 2^-64 dropped. Infinities, NaN and
// magnitudes from 2^63 on, which do not fit, saturate to the largest positive or the most
// negative value by their sign.
nQVELR100::tFixedPoint64x64 convertToFixedPoint64x64(double seconds);

}  // namespace nQVELX100
