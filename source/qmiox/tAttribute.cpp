// The operations of the framework's attribute template for the value types the plug-in uses.
#include "qexp/tAttribute.h"

#include <cstddef>
#include <new>
#include <utility>

#include "qexp/iTaskFacade.h"
#include "qexp/tScaleNameAttributeSerializationStrategy.h"
#include "qmior/status.h"

namespace nQEXP200 {
namespace {

constexpr const char* kSource = "tAttribute";

using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// What differs between the value types: equality used by the setters, which setters test the
// status first, and the source line of a value whose storage failed.
template <class T>
struct tRules {
    // False sends copyValue down its plain assignment path; a list type takes the guarded copy,
    // because copying a vector can throw.
    static constexpr bool kIsList = false;
    static constexpr bool kDefaultTestsStatus = false;
    static constexpr bool kCoercedTestsStatus = false;
    static bool equal(const T& a, const T& b) { return a == b; }
    // Zero means that the storage is good, so checkValue can use the line number itself as its
    // test. Plain numbers own no storage and have nothing to report.
    static uint32_t failedLine(const T&, bool) { return 0; }
};

template <>
struct tRules<double> {
    static constexpr bool kIsList = false;
    static constexpr bool kDefaultTestsStatus = false;
    static constexpr bool kCoercedTestsStatus = true;
    // Setting a NaN twice therefore counts as a change both times, and the setters store it again
    // instead of returning early.
    static bool equal(double a, double b) { return a == b; }  // a NaN is never equal
    static uint32_t failedLine(double, bool) { return 0; }
};

template <>
struct tRules<std::vector<double>> {
    static constexpr bool kIsList = true;
    static constexpr bool kDefaultTestsStatus = true;
    static constexpr bool kCoercedTestsStatus = true;
    static bool equal(const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i])) return false;  // a NaN element is never equal
        return true;
    }
    static uint32_t failedLine(const std::vector<double>&, bool listFailed) {
        // A vector of numbers has no failure mark of its own, so the flag kept beside the slot is
        // the sole evidence of a failed copy.
        return listFailed ? 503 : 0;
    }
};

template <>
struct tRules<tText> {
    static constexpr bool kIsList = false;
    static constexpr bool kDefaultTestsStatus = true;
    static constexpr bool kCoercedTestsStatus = false;
    static bool equal(const tText& a, const tText& b) { return a == b; }  // without regard to case
    static uint32_t failedLine(const tText& value, bool) {
        // The text carries its own failure mark, so the list flag is ignored here.
        return value.isAllocationFailed() ? 445 : 0;
    }
};

template <>
struct tRules<std::vector<tText>> {
    static constexpr bool kIsList = true;
    static constexpr bool kDefaultTestsStatus = false;
    static constexpr bool kCoercedTestsStatus = false;
    static bool equal(const std::vector<tText>& a, const std::vector<tText>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }
    // Each element's text first, then the list's own storage.
    static uint32_t failedLine(const std::vector<tText>& value, bool listFailed) {
        // A text marks its own failed copy, which the list flag does not show. The elements are
        // therefore examined even when the vector itself was copied, and a failed element takes
        // precedence over the flag.
        for (const tText& element : value)
            if (element.isAllocationFailed()) return 513;
        return listFailed ? 515 : 0;
    }
};

// Copies without throwing. A list is copied aside first, so a failed copy leaves the target
// as it was, marked failed.
template <class T>
void copyValue(T& into, bool& listFailed, const T& from) {
    if constexpr (tRules<T>::kIsList) {
        try {
            T copy(from);
            // The swap cannot throw, so the target changes only after the whole copy exists. A
            // good copy also clears the mark left by an earlier failure.
            into.swap(copy);
            listFailed = false;
        } catch (const std::bad_alloc&) {
            listFailed = true;
        }
    } else {
        // The flag is left alone for these types; a text that could not be copied is found later
        // through failedLine.
        into = from;
    }
}

// False, with -50352 and the line of the value type, when the value's storage failed.
template <class T>
bool checkValue(const T& value, bool listFailed, nQSTAT100::tStatus2& status) {
    const uint32_t line = tRules<T>::failedLine(value, listFailed);
    if (line == 0) return true;
    nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, line);
    return false;
}

}  // namespace

// The word holds its own address. Each instantiation has its own static, so that address
// identifies one combination of T and S without a central list of numbers.
template <class T, class S>
nQOBJ100::tClassIDWord tAttribute<T, S>::kClassIDWord = &tAttribute<T, S>::kClassIDWord;

template <class T, class S>
void* tAttribute<T, S>::___CPPKRLCast(const void* classID) {
    return nQOBJ100::castThroughBases<tAttribute<T, S>, tAttributeBase>(this, classID);
}

template <class T, class S>
void* tAttribute<T, S>::___CPPKRLDynamicCast(const void* classID) {
    return ___CPPKRLCast(classID);
}

template <class T, class S>
tAttribute<T, S>::tAttribute() : tAttributeBase(0) {}

template <class T, class S>
tAttribute<T, S>::tAttribute(nQATTR100::tAttributeID id) : tAttributeBase(id) {}

template <class T, class S>
tAttribute<T, S>::tAttribute(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status)
    : tAttributeBase(id) {
    // The base constructor knows nothing of the three values, so their storage is checked here,
    // once the members exist. The constructors without a status leave that check to a later
    // checkAllocation.
    checkAllocation(status);
}

template <class T, class S>
tAttribute<T, S>::~tAttribute() = default;

template <class T, class S>
T& tAttribute<T, S>::_value(tSlot slot) {
    switch (slot) {
        case kDefaultSlot:
            return mDefault;
        case kUserDesiredSlot:
            return mUserDesired;
        // Leaves the switch for the shared return below, which also gives the compiler a return on
        // every path.
        case kCoercedSlot:
            break;
    }
    return mCoerced;
}

template <class T, class S>
bool tAttribute<T, S>::_assign(tSlot slot, const T& value, nQSTAT100::tStatus2& status) {
    // The copy is made whatever the status already holds; callers that must not write after an
    // error test the status first. The slot picks both the value and its failure flag, so the two
    // stay in step.
    copyValue(_value(slot), mListFailed[slot], value);
    return checkValue(_value(slot), mListFailed[slot], status);
}

template <class T, class S>
void tAttribute<T, S>::checkAllocation(nQSTAT100::tStatus2& status) const {
    // The three values are checked independently, without stopping at the first failure.
    checkValue(mDefault, mListFailed[kDefaultSlot], status);
    checkValue(mUserDesired, mListFailed[kUserDesiredSlot], status);
    checkValue(mCoerced, mListFailed[kCoercedSlot], status);
}

template <class T, class S>
void tAttribute<T, S>::setDefault(const T& value, nQSTAT100::tStatus2& status) {
    // Only lists of doubles and texts stop here on an earlier error; the other value types take
    // their default even then.
    if (tRules<T>::kDefaultTestsStatus && status.isFatal()) return;
    setState(kStateDefault);
    setChangeWord(0);
    // The same value goes into all three slots without passing through mRange, so a default
    // outside the range is stored as given.
    _assign(kDefaultSlot, value, status);
    _assign(kUserDesiredSlot, value, status);
    _assign(kCoercedSlot, value, status);
}

template <class T, class S>
bool tAttribute<T, S>::_setUserDesiredValue(const T& value, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return false;
    // An attribute that no task has registered yet has no owner, and nothing refuses its
    // changes.
    iTaskFacade* owner = getOwner();
    // The query has a status of its own to report through, so its answer counts only after the
    // fatal test that follows.
    const bool refused = owner != nullptr && owner->isAttributeChangeRefused(status) != 0;
    if (status.isFatal()) return false;
    // With a committal strategy a refusal does not end the call here; setUserDesiredValue goes on
    // to invoke that strategy.
    if (refused && getCommittalStrategy() == nullptr) {
        setStatusAndDescription(nQVELR100::kErrAttributeChangeRefused, status);
        return false;
    }
    // Equality counts only once the user has set a value. With a default of 5, the first set of 5
    // goes on and moves the state to kStateUserSet; a second 5 returns false. For texts, a change
    // of case alone is no change, so the old spelling stays.
    if (getState() == kStateUserSet && tRules<T>::equal(value, mUserDesired)) return false;

    // Coercion works on a local copy, so a value that cannot be copied or coerced leaves state,
    // change word and values untouched.
    T candidate{};
    bool candidateFailed = false;
    copyValue(candidate, candidateFailed, value);
    if (!checkValue(candidate, candidateFailed, status)) return false;
    if (mRange != nullptr) mRange->coerce(candidate, getID(), mRangeDescription, status);
    if (status.isFatal()) return false;

    setState(kStateUserSet);
    setChangeWord(0);
    // The slots differ on purpose: if the range turns 12 into 10, mUserDesired keeps 12 and
    // mCoerced gets 10.
    _assign(kUserDesiredSlot, value, status);
    _assign(kCoercedSlot, candidate, status);
    return true;
}

template <class T, class S>
uint32_t tAttribute<T, S>::setUserDesiredValue(const T& value, nQSTAT100::tStatus2& status) {
    // Without a strategy there is nothing to commit, and the inner setter makes its checks before
    // it changes a member, so no snapshot is taken.
    if (getCommittalStrategy() == nullptr) return _setUserDesiredValue(value, status) ? 1 : 0;
    if (status.isFatal()) return 0;

    // The snapshot covers the four things the inner setter can change: state, change word,
    // user-desired value and coerced value.
    const int32_t savedState = getState();
    const int32_t savedChangeWord = getChangeWord();
    T savedUserDesired{};
    T savedCoerced{};
    bool userDesiredFailed = false;
    bool coercedFailed = false;
    copyValue(savedUserDesired, userDesiredFailed, mUserDesired);
    copyValue(savedCoerced, coercedFailed, mCoerced);
    const bool savedUserDesiredOK = checkValue(savedUserDesired, userDesiredFailed, status);
    const bool savedCoercedOK = checkValue(savedCoerced, coercedFailed, status);
    // Nothing has changed yet, and an incomplete copy must never be restored over good values.
    if (!savedUserDesiredOK || !savedCoercedOK) return 0;

    // The result is dropped because the strategy is invoked either way: setting an equal value
    // again still commits it. The return value then comes from the strategy.
    _setUserDesiredValue(value, status);
    const uint32_t committed = _invokeCommittalStrategy(status);
    if (status.isNotFatal()) return committed;

    // Roll back. A failure of the roll-back itself is what the caller must hear about.
    nQSTAT100::tStatus2 local;
    // The old values go back through a separate status, so a failure of the restore can be told
    // from the error that caused it. If the restore succeeds, the caller's status keeps the first
    // error.
    setState(savedState);
    setChangeWord(savedChangeWord);
    _assign(kUserDesiredSlot, savedUserDesired, local);
    _assign(kCoercedSlot, savedCoerced, local);
    if (local.isFatal()) {
        // Cleared first so that the roll-back error replaces the earlier one instead of meeting a
        // status that is already fatal.
        status.clear();
        status._assign(local);
    }
    return 0;
}

template <class T, class S>
bool tAttribute<T, S>::setCoercedValue(const T& value, nQSTAT100::tStatus2& status) {
    // Only double and lists of doubles test the status here. For every type the state, the change
    // word and the user-desired value stay as they are, and mRange is not consulted.
    if (tRules<T>::kCoercedTestsStatus && status.isFatal()) return false;
    if (tRules<T>::equal(value, mCoerced)) return false;
    _assign(kCoercedSlot, value, status);
    return true;
}

template <class T, class S>
const T& tAttribute<T, S>::getCoercedValue(nQSTAT100::tStatus2& status) {
    // The strategy runs before the member is read. The result is a reference to that member, so a
    // later set shows through it; copy it if the old value is needed.
    if (getRetrievalStrategy() != nullptr) _invokeRetrievalStrategy(status);
    return mCoerced;
}

template <class T, class S>
void tAttribute<T, S>::importUserDesiredValue(nQOBJ100::iObjectReader& reader,
                                              nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    T value{};
    S::read(reader, getID(), value, status);
    if (status.isFatal()) return;
    // Goes through the public setter, so an imported value meets the same refusal, range and
    // committal steps as one set by the user.
    setUserDesiredValue(value, status);
    // Replaces kStateUserSet, even when the setter found the value unchanged. A later set of the
    // same value is then not skipped by the equality test.
    if (status.isNotFatal()) setState(kStateRequested);
}

template <class T, class S>
void tAttribute<T, S>::exportUserDesiredValue(nQOBJ100::iObjectWriter& writer,
                                              nQSTAT100::tStatus2& status) const {
    // Writes the value as it was asked for, not the coerced one, so an import coerces it afresh
    // against the range in force then.
    S::write(writer, getID(), mUserDesired, status);
}

template <class E>
nQOBJ100::tClassIDWord tAttributeEnum<E>::kClassIDWord = &tAttributeEnum<E>::kClassIDWord;

template <class E>
void* tAttributeEnum<E>::___CPPKRLDynamicCast(const void* classID) {
    // The enumeration's own id is tested first; other ids go to the int32_t attribute it derives
    // from. The result is untyped, so the caller must cast it to the class whose id it passed.
    if (classID == &kClassIDWord) return static_cast<void*>(this);
    return tAttribute<int32_t>::___CPPKRLCast(classID);
}

// The member definitions live in this source file, so a new value type or serialization strategy
// needs its own line here to link.
template class tAttribute<int32_t>;
template class tAttribute<uint32_t>;
template class tAttribute<uint64_t>;
template class tAttribute<double>;
template class tAttribute<std::vector<double>>;
template class tAttribute<tText>;
template class tAttribute<std::vector<tText>>;
template class tAttribute<tText, tScaleNameAttributeSerializationStrategy>;
#define QVELRU_ENUM_ATTRIBUTE(E) template class tAttributeEnum<nQATTR100::E>;
QEXP_FOR_EACH_ATTRIBUTE_ENUMERATION(QVELRU_ENUM_ATTRIBUTE)
#undef QVELRU_ENUM_ATTRIBUTE

}  // namespace nQEXP200
