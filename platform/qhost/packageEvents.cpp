/*
 * Keeps two in-memory journals, one of package phase events and one of platform log messages, for
 * tests to read back. Both stamp their entries from the same counter, so entries of different
 * journals can be put in order. reset() empties the journals and restores the allocator, timer and
 * process state, but the stamps run on.
 */
#include "qhost/packageEvents.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "qhost/sequence.h"
#include "qhost/testing.h"

namespace nQHOST {
uint64_t nextSequenceStamp() {
    static std::atomic<uint64_t> stamp{0};
    return ++stamp;
}
namespace testing {
void resetAllocator();
void resetTimers();
}  // namespace testing
}  // namespace nQHOST

namespace {
std::vector<nQHOST::testing::tPackageEvent>& packageLog() {
    static std::vector<nQHOST::testing::tPackageEvent> log;
    return log;
}
std::vector<nQHOST::testing::tLoggedEvent>& eventLog() {
    static std::vector<nQHOST::testing::tLoggedEvent> log;
    return log;
}
// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string safe(const char* text) { return text != nullptr ? std::string(text) : std::string(); }
}  // namespace

extern "C" void pkgModulePackageEventLog(uint32_t event, const char* module, const char* banner,
                                         const char* phaseName, tPackagePhaseFunction phase) {
    packageLog().push_back(
        {nQHOST::nextSequenceStamp(), event, safe(module), safe(banner), safe(phaseName), phase});
}

extern "C" void _hoxLogEvent(const char* component, const char* prefix, int32_t level,
                             const char* text, const char* fmt, ...) {
    std::string message;
    if (fmt != nullptr) {
        va_list args;
        va_start(args, fmt);
        // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh
        // for the real pass.
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, fmt, copy);
        va_end(copy);
        if (length > 0) {
            // vsnprintf also writes a closing null: for "abc" the length is 3, the buffer is made
            // 4 and then cut back to 3.
            message.resize(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(message.data(), message.size(), fmt, args);
            message.resize(static_cast<std::size_t>(length));
        }
        va_end(args);
    }
    eventLog().push_back(
        {nQHOST::nextSequenceStamp(), safe(component), safe(prefix), level, safe(text), message});
}

namespace nQHOST::testing {
const std::vector<tPackageEvent>& packageEvents() { return packageLog(); }
const std::vector<tLoggedEvent>& loggedEvents() { return eventLog(); }
void reset() {
    packageLog().clear();
    eventLog().clear();
    resetAllocator();
    resetTimers();
    resetProcess();
}
}  // namespace nQHOST::testing
