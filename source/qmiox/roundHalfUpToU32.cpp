#include "qmiox/roundHalfUpToU32.h"

namespace nQVELX100 {

uint32_t roundHalfUpToU32(double x) {
    const double y = x + 0.5;
    // Written so that NaN fails the first test and never reaches the conversion.
    if (!(y >= 0.0)) return 0;
    if (y >= 4294967296.0) return 4294967295u;
    return static_cast<uint32_t>(y);
}

}  // namespace nQVELX100
