/*
 * Maps a timeout in seconds to a uint32_t millisecond count; error paths answer 0, so callers tell
 * them from a real zero by the status.
 */
#include "qmiox/convertTimeout.h"

#include <cmath>
#include <limits>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"

namespace nQVELX100 {

namespace {
constexpr const char* kSourceFile = "convertTimeout";
constexpr uint32_t kInvalidTimeoutLine = 47;
}  // namespace

uint32_t convertTimeout(double seconds, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (seconds == -1.0 || seconds == std::numeric_limits<double>::infinity())
        return kNoTimeoutLimit;
    // NaN fails both comparisons and so lands with the negative values.
    if (seconds >= 0.0) {
        const double milliseconds = std::ceil(seconds * 1000.0);
        // The strict bound is tested before the cast, since converting an out-of-range double is
        // undefined and 4294967295 itself already means no limit. 0.0001 s becomes 0.1, rounded up
        // to 1.
        if (milliseconds < 4294967295.0) return static_cast<uint32_t>(milliseconds);
    }
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addDoubleReportItem(nQVELR100::nQGLORN_1_0::kItemTimeout, seconds);
    nQVELR100::setError(status, kErrInvalidTimeout, kSourceFile, kInvalidTimeoutLine, &description);
    return 0;
}

}  // namespace nQVELX100
