/*
 * Measures elapsed time with the platform counter and sleeps until a deadline is reached. Start,
 * accumulated time and deadline are kept in the timebase's resolution unit and converted for
 * callers, with arithmetic that saturates where a product or sum could wrap. The deadline has to
 * be set before start, because a running timer ignores it; the wait then alternates between
 * measuring and sleeping.
 */
#include "qmior/tDeadlineTimer.h"

#include <limits>

#include "qmior/status.h"

namespace nQVELR100 {

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Keeps both indexes into the conversion table in range.
bool isValidUnit(tTimerTimeUnit unit) { return unit >= 0 && unit < tTimerUtility::kUnitCount; }

uint64_t saturatingMultiply(uint64_t a, uint64_t b) {
    // Dividing first finds an overflow without causing one; a zero is excluded because it cannot
    // be the divisor.
    if (a != 0 && b > kMax / a) return kMax;
    return a * b;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) { return b > kMax - a ? kMax : a + b; }

}  // namespace

uint64_t tDeadlineTimer::convert(uint64_t amount, tTimerTimeUnit from, tTimerTimeUnit to) {
    if (from == to || !isValidUnit(from) || !isValidUnit(to)) return amount;
    const uint64_t factor = tTimerUtility::conversionTable[from][to];
    // A lower unit number means a finer unit, so this direction divides. With a factor of 1000,
    // 1500 becomes 1.
    if (from < to) return factor == 0 ? amount : amount / factor;
    return saturatingMultiply(amount, factor);
}

uint64_t tDeadlineTimer::_nowInResolutionUnit() const {
    // Counter times resolution: a counter of 7 with a resolution of 100 reads as 700.
    return saturatingMultiply(mTimebase.getCounter(), mTimebase.getResolution());
}

void tDeadlineTimer::setDeadline(uint64_t amount, tTimerTimeUnit unit) {
    if (mRunning) return;
    const tTimerTimeUnit resolutionUnit = mTimebase.getResolutionUnit();
    const uint64_t resolution = mTimebase.getResolution();
    const uint64_t d = convert(amount, unit, resolutionUnit);
    // The start reading may already be almost one step old, so the extra step keeps the wait from
    // ending early. With a resolution of 100 and an amount of 1000 in the same unit, the deadline
    // is 1100.
    uint64_t deadline = resolution + d;
    // From a finer unit the conversion rounded down; an exact multiple gets one more step.
    if (unit < resolutionUnit && resolution != 0 && d % resolution == 0) deadline += resolution;
    // A sum that wrapped is smaller than d; the amount without the extra steps is then used.
    if (deadline < d) deadline = d;
    mDeadline = deadline;
    mDeadlineUnit = resolutionUnit;
    mDeadlineSet = true;
}

void tDeadlineTimer::start() {
    if (mRunning) return;
    // The accumulated time is not cleared, so a start after a stop continues the count.
    mStart = _nowInResolutionUnit();
    mRunning = true;
}

void tDeadlineTimer::stop() {
    if (!mRunning) return;
    const uint64_t n = _nowInResolutionUnit();
    if (n > mStart) mAccumulated = saturatingAdd(mAccumulated, n - mStart);
    mRunning = false;
}

uint64_t tDeadlineTimer::now(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0;
    return convert(_nowInResolutionUnit(), mTimebase.getResolutionUnit(), unit);
}

uint64_t tDeadlineTimer::elapsed(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0;
    uint64_t total = mAccumulated;
    if (mRunning) {
        const uint64_t n = _nowInResolutionUnit();
        if (n > mStart)
            total = saturatingAdd(total, n - mStart);
        else if (n < mStart)
            setCode(status, kWarnCounterWentBackwards);
    }
    if (status.code < 0) return 0;
    return convert(total, mTimebase.getResolutionUnit(), unit);
}

uint64_t tDeadlineTimer::remaining(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const {
    const uint64_t e = elapsed(unit, status);
    const uint64_t deadline = status.code < 0 ? 0 : convert(mDeadline, mDeadlineUnit, unit);
    return e < deadline ? deadline - e : 0;
}

bool tDeadlineTimer::isExpired(nQSTAT100::tStatus2& status) const {
    const uint64_t e = elapsed(mDeadlineUnit, status);
    return status.code < 0 || e >= mDeadline;
}

bool waitForTimerDeadline(tDeadlineTimer& timer) {
    if (!timer.isRunning()) return false;
    nQSTAT100::tStatus2 status;
    tTimerTimeWasterSleep& sleeper = timer.getSleeper();
    const tTimerTimeUnit sleepUnit = sleeper.getResolutionUnit();
    for (;;) {
        // Expiry is judged in the deadline's own unit, because the remaining time can round to 0
        // in a coarser sleep unit while the deadline is still ahead.
        const uint64_t e = timer.elapsed(timer.getDeadlineUnit(), status);
        if (status.code < 0) return false;
        if (e >= timer.getDeadline()) {
            const bool expired = timer.isExpired(status);
            return status.code >= 0 && expired;
        }
        if (!sleeper.maySleepNow()) return false;
        const uint64_t left = timer.remaining(sleepUnit, status);
        if (status.code < 0) return false;
        // The length of the sleep is not relied on: the loop measures again before it decides.
        sleeper.sleep(left, sleepUnit);
    }
}

bool waitSettlingTime(uint64_t amount, tTimerTimeUnit unit) {
    tDeadlineTimer timer;
    timer.setDeadline(amount, unit);
    timer.start();
    return waitForTimerDeadline(timer);
}

bool waitSettlingTime() { return waitSettlingTime(150, kTimerUnitMilliseconds); }

}  // namespace nQVELR100
