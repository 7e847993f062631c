/*
 * Keeps a failure switch and a journal of code-page calls in one process-wide state. Tests set the
 * switch and read the journal; the detail functions query, append and reset. Each takes the
 * non-recursive mutex itself, so none may call another while holding it.
 */
#include <mutex>

#include "win/internalState.h"
#include "win/testing.h"

namespace nWIN {

namespace {
struct tState {
    std::mutex mutex;
    bool failCodePage = false;
    std::vector<testing::tCodePageCall> codePageCalls;
};
tState& state() {
    // Built on first use, which C++ makes thread-safe.
    static tState instance;
    return instance;
}
}  // namespace

namespace detail {

bool codePageConversionFails() {
    std::lock_guard lock(state().mutex);
    return state().failCodePage;
}

void journalCodePageCall(bool toWide, uint32_t codePage, int32_t answer) {
    std::lock_guard lock(state().mutex);
    try {
        state().codePageCalls.push_back({toWide, codePage, answer});
    } catch (const std::exception&) {
        // The journal is for tests; a call it cannot record still answers.
    }
}

void resetServices() {
    std::lock_guard lock(state().mutex);
    state().failCodePage = false;
    state().codePageCalls.clear();
}

}  // namespace detail

namespace testing {

// The copy is made under the lock, so later journaling cannot disturb it.
std::vector<tCodePageCall> codePageCalls() {
    std::lock_guard lock(state().mutex);
    return state().codePageCalls;
}

void failCodePageConversion(bool on) {
    std::lock_guard lock(state().mutex);
    state().failCodePage = on;
}

}  // namespace testing

}  // namespace nWIN
