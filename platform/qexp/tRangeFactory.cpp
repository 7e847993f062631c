/*
 * Hands out range objects and checks attribute values against them. The getRangeInstancePtr
 * overloads only choose the concrete range type; instanceFor creates the object on the first
 * request for a flyweight and returns the same one afterwards. Objects, request count and scripted
 * failure sit in one shared state behind a lock, which the functions at the end read and reset.
 * Coercion starts with _enter, which records the call, and then accepts the candidate or refuses
 * it through the status.
 */
#include "qexp/tRangeFactory.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "qexp/testing.h"
#include "qobj/testing.h"

namespace nQEXP200 {
namespace {

constexpr const char* kComponent = "qexp";
constexpr int32_t kAllocationFailed = -50352;

struct tFactoryState {
    std::mutex lock;
    // Keyed by the flyweight's address, not its content: two flyweights with equal values get an
    // object each. The map owns the objects, and their addresses stay the same as it grows.
    std::map<const void*, std::unique_ptr<testing::tStandInRange>> instances;
    uint64_t requests = 0;
    uint64_t failingRequest = 0;  // counted from requests; 0 for none
    int32_t failingCode = 0;
};

tFactoryState& factory() {
    static tFactoryState* state = new tFactoryState;  // outlives every user at exit
    return *state;
}

void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    // An error already in the status is kept; a warning gives way to the new code.
    if (status.isFatal()) return;
    status._allocateImplementationObject(code, kComponent, source, 0, nullptr);
}

template <class tRange, class tFlyweight>
tRange* instanceFor(const tFlyweight& flyweight, nQSTAT100::tStatus2& status) {
    // Comes before the counting, so a call with a fatal status does not use up a scripted failure.
    if (status.isFatal()) return nullptr;
    auto& state = factory();
    std::lock_guard guard(state.lock);
    // The count is at least 1 after the increment, so a failingRequest of 0 matches nothing.
    if (++state.requests == state.failingRequest) {
        // The failure happens once; the next request is served normally.
        state.failingRequest = 0;
        fail(status, state.failingCode, "tRangeFactory");
        return nullptr;
    }
    try {
        // Adds an empty slot for a new flyweight, which the next line fills.
        auto& slot = state.instances[&flyweight];
        if (!slot) slot = std::make_unique<tRange>(flyweight);
        // One flyweight object is one kind of range, so the stored instance is of this type.
        return dynamic_cast<tRange*>(slot.get());
    } catch (const std::bad_alloc&) {
        // Removes the slot if creating the object failed, so the instance count stays right and a
        // later request tries again. If the slot itself could not be added, this does nothing.
        state.instances.erase(&flyweight);
        fail(status, kAllocationFailed, "tRangeFactory");
        return nullptr;
    }
}

using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;  // a NaN is never equal
}

// The plug-in owns the real case folding; the stand-in folds ASCII letters only.
char16_t foldASCII(char16_t unit) {
    // For 'A' this is 65 - 65 + 97 = 97, which is 'a'. Units outside A to Z come back unchanged.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

template <>
bool sameValue(const tText& a, const tText& b) {
    // Folding goes unit by unit and never changes the length, so texts of different sizes cannot
    // match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldASCII(a[i]) != foldASCII(b[i])) return false;
    return true;
}

}  // namespace

iRange<int32_t>* tRangeFactory::getRangeInstancePtr(
    const tDiscreteRangeFlyweight<int32_t>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tDiscreteRange<int32_t>>(flyweight, status);
}
iRange<uint32_t>* tRangeFactory::getRangeInstancePtr(
    const tDiscreteRangeFlyweight<uint32_t>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tDiscreteRange<uint32_t>>(flyweight, status);
}
iRange<uint64_t>* tRangeFactory::getRangeInstancePtr(
    const tDiscreteRangeFlyweight<uint64_t>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tDiscreteRange<uint64_t>>(flyweight, status);
}
iRange<double>* tRangeFactory::getRangeInstancePtr(const tDiscreteRangeFlyweight<double>& flyweight,
                                                   nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tDiscreteRange<double>>(flyweight, status);
}
iRange<tText>* tRangeFactory::getRangeInstancePtr(
    const tDiscreteRangeFlyweight<const char16_t*>& flyweight, nQSTAT100::tStatus2& status) {
    // The flyweight lists zero-terminated texts while the range works on tText, hence the second
    // template argument.
    return instanceFor<testing::tDiscreteRange<tText, const char16_t*>>(flyweight, status);
}
iRange<double>* tRangeFactory::getRangeInstancePtr(
    const tContinuousRangeFlyweight<double>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tContinuousRange<double>>(flyweight, status);
}
iRange<uint32_t>* tRangeFactory::getRangeInstancePtr(
    const tContinuousRangeFlyweight<uint32_t>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tContinuousRange<uint32_t>>(flyweight, status);
}
iRange<uint64_t>* tRangeFactory::getRangeInstancePtr(
    const tContinuousRangeFlyweight<uint64_t>& flyweight, nQSTAT100::tStatus2& status) {
    return instanceFor<testing::tContinuousRange<uint64_t>>(flyweight, status);
}

namespace testing {

bool tStandInRange::_enter(nQATTR100::tAttributeID id, const void* description,
                           nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return false;
    // Recorded before the scripted error is looked at, so a call that is made to fail is counted
    // too.
    ++mCoerceCount;
    mLastAttributeID = id;
    mLastDescription = description;
    // Not cleared here, so later calls fail as well for as long as it is set.
    if (mScriptedError != 0) {
        fail(status, mScriptedError, "tRangeFactory");
        return false;
    }
    return true;
}

void tStandInRange::_refuse(nQSTAT100::tStatus2& status, const char* source) const {
    fail(status, nQOBJ100::testing::kValueNotInRange, source);
}

template <class T, class tListed>
bool tDiscreteRange<T, tListed>::contains(const T& value) const {
    // With a count of 0 the loop does not run and no value is contained.
    for (uint64_t i = 0; i < mFlyweight.count; ++i)
        if (sameValue(value, T(mFlyweight.values[i]))) return true;
    return false;
}

template <class T, class tListed>
void tDiscreteRange<T, tListed>::coerce(T& candidate, nQATTR100::tAttributeID id,
                                        const void* description, nQSTAT100::tStatus2& status) {
    if (!_enter(id, description, status)) return;
    for (uint64_t i = 0; i < mFlyweight.count; ++i) {
        T listed(mFlyweight.values[i]);
        if (sameValue(candidate, listed)) {
            // The candidate takes the listed spelling: "VOLTS" matched with a listed "Volts"
            // becomes "Volts". A replacement, if set, goes before the listed value, but only once
            // the candidate has matched.
            candidate = mReplacement ? *mReplacement : listed;
            return;
        }
    }
    // Reached when nothing matched; the candidate keeps its value.
    _refuse(status, "tDiscreteRange");
}

template <class T, class tListed>
std::vector<T> tDiscreteRange<T, tListed>::getValues() const {
    std::vector<T> values;
    // Keeps the order of the flyweight and any duplicates in it.
    for (uint64_t i = 0; i < mFlyweight.count; ++i) values.emplace_back(mFlyweight.values[i]);
    return values;
}

template <class T>
bool tContinuousRange<T>::contains(const T& value) const {
    return mFlyweight.minimum <= value && value <= mFlyweight.maximum;  // false for a NaN
}

template <class T>
void tContinuousRange<T>::coerce(T& candidate, nQATTR100::tAttributeID id, const void* description,
                                 nQSTAT100::tStatus2& status) {
    if (!_enter(id, description, status)) return;
    // A value outside the bounds is refused, not moved to the nearest bound: with bounds 1 and 10,
    // 10 passes and 10.5 is an error that leaves the candidate at 10.5.
    if (!contains(candidate)) {
        _refuse(status, "tContinuousRange");
        return;
    }
    if (mReplacement) candidate = *mReplacement;
}

// The member bodies are defined in this source file, so a further value type needs its own line
// here before other sources can link to it.
template class tDiscreteRange<int32_t>;
template class tDiscreteRange<uint32_t>;
template class tDiscreteRange<uint64_t>;
template class tDiscreteRange<double>;
template class tDiscreteRange<tText, const char16_t*>;
template class tContinuousRange<double>;
template class tContinuousRange<uint32_t>;
template class tContinuousRange<uint64_t>;

std::size_t rangeInstanceCount() {
    auto& state = factory();
    std::lock_guard guard(state.lock);
    return state.instances.size();
}

// Includes requests that failed, but not those that came with a fatal status.
uint64_t rangeRequestCount() {
    auto& state = factory();
    std::lock_guard guard(state.lock);
    return state.requests;
}

void failNthRangeRequest(uint64_t n, int32_t code) {
    auto& state = factory();
    std::lock_guard guard(state.lock);
    // Counts from now: after 7 requests, n = 2 gives 9, so the next request succeeds and the one
    // after it fails. An n of 0 cancels a pending failure.
    state.failingRequest = n == 0 ? 0 : state.requests + n;
    state.failingCode = code;
}

void resetRanges() {
    auto& state = factory();
    std::lock_guard guard(state.lock);
    // Destroys the range objects, so pointers handed out earlier must not be used after this.
    state.instances.clear();
    state.requests = 0;
    state.failingRequest = 0;
    state.failingCode = 0;
}

}  // namespace testing
}  // namespace nQEXP200
