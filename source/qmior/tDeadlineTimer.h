// A stopwatch over the platform's monotonic counter with a deadline, and the waits that let the
// hardware settle before calibration steps and device enables go on.
#pragma once
#include <cstdint>

#include "qhost/timers.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

inline constexpr int32_t kWarnCounterWentBackwards = 50202;

class tDeadlineTimer {
  public:
    tDeadlineTimer() = default;

    // An amount from one unit to another. Into a larger unit it is divided (rounding down); into
    // a smaller one multiplied, saturating at the largest u64 instead of wrapping. Units outside
    // the platform's seven leave the amount unchanged.
    static uint64_t convert(uint64_t amount, tTimerTimeUnit from, tTimerTimeUnit to);

    // Sets the deadline, one resolution step longer than asked; ignored while running.
    void setDeadline(uint64_t amount, tTimerTimeUnit unit);
    void start();
    // Adds the time since the last start to the accumulated time.
    void stop();

    uint64_t now(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const;
    // The accumulated time plus the time since the last start while running. A counter reading
    // before the start adds nothing and gives the warning 50202 to a clean status.
    uint64_t elapsed(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const;
    // The time left to the deadline, 0 once it has passed.
    uint64_t remaining(tTimerTimeUnit unit, nQSTAT100::tStatus2& status) const;
    // True once the deadline is reached, or when the status holds an error.
    bool isExpired(nQSTAT100::tStatus2& status) const;

    bool isRunning() const { return mRunning; }
    bool isDeadlineSet() const { return mDeadlineSet; }
    uint64_t getDeadline() const { return mDeadline; }
    tTimerTimeUnit getDeadlineUnit() const { return mDeadlineUnit; }
    uint64_t getAccumulated() const { return mAccumulated; }
    tTimerTimeWasterSleep& getSleeper() { return mSleeper; }

  private:
    uint64_t _nowInResolutionUnit() const;

    tTimerTimebaseEfficient mTimebase;
    uint64_t mStart = 0;
    uint64_t mAccumulated = 0;
    bool mRunning = false;
    uint64_t mDeadline = 0;
    tTimerTimeUnit mDeadlineUnit = static_cast<tTimerTimeUnit>(0);
    tTimerTimeWasterSleep mSleeper;
    bool mDeadlineSet = false;
};

// Sleeps until the running timer's deadline has passed: true then; false at once when the timer
// is not running, when the sleeper may not sleep now, or on an error of its own.
bool waitForTimerDeadline(tDeadlineTimer& timer);

// The settling wait of an amount in a time unit (microseconds or milliseconds): at least one
// step of the timebase's resolution, however small the amount.
bool waitSettlingTime(uint64_t amount, tTimerTimeUnit unit);
// The 150 ms settling wait of the calibration gain readers.
bool waitSettlingTime();

}  // namespace nQVELR100
