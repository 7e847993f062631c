/*
 * Turns a failed string allocation, real or simulated through one process-wide flag, into a false
 * answer with an empty target, and lets tests set that flag or clear it with the driver access and
 * runtime state.
 */
#include "qrtl/guardedString.h"

#include <atomic>
#include <new>

#include "qrtl/testing.h"

namespace nQRTL100 {
namespace {
std::atomic<bool> gFailStrings{false};
}

namespace detail {

// Clears the target even when the simulated failure makes it answer false.
bool acquireEmptyBuffer(std::string& target) {
    target.clear();
    return !gFailStrings.load();
}

bool assignGuarded(std::string& target, std::string_view text) {
    if (gFailStrings.load()) {
        target.clear();
        return false;
    }
    try {
        target.assign(text.data(), text.size());
        return true;
    } catch (const std::bad_alloc&) {
        target.clear();
        return false;
    }
}

}  // namespace detail

namespace testing {
void failStringAllocations(bool on) { gFailStrings.store(on); }
void reset() {
    gFailStrings.store(false);
    resetDriverAccess();
    resetRuntimes();
}
}  // namespace testing

}  // namespace nQRTL100
