// Timers of the host abstraction library: a monotonic counter with a resolution, a sleeping
// waiter, and the factors between the seven time units.
#pragma once
#include <cstdint>

enum tTimerTimeUnit : int32_t {
    kTimerUnitPicoseconds = 0,
    kTimerUnitNanoseconds = 1,
    kTimerUnitMicroseconds = 2,
    kTimerUnitMilliseconds = 3,
    kTimerUnitSeconds = 4,
    kTimerUnitMinutes = 5,
    kTimerUnitHours = 6,
};

struct tTimerUtility {
    static constexpr int32_t kUnitCount = 7;
    // conversionTable[f][t]: how many of the smaller of the two units make one of the larger.
    static const uint64_t conversionTable[kUnitCount][kUnitCount];
};

// The monotonic counter; one count is getResolution() of getResolutionUnit().
class tTimerTimebaseEfficient {
  public:
    uint64_t getCounter() const;
    uint64_t getResolution() const;
    tTimerTimeUnit getResolutionUnit() const;
};

// Sleeps for a time; answers through maySleepNow whether the caller may sleep at all.
class tTimerTimeWasterSleep {
  public:
    tTimerTimeUnit getResolutionUnit() const;
    bool maySleepNow();
    void sleep(uint64_t amount, tTimerTimeUnit unit);
};
