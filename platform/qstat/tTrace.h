// Trace object: failed internal checks are written here with their site.
#pragma once
#include <cstdint>

namespace nQSTAT100 {

struct tCheckSite {
    uint32_t level;
    const char* checkText;
    const char* component;
    const char* sourceFile;
    uint32_t line;
};

class tTrace {
  public:
    // True when the check is active (after its notification and continuation steps).
    static bool evaluateCheck(const tCheckSite& site);
    static void writeCheckFailure(const tCheckSite& site, uint32_t traceLevel, const char* fmt, ...)
        __attribute__((format(printf, 3, 4)));
};

}  // namespace nQSTAT100
