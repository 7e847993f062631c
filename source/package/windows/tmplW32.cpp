/*
 * Drives the library's life through numbered phases: loading runs phase 0 and then phase 2,
 * unloading runs phase 3 and then phase 1, and threads run phases 4 and 5. DllMain reaches qfwMain
 * through runPhase, where a forced test answer can replace the result. Two flags remember which
 * load phases succeeded, so unloading undoes only those. A negative result counts as failure, and
 * the module path is looked up only for the log entry.
 */
#include "package/windows/tmplW32.h"

#include <cstring>

#include "qhost/packageEvents.h"
#include "win/module.h"

namespace nQVELR100 {
namespace {

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kThreadAttach = 2;
constexpr uint32_t kThreadDetach = 3;

constexpr const char* kPhaseFunctionName = "qfwMain";
constexpr const char* kLogComponent = "qfwpkg32u";
constexpr int32_t kLogLevel = 10;

int32_t gPhase0Succeeded = 0;
int32_t gPhase2Succeeded = 0;
// Only 0 or its own value is ever stored here, so phases 2 to 5 answer 0 unless an answer is
// forced.
int32_t gKeptPhaseStatus = 0;
char gModulePath[260];

// Forced phase answers for tests, by phase 0 to 5.
int32_t gForcedPhaseResult[6] = {};

// Shared empty body: the start hook of phase 0 and the stop hook of phase 1.
void doNothing() {}

void announce(uint32_t event) {
    pkgModulePackageEventLog(event, kModuleFileName, getBuildBanner(), kPhaseFunctionName,
                             &qfwMain);
}

int32_t runPhase(int32_t phase) {
    // The phase runs even when its answer is forced, so its side effects stay; a forced 0 means no
    // override. Forcing -5 for phase 2 makes DllMain fail although qfwMain returned 0.
    const int32_t result = qfwMain(phase);
    if (phase >= 0 && phase < 6 && gForcedPhaseResult[phase] != 0) return gForcedPhaseResult[phase];
    return result;
}

void fillModulePath() {
    if (GetModuleFileNameA(reinterpret_cast<void*>(&qfwMain), gModulePath, sizeof gModulePath) == 0)
        std::strcpy(gModulePath, "Unknown");
}

}  // namespace

const char* getBuildBanner() {
    return "qvelru 18.6.0 (" __DATE__ " " __TIME__
           ") component qvelru, platform linux-x86_64, "
#ifdef NDEBUG
           "release"
#else
           "debug"
#endif
        ;
}

}  // namespace nQVELR100

using namespace nQVELR100;

extern "C" int32_t qfwMain(int32_t phase) {
    switch (phase) {
        case 0:
            doNothing();
            gKeptPhaseStatus = 0;
            return 0;
        case 1:
            gKeptPhaseStatus = 0;
            doNothing();
            return 0;
        case 2:
        case 3:
        case 4:
        case 5:
            return gKeptPhaseStatus;
        default: {
            const int32_t kept = gKeptPhaseStatus;
            if (phase > 5) gKeptPhaseStatus = kept;
            return kept;
        }
    }
}

extern "C" int32_t DllMain(void* /*module*/, uint32_t reason, void* /*reserved*/) {
    switch (reason) {
        case kProcessAttach: {
            gPhase0Succeeded = 0;
            gPhase2Succeeded = 0;
            // On load each event is announced before its phase; on unload it follows the phase.
            announce(0);
            int32_t result = runPhase(0);
            if (result >= 0) {
                gPhase0Succeeded = 1;
                announce(2);
                result = runPhase(2);
                // If phase 2 fails, the phase 0 flag stays 1, so a later process detach runs phase
                // 1 but skips phase 3.
                if (result >= 0) {
                    gPhase2Succeeded = 1;
                    return 1;
                }
            }
            fillModulePath();
            _hoxLogEvent(kLogComponent, ".\\source\\package\\windows\\tmplW32:84 - ", kLogLevel, "",
                         "DllMain(DLL_PROCESS_ATTACH) of %s failed with status %d\n", gModulePath,
                         static_cast<int>(result));
            return 0;
        }
        case kThreadAttach: {
            const int32_t result = runPhase(4);
            if (result < 0) {
                fillModulePath();
                _hoxLogEvent(kLogComponent, ".\\source\\package\\windows\\tmplW32:94 - ", kLogLevel,
                             "", "DllMain(DLL_THREAD_ATTACH) of %s failed with status %d\n",
                             gModulePath, static_cast<int>(result));
                return 0;
            }
            return 1;
        }
        case kThreadDetach:
            // The answer of phase 5 is dropped: a thread detach always reports 1.
            runPhase(5);
            return 1;
        case kProcessDetach:
            if (gPhase2Succeeded == 1) {
                runPhase(3);
                announce(3);
            }
            if (gPhase0Succeeded == 1) {
                runPhase(1);
                announce(1);
            }
            return 1;
        default:
            return 1;
    }
}

extern "C" void qvelruForcePhaseResultForTests(int32_t phase, int32_t result) {
    // A phase outside 0 to 5 is ignored, which keeps the write inside the six-entry array.
    if (phase >= 0 && phase < 6) gForcedPhaseResult[phase] = result;
}
