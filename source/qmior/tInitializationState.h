// One rule for every expert with an initialize: it runs once; a second call is refused and
// changes nothing; before a successful initialize, and after a failed one, every other
// operation answers -50004 and touches nothing.
#pragma once
#include <cstdint>

#include "qmior/status.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class tInitializationState {
  public:
    enum class tState : uint8_t { kFresh, kReady, kFailed };

    // True when initialize may go on; refuses a second call with -50150.
    bool begin(nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line) {
        if (status.code < 0) return false;
        if (mState != tState::kFresh) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, sourceFile, line);
            return false;
        }
        mState = tState::kFailed;  // until end() sees a clean status
        return true;
    }
    // Closes an initialize that begin() let through.
    void end(const nQSTAT100::tStatus2& status) {
        mState = status.code < 0 ? tState::kFailed : tState::kReady;
    }
    // True when the expert may be used; else -50004 (nothing over an error already held).
    bool check(nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line) const {
        if (status.code < 0) return false;
        if (mState == tState::kReady) return true;
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, sourceFile, line);
        return false;
    }
    bool isReady() const { return mState == tState::kReady; }
    tState get() const { return mState; }

  private:
    tState mState = tState::kFresh;
};

// Ends an initialize on every return path: `if (!mInit.begin(...)) return;` then
// `tInitializationScope scope(mInit, status);`.
class tInitializationScope {
  public:
    tInitializationScope(tInitializationState& state, const nQSTAT100::tStatus2& status)
        : mState(state), mStatus(status) {}
    ~tInitializationScope() { mState.end(mStatus); }
    tInitializationScope(const tInitializationScope&) = delete;
    tInitializationScope& operator=(const tInitializationScope&) = delete;

  private:
    tInitializationState& mState;
    const nQSTAT100::tStatus2& mStatus;
};

}  // namespace nQVELX100
