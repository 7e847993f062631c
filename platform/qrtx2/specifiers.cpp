/*
 * Implements the route and terminal-operation specifiers so that their calls are recorded and can
 * be made to fail on request. Setters gather values in mTold, compile copies them to mCompiled and
 * reserves a primitive id from the manager, the control getters pair that id with a code, and
 * release gives it back. Each kind's public methods go through tCallScope, which holds one
 * process-wide lock, decides whether the body may run and journals the call. Initialize must
 * succeed before compile, and compile before the control getters. The functions in the testing
 * namespace read the journal, script answers and reset the shared state.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qhost/sequence.h"
#include "qrtx2/callJournal.h"
#include "qrtx2/testing.h"

namespace nQRTX220::testing {
namespace {

using tKey = std::pair<tSpecifierKind, tSpecifierCall>;

// Everything the specifiers share across the process, read and written under guard. The mutex is
// recursive because a method that already holds it through tCallScope can enter code that locks it
// again, as died does.
struct tState {
    std::recursive_mutex guard;
    nJournal::tJournal<tSpecifierCallRecord> calls;
    // Holds one entry per kind and call, a pair of call number and code, so a second request for
    // the same pair replaces the first.
    std::map<tKey, std::pair<uint64_t, int32_t>> failAt;
    std::map<tKey, int32_t> failEvery;
    std::map<tSpecifierKind, uint32_t> expects;
    int32_t identicalCode = -88331;
    // Indexed by the numeric value of the kind, so route 1 and terminal operation 1 can exist
    // together; a serial identifies a specifier only along with its kind.
    uint64_t nextSerial[2] = {1, 1};
    // Non-owning pointers: a specifier enters its list in its constructor and leaves it in its
    // destructor.
    std::vector<const tRouteSpecifier*> routes;
    std::vector<const nQRTX230::tTerminalOperationSpecifier*> operations;
};

tState& state() {
    // Built on first use. A specifier's constructor calls this before it finishes, so even a
    // specifier with static storage is destroyed before the state that its destructor needs.
    static tState s;
    return s;
}

// Keeps the first error: a status already negative is left alone, while zero or a positive code
// can be replaced. A code of 0 does nothing, so callers must stop by their own return and not by
// looking at the status.
void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qrtx2", source, 0, nullptr);
}

const char* sourceOf(tSpecifierKind kind) {
    return kind == tSpecifierKind::kRoute ? "tRouteSpecifier" : "tTerminalOperationSpecifier";
}

// Reads and advances the counter under the lock, so specifiers built on different threads get
// different serials. A new kind would need another element in nextSerial.
uint64_t takeSerial(tSpecifierKind kind) {
    std::lock_guard guard(state().guard);
    return state().nextSerial[static_cast<int>(kind)]++;
}

template <class T>
void forget(std::vector<const T*>& live, const T* object) {
    // Keeps the order of the remaining entries, and does nothing when the object is not listed.
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

// One journalled call: runs the body only when the status holds no error and no failure is
// injected; a journal that cannot grow loses the entry, never the call.
class tCallScope {
  public:
    // The lock is taken before the stamp and held until the scope ends, so the whole body of a
    // specifier method runs under it, including calls into the manager. A manager must therefore
    // not wait for another thread that is using a specifier.
    tCallScope(tSpecifierKind kind, uint64_t serial, tSpecifierCall call,
               nQSTAT100::tStatus2& status)
        : mStatus(status), mLock(state().guard) {
        mRecord.stamp = nQHOST::nextSequenceStamp();
        mRecord.kind = kind;
        mRecord.serial = serial;
        mRecord.call = call;
        mRecord.statusOnEntry = status.code;
        mProceed = status.code >= 0;
        // A call that arrives with an error is still journalled, but it returns before the
        // injection lookup and so uses up no injected failure.
        if (!mProceed) return;
        int32_t code = 0;
        if (nJournal::takeInjectedFailure(state().failEvery, state().failAt, tKey{kind, call},
                                          code)) {
            fail(status, code, sourceOf(kind));
            // Set apart from the status, so the body is skipped even when the injected code is 0
            // and fail leaves the status as it was.
            mProceed = false;
        }
    }
    // Reads the status at the very end, so the entry shows any error the body raised. The lock
    // member is destroyed after this body runs, which keeps the journal write protected.
    ~tCallScope() {
        mRecord.statusOnExit = mStatus.code;
        nJournal::journal(state().calls, std::move(mRecord));
    }
    bool proceed() const { return mProceed; }
    tSpecifierCallRecord& record() { return mRecord; }
    void text(const std::u16string& value) {
        if (bookkeeping()) nJournal::appendIfRoom(mRecord.texts, value);
    }

  private:
    nQSTAT100::tStatus2& mStatus;
    std::lock_guard<std::recursive_mutex> mLock;
    tSpecifierCallRecord mRecord;
    bool mProceed = false;
};

// Answers 1 for a kind with no scripted answer. It takes no lock itself, so the caller must hold
// one, as expectsControlOperations does through its scope.
uint32_t expectsAnswer(tSpecifierKind kind) {
    auto found = state().expects.find(kind);
    return found == state().expects.end() ? 1 : found->second;
}

template <class tSpecifier>
constexpr tSpecifierKind kKindOf =
    std::is_same_v<tSpecifier, tRouteSpecifier> ? tSpecifierKind::kRoute
                                                : tSpecifierKind::kTerminalOperation;

}  // namespace

// The bookkeeping both specifier kinds share: the live list, the manager, the runtime part
// (primitive id) a compile reserves and a release gives back, and the compiled copy.
struct tSpecifierCore {
    // Runs at the end of construction, after the serial is taken. Construction itself makes no
    // journal entry; the first one comes from the first method called.
    template <class tSpecifier>
    static void born(tSpecifier& specifier, std::vector<const tSpecifier*>& live) {
        std::lock_guard guard(state().guard);
        nJournal::appendIfRoom(live, &specifier);
    }

    // Unlists the object and journals its end under one hold of the lock, so no other thread sees
    // one without the other. The primitive id is only recorded, not given back: a value other than
    // 0xFFFFFFFF in the entry means the specifier died without a completed release.
    template <class tSpecifier>
    static void died(tSpecifier& specifier, std::vector<const tSpecifier*>& live) {
        std::lock_guard guard(state().guard);
        forget(live, static_cast<const tSpecifier*>(&specifier));
        // A destructor has no caller's status, so a fresh one is used; a failure injected for
        // kDestroyed shows up in the journal and nowhere else.
        nQSTAT100::tStatus2 scratch;
        tCallScope scope(kKindOf<tSpecifier>, specifier.mSerial, tSpecifierCall::kDestroyed,
                         scratch);
        scope.record().value = specifier.mPrimitiveID;
    }

    template <class tSpecifier>
    static void initialize(tSpecifier& specifier, iPrimitiveSettingsManager& manager,
                           nQSTAT100::tStatus2& status) {
        tCallScope scope(kKindOf<tSpecifier>, specifier.mSerial, tSpecifierCall::kInitialize,
                         status);
        // Only the address is kept, so the manager must outlive the last compile or release of
        // this specifier.
        if (scope.proceed()) specifier.mManager = &manager;
    }

    template <class tSpecifier>
    static void setDefaultDevice(tSpecifier& specifier, const nQOBJ100::tGUID& device,
                                 nQSTAT100::tStatus2& status) {
        tCallScope scope(kKindOf<tSpecifier>, specifier.mSerial, tSpecifierCall::kSetDefaultDevice,
                         status);
        // Recorded before the proceed test, so the journal shows the argument even of a call that
        // was refused. The other setters follow the same order.
        scope.record().device = device;
        if (scope.proceed()) specifier.mTold.defaultDevice = device;
    }

    // Stores what a setter was told; a full heap fails the call with -50352.
    template <class tSpecifier, class tField, class tValue>
    static void store(tCallScope& scope, tField& field, const tValue& value,
                      nQSTAT100::tStatus2& status) {
        if (!scope.proceed()) return;
        try {
            field = value;
        } catch (const std::bad_alloc&) {
            fail(status, -50352, sourceOf(kKindOf<tSpecifier>));
        }
    }

    // False, with the misuse reported, when a compile cannot go on.
    template <class tSpecifier>
    static bool mayCompile(const tSpecifier& specifier, tCallScope& scope,
                           nQSTAT100::tStatus2& status) {
        if (!scope.proceed()) return false;
        // The manager is null until an initialize has succeeded; one refused because of an
        // incoming error or an injected failure leaves it unset.
        if (specifier.mManager == nullptr) {
            fail(status, kRoutingMisused, sourceOf(kKindOf<tSpecifier>));
            return false;
        }
        return true;
    }

    // The first good compile reserves the runtime part; each takes a copy of what was told.
    template <class tSpecifier>
    static void compile(tSpecifier& specifier, tCallScope& scope, nQSTAT100::tStatus2& status) {
        try {
            // Copied before the id is reserved: if memory runs out here, no id has been taken and
            // the previous compiled copy is still intact.
            auto compiled = specifier.mTold;
            // A later compile keeps the id. If the first reserves 7, then a setter and a second
            // compile leave the id at 7, replace mCompiled and raise mCompileCount to 2.
            if (specifier.mPrimitiveID == 0xFFFFFFFF) {
                const uint32_t id = specifier.mManager->reservePrimitiveID(status);
                // The answer is stored only after this test, so a failed reservation leaves the
                // specifier uncompiled and the next compile tries again.
                if (status.code < 0) return;
                specifier.mPrimitiveID = id;
            }
            specifier.mCompiled = std::move(compiled);
            ++specifier.mCompileCount;
            scope.record().value = specifier.mPrimitiveID;
        } catch (const std::bad_alloc&) {
            fail(status, -50352, sourceOf(kKindOf<tSpecifier>));
        }
    }

    template <class tSpecifier>
    static uint32_t expectsControlOperations(tSpecifier& specifier, nQSTAT100::tStatus2& status) {
        constexpr tSpecifierKind kind = kKindOf<tSpecifier>;
        tCallScope scope(kind, specifier.mSerial, tSpecifierCall::kExpectsControlOperations,
                         status);
        // Answers 0 without an error before the first good compile and after a release, whatever
        // was scripted.
        if (!scope.proceed() || specifier.mPrimitiveID == 0xFFFFFFFF) return 0;
        const uint32_t answer = expectsAnswer(kind);
        scope.record().value = answer;
        return answer;
    }

    // The controls of a compiled specifier: {id, 1} and {id, 4}.
    template <class tSpecifier>
    static nQRTL100::tControlOperation control(tSpecifier& specifier, tSpecifierCall call,
                                               uint32_t code, nQSTAT100::tStatus2& status) {
        constexpr tSpecifierKind kind = kKindOf<tSpecifier>;
        tCallScope scope(kind, specifier.mSerial, call, status);
        // The answer of every failing path: an id of 0xFFFFFFFF with code 0, so callers must check
        // the status before using it.
        nQRTL100::tControlOperation answer{0xFFFFFFFF, 0};
        if (!scope.proceed()) return answer;
        if (specifier.mPrimitiveID == 0xFFFFFFFF) {
            fail(status, kRoutingMisused, sourceOf(kind));
            return answer;
        }
        // With id 7, commit gives {7, 1} and uncommit gives {7, 4}. Nothing is sent to the manager
        // here; the caller carries out the operation.
        answer = {specifier.mPrimitiveID, code};
        scope.record().operation = answer;
        return answer;
    }

    template <class tSpecifier>
    static void release(tSpecifier& specifier, nQSTAT100::tStatus2& status) {
        tCallScope scope(kKindOf<tSpecifier>, specifier.mSerial, tSpecifierCall::kRelease, status);
        // Taken before the id is cleared, so the entry names the id that was given back, or
        // 0xFFFFFFFF when there was none.
        scope.record().value = specifier.mPrimitiveID;
        // Releasing an uncompiled or already released specifier is a silent no-op. A status that
        // arrives with an error also stops the release, and the id then stays held.
        if (!scope.proceed() || specifier.mPrimitiveID == 0xFFFFFFFF ||
            specifier.mManager == nullptr)
            return;
        specifier.mManager->releasePrimitiveID(specifier.mPrimitiveID, status);
        // Cleared even if the manager reported an error, so the same id is not released twice.
        // mTold and the manager remain, so a later compile works without repeating the setters and
        // reserves a new id.
        specifier.mPrimitiveID = 0xFFFFFFFF;
        specifier.mCompiled = {};
    }
};

const char* specifierCallName(tSpecifierCall call) {
    switch (call) {
        case tSpecifierCall::kInitialize:
            return "initialize";
        case tSpecifierCall::kSetDefaultDevice:
            return "setDefaultDevice";
        case tSpecifierCall::kSetSource:
            return "setSource";
        case tSpecifierCall::kSetDestination:
            return "setDestination";
        case tSpecifierCall::kSetDestinations:
            return "setDestinations";
        case tSpecifierCall::kSetSignalModifiers:
            return "setSignalModifiers";
        case tSpecifierCall::kAttachAttributeToPolarity:
            return "attachAttributeToPolarity";
        case tSpecifierCall::kAttachAttributeToSource:
            return "attachAttributeToSource";
        case tSpecifierCall::kAttachAttributeToDestination:
            return "attachAttributeToDestination";
        case tSpecifierCall::kSetErrorOnIdenticalTerminals:
            return "setErrorOnIdenticalTerminals";
        case tSpecifierCall::kExpectsControlOperations:
            return "expectsControlOperations";
        case tSpecifierCall::kCompile:
            return "compile";
        case tSpecifierCall::kGetCommitControlOperation:
            return "getCommitControlOperation";
        case tSpecifierCall::kGetUncommitControlOperation:
            return "getUncommitControlOperation";
        case tSpecifierCall::kRelease:
            return "release";
        case tSpecifierCall::kSetWhatToDo:
            return "setWhatToDo";
        case tSpecifierCall::kSetTerminal:
            return "setTerminal";
        case tSpecifierCall::kDestroyed:
            return "(destroyed)";
    }
    // Reached only by a value outside the listed enumerators. A new call needs its own case above,
    // or it prints as this mark.
    return "?";
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// journalling.
std::vector<tSpecifierCallRecord> specifierCalls() {
    std::lock_guard guard(state().guard);
    return state().calls.inOrder();
}

std::vector<tSpecifierCallRecord> specifierCalls(tSpecifierKind kind, uint64_t serial) {
    std::lock_guard guard(state().guard);
    std::vector<tSpecifierCallRecord> selected;
    state().calls.forEach([&](const tSpecifierCallRecord& record) {
        // Both parts are compared because the two kinds number their specifiers separately.
        if (record.kind == kind && record.serial == serial) selected.push_back(record);
    });
    return selected;
}

std::vector<tSpecifierCall> specifierCallKinds(tSpecifierKind kind, uint64_t serial) {
    std::vector<tSpecifierCall> kinds;
    // Needs no lock of its own, since it loops over the copy that specifierCalls returns.
    for (const auto& record : specifierCalls(kind, serial)) kinds.push_back(record.call);
    return kinds;
}

// The list is a snapshot but its pointers are not owned: one dangles as soon as its specifier is
// destroyed, so the caller must keep the specifiers alive while using them.
std::vector<const tRouteSpecifier*> liveRouteSpecifiers() {
    std::lock_guard guard(state().guard);
    return state().routes;
}

std::vector<const nQRTX230::tTerminalOperationSpecifier*> liveTerminalOperationSpecifiers() {
    std::lock_guard guard(state().guard);
    return state().operations;
}

void failSpecifierCall(tSpecifierKind kind, tSpecifierCall call, uint64_t nth, int32_t code) {
    std::lock_guard guard(state().guard);
    state().failAt[{kind, call}] = {nth, code};
}

void failEverySpecifierCall(tSpecifierKind kind, tSpecifierCall call, int32_t code) {
    std::lock_guard guard(state().guard);
    state().failEvery[{kind, call}] = code;
}

void scriptExpectsControlOperations(tSpecifierKind kind, uint32_t answer) {
    std::lock_guard guard(state().guard);
    state().expects[kind] = answer;
}

// Sets what compile reports for a destination equal to the source. With 0, compile still stops
// there and reserves nothing, but leaves the status unchanged.
void scriptIdenticalTerminalsCode(int32_t code) {
    std::lock_guard guard(state().guard);
    state().identicalCode = code;
}

// Leaves the two live lists alone, because the listed objects still exist and unlist themselves
// later. Serials restart at 1, so a specifier that survives a reset can share its serial with a
// new one; reset when none is alive if entries are to be told apart.
void resetSpecifiers() {
    std::lock_guard guard(state().guard);
    state().calls.clear();
    state().failAt.clear();
    state().failEvery.clear();
    state().expects.clear();
    state().identicalCode = -88331;
    state().nextSerial[0] = state().nextSerial[1] = 1;
}

}  // namespace nQRTX220::testing

namespace nQRTX220 {

using testing::tCallScope;
using testing::tSpecifierCall;
using testing::tSpecifierCore;
using testing::tSpecifierKind;
constexpr tSpecifierKind kRoute = tSpecifierKind::kRoute;

tRouteSpecifier::tRouteSpecifier() noexcept : mSerial(testing::takeSerial(kRoute)) {
    tSpecifierCore::born(*this, testing::state().routes);
}

tRouteSpecifier::~tRouteSpecifier() { tSpecifierCore::died(*this, testing::state().routes); }

void tRouteSpecifier::initialize(iPrimitiveSettingsManager& manager, nQSTAT100::tStatus2& status) {
    tSpecifierCore::initialize(*this, manager, status);
}

void tRouteSpecifier::setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status) {
    tSpecifierCore::setDefaultDevice(*this, device, status);
}

// Changes only mTold; a compiled specifier keeps its old source in mCompiled until the next
// compile. This holds for the other setters too.
void tRouteSpecifier::setSource(const std::u16string& source, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetSource, status);
    scope.text(source);
    tSpecifierCore::store<tRouteSpecifier>(scope, mTold.source, source, status);
}

void tRouteSpecifier::setDestination(const std::u16string& destination,
                                     nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetDestination, status);
    scope.text(destination);
    if (!scope.proceed()) return;
    try {
        // Replaces the whole list with a single entry, so after setDestinations with three names a
        // call here leaves one. It does not use store, which assigns a value directly to the
        // field, whereas here one string becomes a list.
        mTold.destinations.assign(1, destination);
    } catch (const std::bad_alloc&) {
        testing::fail(status, -50352, "tRouteSpecifier");
    }
}

void tRouteSpecifier::setDestinations(const std::vector<std::u16string>& destinations,
                                      nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetDestinations, status);
    for (const auto& destination : destinations) scope.text(destination);
    tSpecifierCore::store<tRouteSpecifier>(scope, mTold.destinations, destinations, status);
}

void tRouteSpecifier::setSignalModifiers(uint32_t modifiers, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetSignalModifiers, status);
    scope.record().value = modifiers;
    if (scope.proceed()) mTold.signalModifiers = modifiers;
}

void tRouteSpecifier::attachAttributeToPolarity(int32_t attributeID, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kAttachAttributeToPolarity, status);
    scope.record().value = attributeID;
    if (scope.proceed()) mTold.polarityAttribute = attributeID;
}

void tRouteSpecifier::attachAttributeToSource(int32_t attributeID, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kAttachAttributeToSource, status);
    scope.record().value = attributeID;
    if (scope.proceed()) mTold.sourceAttribute = attributeID;
}

void tRouteSpecifier::attachAttributeToDestination(int32_t attributeID,
                                                   nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kAttachAttributeToDestination, status);
    scope.record().value = attributeID;
    if (scope.proceed()) mTold.destinationAttribute = attributeID;
}

// Only stores the flag. The terminals are compared in compile, so this call and the terminal
// setters may come in any order before it.
void tRouteSpecifier::setErrorOnIdenticalTerminals(uint32_t flag, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetErrorOnIdenticalTerminals, status);
    scope.record().value = flag;
    if (scope.proceed()) mTold.errorOnIdenticalTerminals = flag;
}

uint32_t tRouteSpecifier::expectsControlOperations(nQSTAT100::tStatus2& status) {
    return tSpecifierCore::expectsControlOperations(*this, status);
}

void tRouteSpecifier::compile(nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kCompile, status);
    // Journalled before the checks, so even a refused compile shows the destinations it would have
    // used.
    for (const auto& destination : mTold.destinations) scope.text(destination);
    if (!tSpecifierCore::mayCompile(*this, scope, status)) return;
    if (mTold.errorOnIdenticalTerminals != 0) {
        // Runs before any id is reserved, so a rejected route leaves the id and the compiled copy
        // as they were. The names are compared as given, without the default device, and the first
        // match ends the compile. An empty destination list passes.
        for (const auto& destination : mTold.destinations) {
            if (testing::nJournal::equalFolded(mTold.source, destination)) {
                testing::fail(status, testing::state().identicalCode, "tRouteSpecifier");
                return;
            }
        }
    }
    tSpecifierCore::compile(*this, scope, status);
}

nQRTL100::tControlOperation tRouteSpecifier::getCommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return tSpecifierCore::control(*this, tSpecifierCall::kGetCommitControlOperation, 1, status);
}

nQRTL100::tControlOperation tRouteSpecifier::getUncommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return tSpecifierCore::control(*this, tSpecifierCall::kGetUncommitControlOperation, 4, status);
}

void tRouteSpecifier::release(nQSTAT100::tStatus2& status) {
    tSpecifierCore::release(*this, status);
}

}  // namespace nQRTX220

namespace nQRTX230 {

using nQRTX220::testing::tCallScope;
using nQRTX220::testing::tSpecifierCall;
using nQRTX220::testing::tSpecifierCore;
using nQRTX220::testing::tSpecifierKind;
constexpr tSpecifierKind kOperation = tSpecifierKind::kTerminalOperation;

tTerminalOperationSpecifier::tTerminalOperationSpecifier() noexcept
    : mSerial(nQRTX220::testing::takeSerial(kOperation)) {
    tSpecifierCore::born(*this, nQRTX220::testing::state().operations);
}

tTerminalOperationSpecifier::~tTerminalOperationSpecifier() {
    tSpecifierCore::died(*this, nQRTX220::testing::state().operations);
}

void tTerminalOperationSpecifier::initialize(nQRTX220::iPrimitiveSettingsManager& manager,
                                             nQSTAT100::tStatus2& status) {
    tSpecifierCore::initialize(*this, manager, status);
}

void tTerminalOperationSpecifier::setDefaultDevice(const nQOBJ100::tGUID& device,
                                                   nQSTAT100::tStatus2& status) {
    tSpecifierCore::setDefaultDevice(*this, device, status);
}

void tTerminalOperationSpecifier::setWhatToDo(uint32_t whatToDo, nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kSetWhatToDo, status);
    scope.record().value = whatToDo;
    if (scope.proceed()) mTold.whatToDo = whatToDo;
}

void tTerminalOperationSpecifier::setTerminal(const std::u16string& terminal,
                                              nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kSetTerminal, status);
    scope.text(terminal);
    tSpecifierCore::store<tTerminalOperationSpecifier>(scope, mTold.terminal, terminal, status);
}

// Has a single terminal and so no comparison to make; a missing manager is the only misuse checked
// before the shared compile.
void tTerminalOperationSpecifier::compile(nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kCompile, status);
    scope.text(mTold.terminal);
    if (!tSpecifierCore::mayCompile(*this, scope, status)) return;
    tSpecifierCore::compile(*this, scope, status);
}

// Journalled under the same call value as the route's expectsControlOperations, so a failure
// injected for that call must name the terminal-operation kind to act here.
uint32_t tTerminalOperationSpecifier::expectsControlOperation(nQSTAT100::tStatus2& status) {
    return tSpecifierCore::expectsControlOperations(*this, status);
}

nQRTL100::tControlOperation tTerminalOperationSpecifier::getCommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return tSpecifierCore::control(*this, tSpecifierCall::kGetCommitControlOperation, 1, status);
}

nQRTL100::tControlOperation tTerminalOperationSpecifier::getUncommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return tSpecifierCore::control(*this, tSpecifierCall::kGetUncommitControlOperation, 4, status);
}

void tTerminalOperationSpecifier::release(nQSTAT100::tStatus2& status) {
    tSpecifierCore::release(*this, status);
}

}  // namespace nQRTX230
