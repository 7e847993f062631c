/*
 * Implements the base capabilities object, which reads its device GUID from the configuration
 * store, together with the library's test instruments: a request journal, two counters and a
 * failure to inject. Library code writes through journal and the counting functions, and the
 * testing functions read and reset the same file-level state. The journal is guarded by a mutex,
 * while the counters are atomics and need no lock.
 */
#include "qdig/tDigDeviceCapabilities.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "qdig/liveCount.h"
#include "qdig/testing.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tDigDeviceCapabilities";

std::atomic<uint64_t> gInitializeCalls{0};
// Zero means no failure is injected.
std::atomic<int32_t> gInitializeFailure{0};
std::atomic<int64_t> gLiveObjects{0};
std::mutex gJournalLock;
// Freed when the library goes: the plug-in loads it, so it is unloaded with the plug-in, and
// nothing of the library journals while it is being destroyed.
std::vector<testing::tJournalEntry> gJournal;
std::vector<testing::tJournalEntry>& journalEntries() { return gJournal; }

}  // namespace

void countObjectBorn() { ++gLiveObjects; }
void countObjectGone() { --gLiveObjects; }

void journal(const char* request, uint64_t value) {
    try {
        // Taking the lock stays inside the try as well, since locking a mutex can throw too.
        std::lock_guard<std::mutex> lock(gJournalLock);
        journalEntries().push_back({request, value});
    } catch (...) {
        // The journal is for tests; a request it cannot note still runs.
    }
}

nQOBJ100::tClassIDWord tDigDeviceCapabilities::kClassIDWord = &tDigDeviceCapabilities::kClassIDWord;

void* tDigDeviceCapabilities::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tDigDeviceCapabilities, nQOBJ100::tObject>(this, classID);
}

tDigDeviceCapabilities::tDigDeviceCapabilities() { countObjectBorn(); }
tDigDeviceCapabilities::~tDigDeviceCapabilities() { countObjectGone(); }

void tDigDeviceCapabilities::initialize(nCFGDB::IcfgdbObjectEZPtr configuration,
                                        nQSTAT100::tStatus2& status) {
    // A refused call returns before the counter and the journal, so neither notes it.
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    ++gInitializeCalls;
    journal("tDigDeviceCapabilities::initialize");
    // The injected code is looked at before the configuration object, so a test can force a
    // failure without touching the store.
    if (const int32_t code = gInitializeFailure.load(); code != 0)
        setDigError(status, code, kSource, __LINE__);
    else if (!configuration)
        setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code >= 0) {
        // Read into a local first, so a failing store answer leaves mDeviceGUID untouched.
        nQOBJ100::tGUID guid;
        const HRESULT result = configuration->getDeviceGUID(&guid);
        if (FAILED(result))
            setDigError(status, result, kSource, __LINE__);
        else
            mDeviceGUID = guid;
    }
    mOnce.end(status);
}

bool tDigDeviceCapabilities::resolveLine(uint32_t&, uint32_t&) const { return true; }

namespace testing {

uint64_t capabilitiesInitializeCalls() { return gInitializeCalls.load(); }
void failCapabilitiesInitialize(int32_t code) { gInitializeFailure = code; }
int64_t liveObjects() { return gLiveObjects.load(); }
std::vector<tJournalEntry> journal() {
    // The returned copy is made while the lock is still held, so entries added later do not
    // disturb it.
    std::lock_guard<std::mutex> lock(gJournalLock);
    return journalEntries();
}
// The live-object count is left out on purpose of balance: with two objects alive, zeroing it
// would end at -2 once they were deleted.
void reset() {
    gInitializeCalls = 0;
    gInitializeFailure = 0;
    std::lock_guard<std::mutex> lock(gJournalLock);
    journalEntries().clear();
}

}  // namespace testing
}  // namespace nQDIGX100
