// Process-wide sync objects of the host abstraction library: a lock that the same thread may
// take again.
#pragma once
#include <cstdint>

// What to open; kind 1 is a lock, every other field is 0.
struct tSyncParameters {
    uint32_t kind = 0;
    uint32_t reserved[7] = {};
};

inline constexpr uint32_t kSyncKindLock = 1;
// The timeout of a wait without limit.
inline constexpr uint32_t kSyncWaitForever = 0xFFFFFFFF;

class iSync {
  public:
    // Waits at most `timeoutMs` for the lock (kSyncWaitForever: no limit). Nothing with an
    // error in the status.
    virtual void lock(uint32_t timeoutMs, int32_t& status) = 0;
    // Gives back a lock the calling thread holds.
    virtual void unlock(int32_t& status) = 0;

  protected:
    ~iSync() = default;
};

// Null with an error in the status (nothing is opened then).
iSync* syncOpen(const tSyncParameters& parameters, int32_t& status);
// Closes an object that syncOpen answered; null is ignored. Runs whatever the status holds, so
// that an owner can always give its object back.
void syncClose(iSync* sync, int32_t& status);
