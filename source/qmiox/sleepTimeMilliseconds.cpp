/*
 * Scales seconds to milliseconds and tests the bounds before converting, because casting an
 * out-of-range double is undefined.
 */
#include "qmiox/sleepTimeMilliseconds.h"

namespace nQVELX100 {

uint32_t sleepTimeMilliseconds(double seconds) {
    const double milliseconds = seconds * 1000.0;
    if (!(milliseconds > 0.0)) return 0;
    if (milliseconds >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(milliseconds);
}

}  // namespace nQVELX100
