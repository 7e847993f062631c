/*
 * Hands out recursive locks, journals the calls made on them and injects failures that tests have
 * scripted. syncOpen puts a tSync into the registry, which owns it until syncClose erases it;
 * callers hold a plain pointer. The registry's guard covers the journal, the scripted codes and
 * the lock counters. A call entered with a negative status opens, locks or unlocks nothing but is
 * still journalled, whereas closing goes ahead regardless.
 */
#include "qhost/sync.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "qhost/memory.h"
#include "qhost/sequence.h"
#include "qhost/testing.h"

namespace {

using nQHOST::testing::tSyncCall;
using nQHOST::testing::tSyncCallRecord;

class tSync final : public iSync {
  public:
    tSync(uint64_t id, uint32_t kind) : mID(id), mKind(kind) {}
    void lock(uint32_t timeoutMs, int32_t& status) override;
    void unlock(int32_t& status) override;

    uint64_t mID;
    uint32_t mKind;
    std::recursive_mutex mMutex;
    // Owned by the mutex's holder.
    uint32_t mDepth = 0;
    uint64_t mLocks = 0;
    uint64_t mUnlocks = 0;
};

struct tSyncRegistry {
    std::mutex guard;
    uint64_t nextID = 1;
    std::map<uint64_t, std::unique_ptr<tSync>> open;
    std::vector<tSyncCallRecord> calls;
    uint64_t openCountdown = 0;
    int32_t openCode = 0;
    int32_t lockCode = 0;
};

tSyncRegistry& registry() {
    static tSyncRegistry r;
    return r;
}

// Journals one call; a journal that cannot grow loses the entry, never the call.
void journal(tSyncCall call, uint64_t id, uint32_t value, int32_t onEntry, int32_t onExit) {
    // The caller must already hold the registry's guard, which is not recursive and so is not
    // taken here.
    auto& r = registry();
    try {
        r.calls.push_back({nQHOST::nextSequenceStamp(), call, id, value, onEntry, onExit});
    } catch (const std::bad_alloc&) {
    }
}

void fail(int32_t& status, int32_t code) {
    // An earlier failure is kept; later ones do not replace it.
    if (status >= 0) status = code;
}

void tSync::lock(uint32_t timeoutMs, int32_t& status) {
    const int32_t onEntry = status;
    int32_t injected = 0;
    {
        // The guard is let go before waiting on mMutex. Held across the wait, it would block the
        // holder's unlock(), which needs the guard too, and neither thread could go on.
        std::lock_guard guard(registry().guard);
        injected = registry().lockCode;
    }
    if (status < 0) {
    } else if (injected != 0) {
        fail(status, injected);
    } else if (timeoutMs == kSyncWaitForever) {
        mMutex.lock();
    } else if (!mMutex.try_lock()) {
        // No thread waits here: a lock held elsewhere times out at once.
        fail(status, nQHOST::testing::kSyncTimedOut);
    }
    std::lock_guard guard(registry().guard);
    // The counters move under the guard, because syncClose() and openSyncObjects() read them from
    // other threads without holding mMutex.
    if (status >= 0) {
        ++mDepth;
        ++mLocks;
    }
    journal(tSyncCall::kLock, mID, timeoutMs, onEntry, status);
}

void tSync::unlock(int32_t& status) {
    const int32_t onEntry = status;
    std::lock_guard guard(registry().guard);
    if (status < 0) {
    } else if (mDepth == 0) {
        // Unlocking a std::recursive_mutex that is not locked is undefined, so depth 0 is reported
        // as misuse and the mutex is left alone.
        fail(status, nQHOST::testing::kSyncMisused);
    } else {
        --mDepth;
        ++mUnlocks;
        mMutex.unlock();
    }
    journal(tSyncCall::kUnlock, mID, 0, onEntry, status);
}

}  // namespace

iSync* syncOpen(const tSyncParameters& parameters, int32_t& status) {
    auto& r = registry();
    std::lock_guard guard(r.guard);
    const int32_t onEntry = status;
    iSync* answer = nullptr;
    if (status >= 0) {
        // With a countdown of 2 the first open lowers it to 1 and succeeds, the second reaches 0
        // and fails, and from then on 0 means off. Opens entered with a failed status do not
        // count.
        if (r.openCountdown != 0 && --r.openCountdown == 0) {
            fail(status, r.openCode);
        } else {
            try {
                auto sync = std::make_unique<tSync>(r.nextID, parameters.kind);
                answer = sync.get();
                r.open.emplace(r.nextID++, std::move(sync));
            } catch (const std::bad_alloc&) {
                // If emplace threw, unwinding has already destroyed the tSync, so the pointer
                // taken from it must not be handed out.
                answer = nullptr;
                fail(status, nQHOST::kAllocationFailed);
            }
        }
    }
    journal(tSyncCall::kOpen, answer != nullptr ? static_cast<tSync*>(answer)->mID : 0,
            parameters.kind, onEntry, status);
    return answer;
}

void syncClose(iSync* sync, int32_t& status) {
    if (sync == nullptr) return;
    auto& r = registry();
    std::lock_guard guard(r.guard);
    const int32_t onEntry = status;
    // Found by address: a pointer that is not open (closed already) is never dereferenced.
    auto found = std::find_if(r.open.begin(), r.open.end(),
                              [sync](const auto& entry) { return entry.second.get() == sync; });
    // Copied before the erase, since the journal entry below still needs it; 0 stands for a
    // pointer that is not open, as ids start at 1.
    const uint64_t id = found != r.open.end() ? found->first : 0;
    if (found == r.open.end()) {
        fail(status, nQHOST::testing::kSyncMisused);
    } else if (found->second->mDepth != 0) {
        // Closing a held lock would destroy a locked mutex.
        fail(status, nQHOST::testing::kSyncMisused);
    } else {
        r.open.erase(found);
    }
    journal(tSyncCall::kClose, id, 0, onEntry, status);
}

namespace nQHOST::testing {

void failNthSyncOpen(uint64_t n, int32_t code) {
    auto& r = registry();
    std::lock_guard guard(r.guard);
    // Counts from the next open; n = 0 turns the injection off.
    r.openCountdown = n;
    r.openCode = code;
}

void failSyncLocks(int32_t code) {
    auto& r = registry();
    std::lock_guard guard(r.guard);
    r.lockCode = code;
}

std::vector<tSyncState> openSyncObjects() {
    auto& r = registry();
    std::lock_guard guard(r.guard);
    std::vector<tSyncState> states;
    for (const auto& [id, sync] : r.open)
        states.push_back({id, sync->mKind, sync->mLocks, sync->mUnlocks, sync->mDepth});
    return states;
}

std::vector<tSyncCallRecord> syncCalls() {
    auto& r = registry();
    std::lock_guard guard(r.guard);
    return r.calls;
}

void resetSync() {
    auto& r = registry();
    // Open objects and the next id are left alone, so pointers still held by callers stay valid
    // and ids are not used twice.
    std::lock_guard guard(r.guard);
    r.calls.clear();
    r.openCountdown = 0;
    r.openCode = 0;
    r.lockCode = 0;
}

}  // namespace nQHOST::testing
