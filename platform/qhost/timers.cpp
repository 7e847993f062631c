// The stand-in's clock is a counter that moves only when the plug-in sleeps or a test moves it.
#include "qhost/timers.h"

#include <deque>
#include <limits>
#include <mutex>
#include <vector>

#include "qhost/sequence.h"
#include "qhost/testing.h"

// Rows and columns follow the unit numbers, and the table is symmetric: an entry does not say
// whether to multiply or divide. The caller decides by comparing the units, as a larger number is
// a longer unit.
const uint64_t tTimerUtility::conversionTable[kUnitCount][kUnitCount] = {
    {1, 1000, 1000000, 1000000000, 1000000000000, 60000000000000, 3600000000000000},
    {1000, 1, 1000, 1000000, 1000000000, 60000000000, 3600000000000},
    {1000000, 1000, 1, 1000, 1000000, 60000000, 3600000000},
    {1000000000, 1000000, 1000, 1, 1000, 60000, 3600000},
    {1000000000000, 1000000000, 1000000, 1000, 1, 60, 3600},
    {60000000000000, 60000000000, 60000000, 60000, 60, 1, 60},
    {3600000000000000, 3600000000000, 3600000000, 3600000, 3600, 60, 1},
};

namespace {

constexpr uint64_t kSleepLimit = 1000000;

// One lock covers all the fields, so a sleep and its journal entry appear as one step to the other
// locked calls.
struct tTimerState {
    std::mutex lock;
    uint64_t counter = 0;
    uint64_t resolution = 1;
    int32_t resolutionUnit = kTimerUnitMicroseconds;
    int32_t sleeperUnit = kTimerUnitMilliseconds;
    bool maySleep = true;
    std::deque<bool> scriptedAnswers;
    std::vector<nQHOST::testing::tSleep> sleeps;
    uint64_t maySleepQueries = 0;
    bool overrun = false;
};
tTimerState& timerState() {
    static tTimerState s;
    return s;
}

bool validUnit(int32_t unit) { return unit >= 0 && unit < tTimerUtility::kUnitCount; }

// The amount in counter ticks, at least one: every sleep moves the clock.
uint64_t ticksOf(const tTimerState& s, uint64_t amount, int32_t unit) {
    // Stays as it is when the units are equal or one of them is unknown.
    uint64_t inResolutionUnit = amount;
    if (validUnit(unit) && validUnit(s.resolutionUnit) && unit != s.resolutionUnit) {
        // 5 milliseconds on a microsecond counter take the factor 1000 and become 5000, which is
        // 500 ticks at a resolution of 10. Going to a longer unit rounds down, so 1500 nanoseconds
        // become 1 microsecond; going to a shorter one stops at the largest value instead of
        // wrapping.
        const uint64_t factor = tTimerUtility::conversionTable[unit][s.resolutionUnit];
        if (unit < s.resolutionUnit)
            inResolutionUnit = amount / factor;
        else
            inResolutionUnit = amount > std::numeric_limits<uint64_t>::max() / factor
                                   ? std::numeric_limits<uint64_t>::max()
                                   : amount * factor;
    }
    // A resolution of 0 would divide by zero, so it counts as 1.
    const uint64_t ticks = s.resolution == 0 ? inResolutionUnit : inResolutionUnit / s.resolution;
    return ticks == 0 ? 1 : ticks;
}

}  // namespace

uint64_t tTimerTimebaseEfficient::getCounter() const {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return s.counter;
}

uint64_t tTimerTimebaseEfficient::getResolution() const {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return s.resolution;
}

tTimerTimeUnit tTimerTimebaseEfficient::getResolutionUnit() const {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    // The cast checks nothing: a test may have stored a number outside the enum, so a caller has
    // to test the range before using it as an index.
    return static_cast<tTimerTimeUnit>(s.resolutionUnit);
}

tTimerTimeUnit tTimerTimeWasterSleep::getResolutionUnit() const {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return static_cast<tTimerTimeUnit>(s.sleeperUnit);
}

bool tTimerTimeWasterSleep::maySleepNow() {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    ++s.maySleepQueries;
    // The limit comes before the script, so scripted answers cannot keep a wait loop running past
    // it, and a refusal here uses none of them up.
    if (s.sleeps.size() >= kSleepLimit) {
        s.overrun = true;
        return false;
    }
    if (!s.scriptedAnswers.empty()) {
        // Each scripted answer serves one query; the standing answer takes over when they run out.
        const bool answer = s.scriptedAnswers.front();
        s.scriptedAnswers.pop_front();
        return answer;
    }
    return s.maySleep;
}

// Returns at once without blocking the thread, and does not ask maySleepNow: keeping to that
// answer is up to the caller.
void tTimerTimeWasterSleep::sleep(uint64_t amount, tTimerTimeUnit unit) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    const uint64_t before = s.counter;
    const uint64_t ticks = ticksOf(s, amount, unit);
    // Stops at the largest value rather than wrapping, since a wrapped counter would seem to run
    // backwards.
    s.counter = ticks > std::numeric_limits<uint64_t>::max() - s.counter
                    ? std::numeric_limits<uint64_t>::max()
                    : s.counter + ticks;
    s.sleeps.push_back({nQHOST::nextSequenceStamp(), amount, unit, before, s.counter});
}

namespace nQHOST::testing {

void setTimerCounter(uint64_t ticks) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    s.counter = ticks;
}

uint64_t timerCounter() {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return s.counter;
}

void setTimebaseResolution(uint64_t value, int32_t unit) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    // The counter is not rescaled, so the ticks already counted take on the new length.
    s.resolution = value;
    s.resolutionUnit = unit;
}

void setSleeperResolutionUnit(int32_t unit) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    s.sleeperUnit = unit;
}

void setMaySleepNow(bool answer) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    s.maySleep = answer;
}

void scriptMaySleepNow(const std::vector<bool>& answers) {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    s.scriptedAnswers.assign(answers.begin(), answers.end());
}

// The reference is to the live journal: later sleeps show up in it, and resetTimers empties it.
const std::vector<tSleep>& sleeps() { return timerState().sleeps; }

uint64_t maySleepQueries() {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return s.maySleepQueries;
}

bool sleepOverrun() {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    return s.overrun;
}

void resetTimers() {
    auto& s = timerState();
    std::lock_guard guard(s.lock);
    s.counter = 0;
    s.resolution = 1;
    s.resolutionUnit = kTimerUnitMicroseconds;
    s.sleeperUnit = kTimerUnitMilliseconds;
    s.maySleep = true;
    s.scriptedAnswers.clear();
    // Emptying the journal also lifts the sleep limit, which is measured by its size.
    s.sleeps.clear();
    s.maySleepQueries = 0;
    s.overrun = false;
}

}  // namespace nQHOST::testing
