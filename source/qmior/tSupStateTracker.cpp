/*
 * Follows a supervisor through its lifecycle as a state number from 10 to 70. Steps up take effect
 * only when the operation ended without an error, while steps down apply whatever the status
 * holds, so teardown is recorded even after a failure. The flags for the six optional codes are
 * kept separately, and transition consults them to choose the state that codes 3 and 4101 fall
 * back to.
 */
#include "qmior/tSupStateTracker.h"

namespace nQRTBASE100 {

// The state moves only in transition, once the operation's outcome is known.
void tSupStateTracker::beginTransition(uint32_t /*code*/, nQSTAT100::tStatus2& /*status*/) {}

void tSupStateTracker::transition(uint32_t code, nQSTAT100::tStatus2& status) {
    // Warnings count as success here.
    const bool clean = status.code >= 0;
    switch (code) {
        case 4096:
            if (clean) mState = 10;
            break;
        case 4097:
            if (clean) mState = 20;
            break;
        case 4098:
            if (clean) mState = 30;
            break;
        case 4099:
            if (clean) mState = 40;
            break;
        case 1:
            if (clean) mState = 50;
            break;
        case 4100:
            if (clean) mState = 60;
            break;
        case 2:
            if (clean) mState = 70;
            break;
        case 3:
            // Falls back to the nearest lower state whose operations are handled: 60 with the flag
            // of 4100 or 4101, else 50 with that of 1 or 4, else 40. With only the flag of 1 set,
            // 70 becomes 50.
            mState = _has(kBit4100 | kBit4101) ? 60 : _has(kBit1 | kBit4) ? 50 : 40;
            break;
        case 4101:
            // The same choice one level down, so 60 is no longer a candidate.
            mState = _has(kBit1 | kBit4) ? 50 : 40;
            break;
        case 4:
            mState = 40;
            break;
        case 4102:
            mState = 30;
            break;
        case 4103:
            mState = 20;
            break;
        case 4104:
            mState = 10;
            break;
        case 4105:
            // Only lowers: 70 becomes 40, while 20 stays 20.
            if (mState > 40) mState = 40;
            break;
        default:
            break;
    }
}

// These six answer from the flags alone, even when the status holds an error.
bool tSupStateTracker::handles1(nQSTAT100::tStatus2&) { return _has(kBit1); }
bool tSupStateTracker::handles4100(nQSTAT100::tStatus2&) { return _has(kBit4100); }
bool tSupStateTracker::handles2(nQSTAT100::tStatus2&) { return _has(kBit2); }
bool tSupStateTracker::handles3(nQSTAT100::tStatus2&) { return _has(kBit3); }
bool tSupStateTracker::handles4101(nQSTAT100::tStatus2&) { return _has(kBit4101); }
bool tSupStateTracker::handles4(nQSTAT100::tStatus2&) { return _has(kBit4); }

bool tSupStateTracker::handlesControl(uint32_t code, nQSTAT100::tStatus2& status) {
    switch (code) {
        case 1:
            return handles1(status);
        case 4100:
            return handles4100(status);
        case 2:
            return handles2(status);
        case 3:
            return handles3(status);
        case 4101:
            return handles4101(status);
        case 4:
            return handles4(status);
        // Lifecycle codes such as 4096 have no flag and answer false.
        default:
            return false;
    }
}

void tSupStateTracker::_set(uint32_t bit, bool handled, const nQSTAT100::tStatus2& status) {
    // With an error in the status the flags stay as they were.
    if (status.code < 0) return;
    // Only the given bit changes, so the setters below can be called in any order.
    mHandled = handled ? (mHandled | bit) : (mHandled & ~bit);
}

void tSupStateTracker::setHandles1(bool h, nQSTAT100::tStatus2& s) { _set(kBit1, h, s); }
void tSupStateTracker::setHandles4100(bool h, nQSTAT100::tStatus2& s) { _set(kBit4100, h, s); }
void tSupStateTracker::setHandles2(bool h, nQSTAT100::tStatus2& s) { _set(kBit2, h, s); }
void tSupStateTracker::setHandles3(bool h, nQSTAT100::tStatus2& s) { _set(kBit3, h, s); }
void tSupStateTracker::setHandles4101(bool h, nQSTAT100::tStatus2& s) { _set(kBit4101, h, s); }
void tSupStateTracker::setHandles4(bool h, nQSTAT100::tStatus2& s) { _set(kBit4, h, s); }

}  // namespace nQRTBASE100
