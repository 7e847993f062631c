/*
 * Records failed checks in memory so that tests can read them back. evaluateCheck counts the check
 * and answers whether checks are active; writeCheckFailure formats the message and stores a line
 * without looking at that flag. All of it works on one state for the whole process, which lasts
 * from test to test until testing::reset.
 */
#include "qstat/tTrace.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "qstat/testing.h"

namespace nQSTAT100 {
namespace {
struct tTraceState {
    std::vector<testing::tTraceLine> lines;
    uint64_t evaluated = 0;
    bool active = true;
};
// Built at the first call, so it can be used even while other files' static objects are still
// being constructed.
tTraceState& traceState() {
    static tTraceState s;
    return s;
}
std::string safe(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

bool tTrace::evaluateCheck(const tCheckSite&) {
    auto& s = traceState();
    // Counted before the flag is looked at, so inactive checks count as well.
    ++s.evaluated;
    return s.active;
}

void tTrace::writeCheckFailure(const tCheckSite& site, uint32_t traceLevel, const char* fmt, ...) {
    std::string message;
    if (fmt != nullptr) {
        char buffer[1024];
        va_list args;
        va_start(args, fmt);
        // Writes at most 1023 characters and a terminator; a longer message is cut off.
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
        va_end(args);
        message = buffer;
    }
    // Site texts are copied into strings, with null becoming "", so a stored line does not depend
    // on the site's pointers.
    traceState().lines.push_back({site.level, safe(site.checkText), safe(site.component),
                                  safe(site.sourceFile), site.line, traceLevel, message});
}

namespace testing {
const std::vector<tTraceLine>& traceLines() { return traceState().lines; }
uint64_t evaluatedChecks() { return traceState().evaluated; }
void setChecksActive(bool active) { traceState().active = active; }
void reset() {
    auto& s = traceState();
    s.lines.clear();
    s.evaluated = 0;
    s.active = true;
}
}  // namespace testing

}  // namespace nQSTAT100
