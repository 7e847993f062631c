/*
 * Answers which interface versions the library offers and whether a caller's desired range
 * overlaps them. The comparison works on raw version words, and compareVersion merges its code
 * into the status, which therefore carries the answer. When the merged status is negative, both
 * ranges are formatted as text and traced as a warning; tracing does not change the answer.
 */
#include "qmior/version.h"

#include "qmior/status.h"
#include "qstat/tTrace.h"

namespace nQVELR100 {

namespace {

constexpr const char* kSource = "objects\\codegen\\qvelr\\version";
constexpr uint32_t kLineWithComponent = 119;
constexpr uint32_t kLineWithoutComponent = 107;
constexpr uint32_t kTraceLevel = 105;
// The status library's level of a check whose failure is a warning.
constexpr uint32_t kCheckLevelWarning = 1;
constexpr const char* kCheckText = "CHECK(hoxStatusIsNonfatal(status))";

// The two ranges need only overlap, bounds included. The reversed check comes first because the
// other two assume ordered bounds. With 0x02004000 to 0x1260C000 installed, a desired 0x01000000
// to 0x03000000 gives 0, while 0x13000000 for both bounds gives kErrVersionTooNew.
int32_t decide(uint32_t newest, uint32_t oldest) {
    if (newest < oldest) return kErrReversedVersionRange;
    if (newest < kOldestCompatibleVersion) return kErrVersionTooOld;
    if (oldest > kCurrentVersion) return kErrVersionTooNew;
    return 0;
}

}  // namespace

tQFWVersion getCurrentVersion(int32_t& /*status*/) { return tQFWVersion(kCurrentVersion); }

tQFWVersion getOldestCompatibleVersion(int32_t& /*status*/) {
    return tQFWVersion(kOldestCompatibleVersion);
}

void compareVersion(tQFWVersion newestDesired, tQFWVersion oldestDesired, int32_t& status,
                    const char* component) {
    // An earlier error is kept as it is, and the check is skipped without a trace.
    if (status < 0) return;
    mergeCode(status, decide(newestDesired.getWord(), oldestDesired.getWord()));
    if (status >= 0) return;

    const nQSTAT100::tCheckSite site = {
        kCheckLevelWarning, kCheckText, kComponentName, kSource,
        component != nullptr ? kLineWithComponent : kLineWithoutComponent};
    // The version texts are built only when evaluateCheck answers true.
    if (!nQSTAT100::tTrace::evaluateCheck(site)) return;
    char oldest[16];
    char newest[16];
    char oldestInstalled[16];
    char currentInstalled[16];
    oldestDesired.toString(oldest, sizeof oldest);
    newestDesired.toString(newest, sizeof newest);
    tQFWVersion(kOldestCompatibleVersion).toString(oldestInstalled, sizeof oldestInstalled);
    tQFWVersion(kCurrentVersion).toString(currentInstalled, sizeof currentInstalled);
    if (component != nullptr)
        nQSTAT100::tTrace::writeCheckFailure(
            site, kTraceLevel,
            "version check failed with status = %d. Component '%s' desires the range %s - %s "
            "however the installed range is %s - %s",
            static_cast<int>(status), component, oldest, newest, oldestInstalled, currentInstalled);
    else
        nQSTAT100::tTrace::writeCheckFailure(
            site, kTraceLevel,
            "version check failed with status = %d. The calling component desires the range %s - "
            "%s however the installed range is %s - %s",
            static_cast<int>(status), oldest, newest, oldestInstalled, currentInstalled);
}

}  // namespace nQVELR100
