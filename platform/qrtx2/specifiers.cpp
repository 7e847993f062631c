#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "qhost/sequence.h"
#include "qrtx2/testing.h"

namespace nQRTX220::testing {
namespace {

using tKey = std::pair<tSpecifierKind, tSpecifierCall>;

struct tState {
    std::recursive_mutex guard;
    std::vector<tSpecifierCallRecord> calls;
    std::map<tKey, std::pair<uint64_t, int32_t>> failAt;
    std::map<tKey, int32_t> failEvery;
    std::map<tSpecifierKind, uint32_t> expects;
    int32_t identicalCode = -88331;
    uint64_t nextSerial[2] = {1, 1};
    std::vector<const tRouteSpecifier*> routes;
    std::vector<const nQRTX230::tTerminalOperationSpecifier*> operations;
};

tState& state() {
    static tState s;
    return s;
}

void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qrtx2", source, 0, nullptr);
}

const char* sourceOf(tSpecifierKind kind) {
    return kind == tSpecifierKind::kRoute ? "tRouteSpecifier" : "tTerminalOperationSpecifier";
}

uint64_t takeSerial(tSpecifierKind kind) {
    std::lock_guard guard(state().guard);
    return state().nextSerial[static_cast<int>(kind)]++;
}

template <class T>
void forget(std::vector<const T*>& live, const T* object) {
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

// One journalled call: runs the body only when the status holds no error and no failure is
// injected; a journal that cannot grow loses the entry, never the call.
class tCallScope {
  public:
    tCallScope(tSpecifierKind kind, uint64_t serial, tSpecifierCall call,
               nQSTAT100::tStatus2& status)
        : mStatus(status), mLock(state().guard) {
        mRecord.stamp = nQHOST::nextSequenceStamp();
        mRecord.kind = kind;
        mRecord.serial = serial;
        mRecord.call = call;
        mRecord.statusOnEntry = status.code;
        mProceed = status.code >= 0;
        if (!mProceed) return;
        const tKey key{kind, call};
        auto every = state().failEvery.find(key);
        if (every != state().failEvery.end() && every->second != 0) {
            fail(status, every->second, sourceOf(kind));
            mProceed = false;
            return;
        }
        auto at = state().failAt.find(key);
        if (at != state().failAt.end() && at->second.first != 0 && --at->second.first == 0) {
            fail(status, at->second.second, sourceOf(kind));
            mProceed = false;
        }
    }
    ~tCallScope() {
        mRecord.statusOnExit = mStatus.code;
        try {
            state().calls.push_back(std::move(mRecord));
        } catch (const std::bad_alloc&) {
        }
    }
    bool proceed() const { return mProceed; }
    tSpecifierCallRecord& record() { return mRecord; }
    void text(const std::u16string& value) {
        try {
            mRecord.texts.push_back(value);
        } catch (const std::bad_alloc&) {
        }
    }

  private:
    nQSTAT100::tStatus2& mStatus;
    std::lock_guard<std::recursive_mutex> mLock;
    tSpecifierCallRecord mRecord;
    bool mProceed = false;
};

bool equalFolded(const std::u16string& a, const std::u16string& b) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](auto x, auto y) { return fold(x) == fold(y); });
}

uint32_t expectsAnswer(tSpecifierKind kind) {
    auto found = state().expects.find(kind);
    return found == state().expects.end() ? 1 : found->second;
}

// The controls of a compiled specifier: {id, 1} and {id, 4}.
template <class tSpecifier>
nQRTL100::tControlOperation controlOf(tCallScope& scope, uint32_t id, uint32_t code,
                                      tSpecifierKind kind, nQSTAT100::tStatus2& status) {
    nQRTL100::tControlOperation answer{0xFFFFFFFF, 0};
    if (!scope.proceed()) return answer;
    if (id == 0xFFFFFFFF) {
        fail(status, kRoutingMisused, sourceOf(kind));
        return answer;
    }
    answer = {id, code};
    scope.record().operation = answer;
    return answer;
}

}  // namespace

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
    return "?";
}

std::vector<tSpecifierCallRecord> specifierCalls() {
    std::lock_guard guard(state().guard);
    return state().calls;
}

std::vector<tSpecifierCallRecord> specifierCalls(tSpecifierKind kind, uint64_t serial) {
    std::lock_guard guard(state().guard);
    std::vector<tSpecifierCallRecord> selected;
    for (const auto& record : state().calls)
        if (record.kind == kind && record.serial == serial) selected.push_back(record);
    return selected;
}

std::vector<tSpecifierCall> specifierCallKinds(tSpecifierKind kind, uint64_t serial) {
    std::vector<tSpecifierCall> kinds;
    for (const auto& record : specifierCalls(kind, serial)) kinds.push_back(record.call);
    return kinds;
}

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

void scriptIdenticalTerminalsCode(int32_t code) {
    std::lock_guard guard(state().guard);
    state().identicalCode = code;
}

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
using testing::tSpecifierKind;
constexpr tSpecifierKind kRoute = tSpecifierKind::kRoute;

tRouteSpecifier::tRouteSpecifier() noexcept : mSerial(testing::takeSerial(kRoute)) {
    std::lock_guard guard(testing::state().guard);
    try {
        testing::state().routes.push_back(this);
    } catch (const std::bad_alloc&) {
    }
}

tRouteSpecifier::~tRouteSpecifier() {
    std::lock_guard guard(testing::state().guard);
    testing::forget(testing::state().routes, static_cast<const tRouteSpecifier*>(this));
    nQSTAT100::tStatus2 scratch;
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kDestroyed, scratch);
    scope.record().value = mPrimitiveID;
}

void tRouteSpecifier::initialize(iPrimitiveSettingsManager& manager, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kInitialize, status);
    if (scope.proceed()) mManager = &manager;
}

void tRouteSpecifier::setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetDefaultDevice, status);
    scope.record().device = device;
    if (scope.proceed()) mTold.defaultDevice = device;
}

void tRouteSpecifier::setSource(const std::u16string& source, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetSource, status);
    scope.text(source);
    if (!scope.proceed()) return;
    try {
        mTold.source = source;
    } catch (const std::bad_alloc&) {
        testing::fail(status, -50352, "tRouteSpecifier");
    }
}

void tRouteSpecifier::setDestination(const std::u16string& destination,
                                     nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetDestination, status);
    scope.text(destination);
    if (!scope.proceed()) return;
    try {
        mTold.destinations.assign(1, destination);
    } catch (const std::bad_alloc&) {
        testing::fail(status, -50352, "tRouteSpecifier");
    }
}

void tRouteSpecifier::setDestinations(const std::vector<std::u16string>& destinations,
                                      nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetDestinations, status);
    for (const auto& destination : destinations) scope.text(destination);
    if (!scope.proceed()) return;
    try {
        mTold.destinations = destinations;
    } catch (const std::bad_alloc&) {
        testing::fail(status, -50352, "tRouteSpecifier");
    }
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

void tRouteSpecifier::setErrorOnIdenticalTerminals(uint32_t flag, nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kSetErrorOnIdenticalTerminals, status);
    scope.record().value = flag;
    if (scope.proceed()) mTold.errorOnIdenticalTerminals = flag;
}

uint32_t tRouteSpecifier::expectsControlOperations(nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kExpectsControlOperations, status);
    if (!scope.proceed() || mPrimitiveID == 0xFFFFFFFF) return 0;
    const uint32_t answer = testing::expectsAnswer(kRoute);
    scope.record().value = answer;
    return answer;
}

void tRouteSpecifier::compile(nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kCompile, status);
    for (const auto& destination : mTold.destinations) scope.text(destination);
    if (!scope.proceed()) return;
    if (mManager == nullptr) {
        testing::fail(status, testing::kRoutingMisused, "tRouteSpecifier");
        return;
    }
    if (mTold.errorOnIdenticalTerminals != 0) {
        for (const auto& destination : mTold.destinations) {
            if (testing::equalFolded(mTold.source, destination)) {
                testing::fail(status, testing::state().identicalCode, "tRouteSpecifier");
                return;
            }
        }
    }
    try {
        tRouteDescription compiled = mTold;
        if (mPrimitiveID == 0xFFFFFFFF) {
            const uint32_t id = mManager->reservePrimitiveID(status);
            if (status.code < 0) return;
            mPrimitiveID = id;
        }
        mCompiled = std::move(compiled);
        ++mCompileCount;
        scope.record().value = mPrimitiveID;
    } catch (const std::bad_alloc&) {
        testing::fail(status, -50352, "tRouteSpecifier");
    }
}

nQRTL100::tControlOperation tRouteSpecifier::getCommitControlOperation(
    nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kGetCommitControlOperation, status);
    return testing::controlOf<tRouteSpecifier>(scope, mPrimitiveID, 1, kRoute, status);
}

nQRTL100::tControlOperation tRouteSpecifier::getUncommitControlOperation(
    nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kGetUncommitControlOperation, status);
    return testing::controlOf<tRouteSpecifier>(scope, mPrimitiveID, 4, kRoute, status);
}

void tRouteSpecifier::release(nQSTAT100::tStatus2& status) {
    tCallScope scope(kRoute, mSerial, tSpecifierCall::kRelease, status);
    scope.record().value = mPrimitiveID;
    if (!scope.proceed() || mPrimitiveID == 0xFFFFFFFF || mManager == nullptr) return;
    mManager->releasePrimitiveID(mPrimitiveID, status);
    mPrimitiveID = 0xFFFFFFFF;
    mCompiled = {};
}

}  // namespace nQRTX220

namespace nQRTX230 {

using nQRTX220::testing::tCallScope;
using nQRTX220::testing::tSpecifierCall;
using nQRTX220::testing::tSpecifierKind;
constexpr tSpecifierKind kOperation = tSpecifierKind::kTerminalOperation;

tTerminalOperationSpecifier::tTerminalOperationSpecifier() noexcept
    : mSerial(nQRTX220::testing::takeSerial(kOperation)) {
    std::lock_guard guard(nQRTX220::testing::state().guard);
    try {
        nQRTX220::testing::state().operations.push_back(this);
    } catch (const std::bad_alloc&) {
    }
}

tTerminalOperationSpecifier::~tTerminalOperationSpecifier() {
    std::lock_guard guard(nQRTX220::testing::state().guard);
    nQRTX220::testing::forget(nQRTX220::testing::state().operations,
                              static_cast<const tTerminalOperationSpecifier*>(this));
    nQSTAT100::tStatus2 scratch;
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kDestroyed, scratch);
    scope.record().value = mPrimitiveID;
}

void tTerminalOperationSpecifier::initialize(nQRTX220::iPrimitiveSettingsManager& manager,
                                             nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kInitialize, status);
    if (scope.proceed()) mManager = &manager;
}

void tTerminalOperationSpecifier::setDefaultDevice(const nQOBJ100::tGUID& device,
                                                   nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kSetDefaultDevice, status);
    scope.record().device = device;
    if (scope.proceed()) mTold.defaultDevice = device;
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
    if (!scope.proceed()) return;
    try {
        mTold.terminal = terminal;
    } catch (const std::bad_alloc&) {
        nQRTX220::testing::fail(status, -50352, "tTerminalOperationSpecifier");
    }
}

void tTerminalOperationSpecifier::compile(nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kCompile, status);
    scope.text(mTold.terminal);
    if (!scope.proceed()) return;
    if (mManager == nullptr) {
        nQRTX220::testing::fail(status, nQRTX220::testing::kRoutingMisused,
                                "tTerminalOperationSpecifier");
        return;
    }
    try {
        tTerminalOperationDescription compiled = mTold;
        if (mPrimitiveID == 0xFFFFFFFF) {
            const uint32_t id = mManager->reservePrimitiveID(status);
            if (status.code < 0) return;
            mPrimitiveID = id;
        }
        mCompiled = std::move(compiled);
        ++mCompileCount;
        scope.record().value = mPrimitiveID;
    } catch (const std::bad_alloc&) {
        nQRTX220::testing::fail(status, -50352, "tTerminalOperationSpecifier");
    }
}

uint32_t tTerminalOperationSpecifier::expectsControlOperation(nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kExpectsControlOperations, status);
    if (!scope.proceed() || mPrimitiveID == 0xFFFFFFFF) return 0;
    const uint32_t answer = nQRTX220::testing::expectsAnswer(kOperation);
    scope.record().value = answer;
    return answer;
}

nQRTL100::tControlOperation tTerminalOperationSpecifier::getCommitControlOperation(
    nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kGetCommitControlOperation, status);
    return nQRTX220::testing::controlOf<tTerminalOperationSpecifier>(scope, mPrimitiveID, 1,
                                                                     kOperation, status);
}

nQRTL100::tControlOperation tTerminalOperationSpecifier::getUncommitControlOperation(
    nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kGetUncommitControlOperation, status);
    return nQRTX220::testing::controlOf<tTerminalOperationSpecifier>(scope, mPrimitiveID, 4,
                                                                     kOperation, status);
}

void tTerminalOperationSpecifier::release(nQSTAT100::tStatus2& status) {
    tCallScope scope(kOperation, mSerial, tSpecifierCall::kRelease, status);
    scope.record().value = mPrimitiveID;
    if (!scope.proceed() || mPrimitiveID == 0xFFFFFFFF || mManager == nullptr) return;
    mManager->releasePrimitiveID(mPrimitiveID, status);
    mPrimitiveID = 0xFFFFFFFF;
    mCompiled = {};
}

}  // namespace nQRTX230
