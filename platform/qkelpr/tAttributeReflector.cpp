/*
 * Answers attribute queries from a table of scripted values and failure codes. All reflectors
 * share one mutex-guarded state: the testing functions put scripts and planned failures into it,
 * while create, initialize and getAttribute consult it and journal what they were asked. A static
 * registration makes the class known to the broker, which calls create and destroy for it.
 * Failures travel in the status argument, and a call that arrives with a negative status does
 * nothing.
 */
#include "qkelpr/tAttributeReflector.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "qexp/testing.h"
#include "qkelpr/testing.h"
#include "qobj/tClass.h"

namespace nQKELPR100 {
namespace {

struct tScript {
    std::unique_ptr<nQVAL100::testing::tRecordingValue> value;  // null with a failure code
    int32_t code = 0;
};

struct tState {
    std::mutex guard;
    std::optional<int32_t> creationFailure;
    // 0 means no failure is planned. With 2, the next initialize leaves 1 and succeeds, and the
    // one after it leaves 0 and fails.
    uint64_t initializeCountdown = 0;
    int32_t initializeCode = 0;
    std::map<uint32_t, tScript> scripts;
    std::vector<uint32_t> productIds;
    std::vector<testing::tQuery> queries;
    int64_t live = 0;
    uint64_t created = 0;
};

tState& state() {
    static tState s;
    return s;
}

// The first error wins: a status that is already negative keeps its code. A code of 0 leaves the
// status as it was.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qkelpr", "tAttributeReflector", 0, nullptr);
}

nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    {
        // The inner block releases the lock before the object is made. The constructor takes the
        // same mutex, which is not recursive, so holding it across new would deadlock.
        std::lock_guard guard(state().guard);
        if (state().creationFailure) {
            if (*state().creationFailure != 0) status = *state().creationFailure;
            return nullptr;
        }
    }
    try {
        return new tAttributeReflector;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    // With a negative status the object stays alive. tClass::deleteInstance counts a deletion
    // under the same condition, so the two agree.
    if (status >= 0) delete object;
}

nQOBJ100::tClassImplementation gRegistration(tAttributeReflector::kClassName, &create, &destroy,
                                             &tAttributeReflector::kClassIDWord);

}  // namespace

nQOBJ100::tClassIDWord tAttributeReflector::kClassIDWord = &tAttributeReflector::kClassIDWord;

void* tAttributeReflector::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tAttributeReflector, nQDEV100::iDeviceAttributes>(this,
                                                                                        classID);
}

tAttributeReflector::tAttributeReflector() {
    std::lock_guard guard(state().guard);
    ++state().live;
    mNumber = ++state().created;
}

tAttributeReflector::~tAttributeReflector() {
    std::lock_guard guard(state().guard);
    --state().live;
}

void tAttributeReflector::initialize(uint32_t productId, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(state().guard);
    // The journal entry is made before the planned failure is checked, so a failing initialize is
    // listed too. If memory runs out, only the entry is lost.
    try {
        state().productIds.push_back(productId);
    } catch (const std::bad_alloc&) {
    }
    // The test against 0 comes first so that an unarmed countdown is not decremented and cannot
    // wrap around. On the failing call mProductId keeps its former value.
    if (state().initializeCountdown != 0 && --state().initializeCountdown == 0)
        return fail(status, state().initializeCode);
    mProductId = productId;
}

void tAttributeReflector::getAttribute(
    uint32_t& id, const nQSTR100::tCaseInsensitiveBasicString<char16_t>& qualifier,
    nQVAL100::iValue& value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(state().guard);
    // Recorded before the lookup, so queries for ids without a script appear in the journal as
    // well.
    try {
        state().queries.push_back({mNumber, id, qualifier.str()});
    } catch (const std::bad_alloc&) {
    }
    const auto found = state().scripts.find(id);
    if (found == state().scripts.end()) return fail(status, -200197);
    // A scripted code of 0 returns here with the status unchanged and nothing assigned.
    if (found->second.value == nullptr) return fail(status, found->second.code);
    // Copied while the lock is held, since another thread could otherwise replace the script and
    // free the value.
    value.assign(*found->second.value, status);
}

namespace testing {

void failCreations(std::optional<int32_t> code) {
    std::lock_guard guard(state().guard);
    state().creationFailure = code;
}

void failNthInitialize(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().initializeCountdown = n;
    state().initializeCode = code;
}

void scriptAnswer(uint32_t id, const nQVAL100::iValue& value) {
    // The copy is made before the lock is taken; only the exchange of the script needs it. An
    // earlier script for the id is replaced.
    auto copy = std::make_unique<nQVAL100::testing::tRecordingValue>();
    nQSTAT100::tStatus2 status;
    copy->assign(value, status);
    std::lock_guard guard(state().guard);
    state().scripts[id] = {std::move(copy), status.code};
}

void scriptFailure(uint32_t id, int32_t code) {
    std::lock_guard guard(state().guard);
    state().scripts[id] = {nullptr, code};
}

std::vector<uint32_t> initializedProductIds() {
    std::lock_guard guard(state().guard);
    return state().productIds;
}

std::vector<tQuery> queries() {
    std::lock_guard guard(state().guard);
    return state().queries;
}

int64_t liveReflectors() {
    std::lock_guard guard(state().guard);
    return state().live;
}

// The count of live reflectors is kept, because those still alive will decrement it when
// destroyed. Creation numbers start again, so the next reflector is number 1.
void reset() {
    std::lock_guard guard(state().guard);
    state().creationFailure.reset();
    state().initializeCountdown = 0;
    state().initializeCode = 0;
    state().scripts.clear();
    state().productIds.clear();
    state().queries.clear();
    state().created = 0;
}

}  // namespace testing
}  // namespace nQKELPR100
