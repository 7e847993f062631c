// The stand-in's time of day: a base a test sets, moved on by the fake monotonic counter, so
// every sleep and counter step moves it too.
#include "qhost/tHOXSysInfo.h"

#include <mutex>

#include "qhost/testing.h"
#include "qhost/timers.h"

namespace {

using tWide = __int128;
using tUWide = unsigned __int128;

// The 123 years from 1904 to 2027 hold 31 leap days, so 44926 days of 86400 seconds.
constexpr int64_t kLoadTimeSeconds = 3881606400;  // 2027-01-01 00:00 UTC

struct tClockState {
    std::mutex lock;
    tQFWTimeAbsolute base{0, kLoadTimeSeconds};
    uint64_t counterAtBase = 0;
    uint64_t queries = 0;
};

tClockState& clockState() {
    static tClockState s;
    return s;
}

// Seconds go through unsigned types so that a time before 1904 keeps its sign: -1 fills the upper
// half with ones, and the 128-bit value is negative.
tWide toWide(const tQFWTimeAbsolute& time) {
    return static_cast<tWide>(
        static_cast<tUWide>(static_cast<uint64_t>(time.secondsSince1904)) << 64 | time.fraction);
}

// Wraps to 128 bits, as the platform's own arithmetic would.
tQFWTimeAbsolute fromWide(tWide value) {
    const auto bits = static_cast<tUWide>(value);
    return {static_cast<uint64_t>(bits), static_cast<int64_t>(static_cast<uint64_t>(bits >> 64))};
}

// Counter ticks as 64.64 seconds.
tWide ticksAsTime(uint64_t ticks) {
    const tTimerTimebaseEfficient timebase;
    const int32_t unit = timebase.getResolutionUnit();
    const tUWide elapsed = static_cast<tUWide>(ticks) * timebase.getResolution();
    // The unit is a table index below and a test may set it to anything; an unknown one counts as
    // no time passed.
    if (unit < 0 || unit >= tTimerUtility::kUnitCount) return 0;
    if (unit >= kTimerUnitSeconds) {
        const tUWide seconds = elapsed * tTimerUtility::conversionTable[unit][kTimerUnitSeconds];
        return static_cast<tWide>(seconds << 64);
    }
    // With microseconds this is 1000000, so 1500000 ticks of 1 give whole 1 and fraction 2^63,
    // half a second. Only the remainder is shifted before the division, which keeps it far below
    // 128 bits.
    const uint64_t perSecond = tTimerUtility::conversionTable[unit][kTimerUnitSeconds];
    const tUWide whole = elapsed / perSecond;
    const tUWide fraction = ((elapsed % perSecond) << 64) / perSecond;
    return static_cast<tWide>(whole << 64 | fraction);
}

}  // namespace

tQFWTimeAbsolute tHOXSysInfo::getTime() {
    const uint64_t counter = tTimerTimebaseEfficient().getCounter();
    auto& s = clockState();
    // ticksAsTime takes the timer lock while this one is held. The timer code never takes this
    // one, so the two cannot block each other.
    std::lock_guard guard(s.lock);
    ++s.queries;
    // The counter may have been set backwards.
    const tWide moved = counter >= s.counterAtBase ? ticksAsTime(counter - s.counterAtBase)
                                                   : -ticksAsTime(s.counterAtBase - counter);
    return fromWide(toWide(s.base) + moved);
}

namespace nQHOST::testing {

void setAbsoluteTime(const tQFWTimeAbsolute& now) {
    const uint64_t counter = tTimerTimebaseEfficient().getCounter();
    auto& s = clockState();
    std::lock_guard guard(s.lock);
    // Base and counter change together, because getTime adds only the ticks counted since
    // counterAtBase.
    s.base = now;
    s.counterAtBase = counter;
}

uint64_t absoluteTimeQueries() {
    auto& s = clockState();
    std::lock_guard guard(s.lock);
    return s.queries;
}

void resetAbsoluteTime() {
    auto& s = clockState();
    std::lock_guard guard(s.lock);
    s.base = {0, kLoadTimeSeconds};
    s.counterAtBase = 0;
    s.queries = 0;
}

}  // namespace nQHOST::testing
