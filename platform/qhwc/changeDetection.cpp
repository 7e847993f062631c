// The store's change detection: the stand-in only notes that it was asked for.
#include <mutex>
#include <new>
#include <vector>

#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"

namespace nQHWC100 {

namespace {

struct tChangeDetection {
    std::mutex guard;
    std::vector<int32_t> calls;
};

tChangeDetection& detection() {
    static tChangeDetection instance;
    return instance;
}

}  // namespace

void tQDCConfiguration::enableCFGDBChangeDetection(nQSTAT100::tStatus2& status) {
    // A call that arrives with an error is not noted at all.
    if (status.code < 0) return;
    // A configuration that is not open gets E_FAIL, but the call is still noted below.
    if (mDevices.mStore == nullptr && mDevices.mStorage == nullptr && status.code >= 0)
        status._allocateImplementationObject(E_FAIL, "qhwc", "tQDCConfiguration", 0, nullptr);
    std::lock_guard guard(detection().guard);
    try {
        // The noted value is the status after the check: E_FAIL for a closed configuration,
        // otherwise the success or warning code that came in. Without memory the note is dropped
        // silently.
        detection().calls.push_back(status.code);
    } catch (const std::bad_alloc&) {
    }
}

namespace testing {

std::vector<int32_t> changeDetectionCalls() {
    std::lock_guard guard(detection().guard);
    return detection().calls;
}

void resetChangeDetection() {
    std::lock_guard guard(detection().guard);
    detection().calls.clear();
}

}  // namespace testing
}  // namespace nQHWC100
