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

// The process id that tProcessUtility::getCurrentProcessId answers (4242 after a reset), and
// how often it was asked.
void setCurrentProcessId(uint64_t id);
uint64_t processIdQueries();
void resetProcess();

// Restores the load state of every part, timers and process id included.
void reset();

// Sync objects (qhost/sync.h). Those opened while the plug-in loads stay open across tests.
constexpr int32_t kSyncTimedOut = -88337;  // a limited wait on a lock held elsewhere
constexpr int32_t kSyncMisused = -88338;   // unlock not held, close of a held or unknown object
enum class tSyncCall { kOpen, kClose, kLock, kUnlock };
struct tSyncCallRecord {
    uint64_t stamp;
    tSyncCall call;
    uint64_t object;  // 1 upward in opening order; 0 when none was opened
    uint32_t value;   // the kind of an open, the timeout of a lock
    int32_t statusOnEntry;
    int32_t statusOnExit;
};
struct tSyncState {
    uint64_t object;
    uint32_t kind;
    uint64_t locks;
    uint64_t unlocks;
    uint32_t depth;  // locks held now
};
void failNthSyncOpen(uint64_t n, int32_t code);  // 1 = the next open; 0 stops it
void failSyncLocks(int32_t code);                // every lock from now on; 0 stops it
std::vector<tSyncState> openSyncObjects();
std::vector<tSyncCallRecord> syncCalls();
// Forgets the journal and the injected failures; open objects stay open.
void resetSync();

}  // namespace nQHOST::testing
