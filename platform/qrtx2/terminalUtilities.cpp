/*
 * Answers terminal name questions from a scripted device table and journals each question with its
 * answer. Table, journals, failure scripts and counters live in one process-wide tState behind one
 * mutex, so all utilities objects see the same devices, and an object itself holds just its
 * serial. A question opens a tCallScope, which takes the lock, applies scripted failures and
 * writes the entry when it closes; the lookups inside rely on that lock. Devices have to be added
 * before names on them can be qualified or aliased. The factory at the end makes and destroys the
 * objects and keeps count of them.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "qhost/sequence.h"
#include "qrtx2/callJournal.h"
#include "qrtx2/testing.h"

namespace nQRTX220 {
namespace testing {
namespace {

struct tDevice {
    nQOBJ100::tGUID guid;
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> aliases;  // folded, device stripped
};

// Shared by all utilities objects and the factory; each access happens with guard held.
struct tState {
    std::mutex guard;
    std::vector<tDevice> devices;
    nJournal::tJournal<tTerminalCallRecord> calls;
    // Countdown and error code for each kind of call; failEvery holds the codes of kinds that fail
    // each time.
    std::map<tTerminalCall, std::pair<uint64_t, int32_t>> failAt;
    std::map<tTerminalCall, int32_t> failEvery;
    // Starts at 1, since serial 0 in a factory entry means that no object was made.
    uint64_t nextSerial = 1;
    nJournal::tJournal<tFactoryCall> factoryCalls;
    std::pair<uint64_t, int32_t> failCreation{0, 0};
    int64_t liveMade = 0;
};

// Built on first use, so it is ready even when called while other static objects are being
// constructed.
tState& state() {
    static tState s;
    return s;
}

using nJournal::equalFolded;

// Changes ASCII letters only, so "PFI0" becomes "pfi0" and other characters keep their case.
std::u16string fold(std::u16string text) {
    std::transform(text.begin(), text.end(), text.begin(), nJournal::foldASCII);
    return text;
}

// The pointer leads into the devices vector, which addDevice may reallocate, so it must not be
// kept once the lock is released. If a GUID was added twice, the first entry is found.
const tDevice* deviceByGUID(const nQOBJ100::tGUID& guid) {
    for (const auto& device : state().devices)
        if (device.guid == guid) return &device;
    return nullptr;
}

// Ignores ASCII case, so "/dev1/PFI0" finds a device added as Dev1.
const tDevice* deviceByName(const std::u16string& name) {
    for (const auto& device : state().devices)
        if (equalFolded(device.name, name)) return &device;
    return nullptr;
}

std::u16string widen(const std::string& text) {
    std::u16string wide;
    // By way of unsigned char, because where char is signed the byte 0xE9 would otherwise be
    // extended to 0xFFE9 instead of 0x00E9. Each byte becomes one character; UTF-8 sequences are
    // not decoded.
    for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string narrow(const std::u16string& text) {
    std::string result;
    // Works per UTF-16 unit, so a character stored as a surrogate pair turns into two question
    // marks.
    for (char16_t c : text) result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return result;
}

// "/Dev1/PFI0" with Dev1 the default device gives "pfi0"; aliases then map the folded name.
std::u16string canonical(const std::u16string& name, const nQOBJ100::tGUID& defaultDevice) {
    // For an unknown default device this folded text is already the result: no prefix is removed
    // and no alias applies.
    std::u16string text = fold(name);
    const tDevice* device = deviceByGUID(defaultDevice);
    if (device != nullptr) {
        // Appended in place: GCC 12 at -O3 reports a false overlap for u"/" + temporary.
        std::u16string prefix(1, u'/');
        prefix += fold(device->name);
        prefix += u'/';
        // The closing slash belongs to the prefix, so with Dev1 as default "/dev10/pfi0" is left
        // whole. Names on another device keep their prefix and cannot equal a bare local name.
        if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
        // One step only, first match wins: with aliases a to b and b to c, "a" gives "b" and is
        // not looked up again.
        for (const auto& [alias, target] : device->aliases)
            if (alias == text) return target;
    }
    return text;
}

// Keeps an error that is already in the status, and a code of 0 raises nothing.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qrtx2", "iTerminalUtilities", 0, nullptr);
}

// Opens a journal entry; false when the call must not go on (an error on entry or an
// injected failure).
class tCallScope {
  public:
    // Holds the mutex for the whole life of the scope. It is not recursive, so code inside a scope
    // must not call the functions below that lock it themselves, such as addDevice.
    tCallScope(tTerminalCall call, uint64_t serial, nQSTAT100::tStatus2& status)
        : mStatus(status), mLock(state().guard) {
        mRecord.stamp = nQHOST::nextSequenceStamp();
        mRecord.call = call;
        mRecord.utilities = serial;
        mRecord.statusOnEntry = status.code;
        mProceed = status.code >= 0;
        // Leaves before the scripts are consulted, so a call that arrives with an error uses up no
        // countdown.
        if (!mProceed) return;
        int32_t code = 0;
        if (nJournal::takeInjectedFailure(state().failEvery, state().failAt, call, code)) {
            fail(status, code);
            mProceed = false;
        }
    }
    // Runs on every way out, early returns and exceptions included, which is why callers only fill
    // in the record. The lock is a member and is released after this body, so the journal is still
    // guarded here.
    ~tCallScope() {
        mRecord.statusOnExit = mStatus.code;
        nJournal::journal(state().calls, std::move(mRecord));
    }
    bool proceed() const { return mProceed; }
    tTerminalCallRecord& record() { return mRecord; }

  private:
    nQSTAT100::tStatus2& mStatus;
    std::lock_guard<std::mutex> mLock;
    tTerminalCallRecord mRecord;
    bool mProceed = false;
};

// The qualified form, or false when the device is unknown.
bool qualify(const std::u16string& name, const nQOBJ100::tGUID& device, std::u16string& out,
             nQSTAT100::tStatus2& status) {
    // Accepted without a device lookup, so an empty or already qualified name passes even when the
    // device is unknown.
    if (name.empty() || name.front() == u'/') {
        out = name;
        return true;
    }
    const tDevice* known = deviceByGUID(device);
    if (known == nullptr) {
        fail(status, kUnknownTerminalDevice);
        return false;
    }
    // Takes the spelling from the table and leaves the terminal's case alone: PFI0 on Dev1 gives
    // "/Dev1/PFI0".
    out = u"/" + known->name + u"/" + name;
    return true;
}

// This pair lets qualifyRecorded take either kind of name; the wide one is passed through by
// reference, without a copy.
const std::u16string& asWide(const std::u16string& name) { return name; }
std::u16string asWide(const std::string& name) { return widen(name); }

// Both qualifying calls: journalled, and qualified only when the device is known.
template <class tName>
void qualifyRecorded(tTerminalCall call, uint64_t serial, const tName& name,
                     const nQOBJ100::tGUID& device, std::u16string& qualified,
                     nQSTAT100::tStatus2& status) {
    try {
        tCallScope scope(call, serial, status);
        scope.record().name = asWide(name);
        scope.record().device = device;
        if (!scope.proceed()) return;
        // Built apart from the output, so a failure leaves qualified as it was, and the caller may
        // pass the same string as name and as output.
        std::u16string answer;
        if (qualify(asWide(name), device, answer, status)) {
            qualified = answer;
            scope.record().answer = answer;
        }
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
    }
}

}  // namespace

// Serials follow construction order. A reset starts again at 1, so an object that outlives it can
// share its serial with a newer one.
tScriptedTerminalUtilities::tScriptedTerminalUtilities() noexcept {
    std::lock_guard guard(state().guard);
    mSerial = state().nextSerial++;
}

void tScriptedTerminalUtilities::qualifyNarrowTerminalName(const nQOBJ100::tGUID& device,
                                                           const std::string& name,
                                                           std::u16string& qualified,
                                                           nQSTAT100::tStatus2& status) {
    qualifyRecorded(tTerminalCall::kQualifyNarrow, mSerial, name, device, qualified, status);
}

void tScriptedTerminalUtilities::qualifyTerminalName(const std::u16string& name,
                                                     const nQOBJ100::tGUID& device,
                                                     std::u16string& qualified,
                                                     nQSTAT100::tStatus2& status) {
    qualifyRecorded(tTerminalCall::kQualify, mSerial, name, device, qualified, status);
}

void tScriptedTerminalUtilities::resolveTerminalDevice(const std::u16string& name,
                                                       const nQOBJ100::tGUID& defaultDevice,
                                                       nQOBJ100::tGUID& device,
                                                       std::string& localName,
                                                       nQSTAT100::tStatus2& status) {
    try {
        tCallScope scope(tTerminalCall::kResolve, mSerial, status);
        scope.record().name = name;
        scope.record().device = defaultDevice;
        if (!scope.proceed()) return;
        // A name without a leading slash keeps the default device, which is not looked up in the
        // table.
        nQOBJ100::tGUID found = defaultDevice;
        std::u16string local = name;
        if (!name.empty() && name.front() == u'/') {
            // In "/Dev1/PFI0" the second slash is at 5, so the device is the 4 characters from 1
            // and the local name starts at 6. "/Dev1" has no second slash: the rest is the device
            // and the local name is empty.
            const auto slash = name.find(u'/', 1);
            const std::u16string deviceName =
                name.substr(1, slash == std::u16string::npos ? std::u16string::npos : slash - 1);
            const tDevice* known = deviceByName(deviceName);
            if (known == nullptr) {
                // Returns before either output is written.
                fail(status, kUnknownTerminalDevice);
                return;
            }
            found = known->guid;
            local = slash == std::u16string::npos ? std::u16string() : name.substr(slash + 1);
        }
        device = found;
        localName = narrow(local);
        scope.record().answerDevice = found;
        scope.record().localName = localName;
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
    }
}

uint32_t tScriptedTerminalUtilities::isSameTerminal(const std::u16string& name,
                                                    const std::u16string& otherName,
                                                    const nQOBJ100::tGUID& defaultDevice,
                                                    nQSTAT100::tStatus2& status) {
    try {
        tCallScope scope(tTerminalCall::kIsSame, mSerial, status);
        scope.record().name = name;
        scope.record().otherName = otherName;
        scope.record().device = defaultDevice;
        if (!scope.proceed()) return 0;
        // Both names take the same path, so their order does not matter: with Dev1 as default,
        // "/dev1/PFI0" and "pfi0" both become "pfi0" and give 1.
        const uint32_t same =
            canonical(name, defaultDevice) == canonical(otherName, defaultDevice) ? 1 : 0;
        scope.record().same = same;
        return same;
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
        return 0;
    }
}

const char* terminalCallName(tTerminalCall call) {
    switch (call) {
        case tTerminalCall::kQualifyNarrow:
            return "qualifyNarrowTerminalName";
        case tTerminalCall::kQualify:
            return "qualifyTerminalName";
        case tTerminalCall::kResolve:
            return "resolveTerminalDevice";
        case tTerminalCall::kIsSame:
            return "isSameTerminal";
    }
    return "?";
}

void addDevice(const nQOBJ100::tGUID& device, std::u16string name) {
    std::lock_guard guard(state().guard);
    state().devices.push_back({device, std::move(name), {}});
}

// Both names are folded here because canonical compares them with folded text. If the device is
// not in the table yet, nothing is stored and no error is raised.
void addTerminalAlias(const nQOBJ100::tGUID& device, std::u16string name, std::u16string sameAs) {
    std::lock_guard guard(state().guard);
    for (auto& known : state().devices)
        if (known.guid == device) known.aliases.emplace_back(fold(name), fold(sameAs));
}

// Returns a copy made under the lock, so later calls do not alter what the test holds.
std::vector<tTerminalCallRecord> terminalCalls() {
    std::lock_guard guard(state().guard);
    return state().calls.inOrder();
}

void failTerminalCall(tTerminalCall call, uint64_t nth, int32_t code) {
    std::lock_guard guard(state().guard);
    state().failAt[call] = {nth, code};
}

void failEveryTerminalCall(tTerminalCall call, int32_t code) {
    std::lock_guard guard(state().guard);
    state().failEvery[call] = code;
}

std::vector<tFactoryCall> factoryCalls() {
    std::lock_guard guard(state().guard);
    return state().factoryCalls.inOrder();
}

void failNthTerminalUtilitiesCreation(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().failCreation = {n, code};
}

int64_t liveTerminalUtilities() {
    std::lock_guard guard(state().guard);
    return state().liveMade;
}

// liveMade is left alone, since objects made earlier still exist: with one alive, clearing it
// would make the later destroy count down to -1.
void resetTerminalUtilities() {
    std::lock_guard guard(state().guard);
    state().devices.clear();
    state().calls.clear();
    state().failAt.clear();
    state().failEvery.clear();
    state().nextSerial = 1;
    state().factoryCalls.clear();
    state().failCreation = {0, 0};
}

}  // namespace testing

iTerminalUtilities* tTerminalUtilitiesFactory::createTerminalUtilities(
    uint32_t remote, const std::u16string& host, nQSTAT100::tStatus2& status) {
    using namespace testing;
    // Such a request is neither journalled nor counted towards a scripted failure.
    if (status.code < 0) return nullptr;
    {
        std::lock_guard guard(state().guard);
        // Bound by reference, so the decrement stays in the shared state. With n at 2 the first
        // creation passes, the second fails, and the 0 then reached disarms the script.
        auto& [countdown, code] = state().failCreation;
        if (countdown != 0 && --countdown == 0) {
            fail(status, code);
            nJournal::journal(state().factoryCalls, tFactoryCall{remote, host, 0});
            return nullptr;
        }
    }
    // Made between the two locked sections because the constructor takes the same mutex; with the
    // lock still held here it would deadlock.
    auto* made = new (std::nothrow) tScriptedTerminalUtilities();
    if (made == nullptr) {
        fail(status, -50352);
        return nullptr;
    }
    std::lock_guard guard(state().guard);
    ++state().liveMade;
    nJournal::journal(state().factoryCalls, tFactoryCall{remote, host, made->serial()});
    return made;
}

// Meant for objects from the factory: one made by hand was never added to liveMade, and destroying
// it here would make the count too low. Null is ignored and not counted.
void tTerminalUtilitiesFactory::destroyTerminalUtilities(iTerminalUtilities* utilities,
                                                         nQSTAT100::tStatus2&) {
    if (utilities == nullptr) return;
    delete utilities;
    std::lock_guard guard(testing::state().guard);
    --testing::state().liveMade;
}

}  // namespace nQRTX220
