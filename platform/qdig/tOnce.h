// The library's initialize-once rule: a second initialize is -50150 and changes nothing; until
// a successful one, and after a failed one, the other operations answer -50004.
#pragma once
#include <cstdint>

#include "qdig/qdigStatus.h"

namespace nQDIGX100 {

class tOnce {
  public:
    bool begin(nQSTAT100::tStatus2& status, const char* source, uint32_t line) {
        if (status.code < 0) return false;
        if (mState != kFresh) {
            setDigError(status, kErrNotSupported, source, line);
            return false;
        }
        mState = kFailed;
        return true;
    }
    void end(const nQSTAT100::tStatus2& status) { mState = status.code < 0 ? kFailed : kReady; }
    bool check(nQSTAT100::tStatus2& status, const char* source, uint32_t line) const {
        if (status.code < 0) return false;
        if (mState == kReady) return true;
        setDigError(status, kErrNullPointer, source, line);
        return false;
    }
    bool isReady() const { return mState == kReady; }
    // A derived class whose own part of initialize failed after the base's succeeded.
    void fail() { mState = kFailed; }

  private:
    enum : uint8_t { kFresh, kReady, kFailed } mState = kFresh;
};

}  // namespace nQDIGX100
