// Test controls of the host abstraction stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qhost/packageEvents.h"

namespace nQHOST::testing {

// Allocations through _memNewUsingCRT.
void failNthAllocation(uint64_t n);  // 1 = the next one
void failAllAllocations(bool on);
uint64_t liveAllocations();
uint64_t allocationCount();

struct tPackageEvent {
    uint64_t stamp;
    uint32_t event;
    std::string module;
    std::string banner;
    std::string phaseName;
    tPackagePhaseFunction phase;
};
const std::vector<tPackageEvent>& packageEvents();

struct tLoggedEvent {
    uint64_t stamp;
    std::string component;
    std::string prefix;
    int32_t level;
    std::string text;
    std::string message;  // the formatted text
};
const std::vector<tLoggedEvent>& loggedEvents();

// Timers. The counter starts at 0 with a resolution of 1 microsecond; the sleeper sleeps in
// milliseconds and may always sleep. Every sleep moves the counter by its amount (at least one
// tick); after a million sleeps maySleepNow answers false and records an overrun.
void setTimerCounter(uint64_t ticks);  // may go backwards
uint64_t timerCounter();
void setTimebaseResolution(uint64_t value, int32_t unit);
void setSleeperResolutionUnit(int32_t unit);
void setMaySleepNow(bool answer);
void scriptMaySleepNow(const std::vector<bool>& answers);  // answered first, in order
struct tSleep {
    uint64_t stamp;
    uint64_t amount;
    int32_t unit;
    uint64_t counterBefore;
    uint64_t counterAfter;
};
const std::vector<tSleep>& sleeps();
uint64_t maySleepQueries();
bool sleepOverrun();

// Restores the load state of every part, timers included.
void reset();

}  // namespace nQHOST::testing
