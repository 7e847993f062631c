// The plug-in's code of the status library's typed list reportable.
#include "qstat/tIntrinsicTypeReportable.h"

#include <cmath>
#include <new>

#include "qhost/memory.h"
#include "qmior/newReportableInstance.h"
#include "qmior/status.h"

namespace nQSTAT100 {
namespace {

// Goes into setError together with fixed numbers such as 71, 85 or 319. These are literals, not
// __LINE__, so moving code in this file does not change what is reported.
constexpr const char* kSource = "tIntrinsicTypeReportable";

// Has no general definition: an element type without a specialization below does not build.
template <class T>
const char* className();
// The name says unsigned long, which is 32 bits wide on Windows and so matches uint32_t.
template <>
const char* className<uint32_t>() {
    return "nQSTAT100::tIntrinsicTypeReportable<unsigned long>";
}
template <>
const char* className<uint64_t>() {
    return "nQSTAT100::tIntrinsicTypeReportable<unsigned __int64>";
}
template <>
const char* className<double>() {
    return "nQSTAT100::tIntrinsicTypeReportable<double>";
}
// The name says wchar_t*, although the elements are std::u16string; both use 16-bit units on
// Windows.
template <>
const char* className<std::u16string>() {
    return "nQSTAT100::tIntrinsicTypeReportable<wchar_t*>";
}

bool sameValue(double a, double b) { return a == b; }  // a NaN is never equal
bool sameValue(uint32_t a, uint32_t b) { return a == b; }
bool sameValue(uint64_t a, uint64_t b) { return a == b; }
bool sameValue(const std::u16string& a, const std::u16string& b) { return a == b; }

// One overloaded name over the translator's typed methods lets render stay a single template for
// all element types.
void format(iReportTranslator& t, double v, std::u16string& out) { t.formatDouble(v, out); }
void format(iReportTranslator& t, uint32_t v, std::u16string& out) { t.formatU32(v, out); }
void format(iReportTranslator& t, uint64_t v, std::u16string& out) { t.formatU64(v, out); }
void format(iReportTranslator& t, const std::u16string& v, std::u16string& out) {
    t.formatWideString(v, out);
}

// Copies a list without throwing; answers 0, or the line of the failure: the list's own
// storage (listLine) or, for wide strings, an element's (319). A failed element is left empty.
template <class T>
uint32_t copyValues(std::vector<T>& into, const std::vector<T>& from, uint32_t listLine) {
    // Filled aside and swapped in at the end, so a failed reserve leaves the target list as it
    // was.
    std::vector<T> copy;
    try {
        // With the room reserved, push_back cannot reallocate; a bad_alloc in the loop can only
        // come from copying a string.
        copy.reserve(from.size());
    } catch (const std::bad_alloc&) {
        return listLine;
    }
    uint32_t line = 0;
    for (const T& value : from) {
        try {
            copy.push_back(value);
        } catch (const std::bad_alloc&) {
            copy.emplace_back();  // within the reserved storage, and an empty string needs none
            // Only the first failure sets the answer, and the loop goes on to keep the positions:
            // of three strings with the second failing, the result is first, empty, third.
            if (line == 0) line = 319;
        }
    }
    into.swap(copy);
    return line;
}

// Factory given to the class implementation. It reports failure as null plus status instead of
// throwing, and so allocates directly rather than through the class's operator new. The global
// ::new is needed because that operator hides the placement form.
template <class T>
nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    void* block = _memNewUsingCRT(sizeof(tIntrinsicTypeReportable<T>), 0, status);
    if (block == nullptr) return nullptr;
    auto* object = ::new (block) tIntrinsicTypeReportable<T>();
    return static_cast<nQOBJ100::tObject*>(object);
}

// With a negative status the object is left alive, so a caller cleaning up after an error must
// pass a fresh status.
void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status < 0 || object == nullptr) return;
    delete object;
}

}  // namespace

// The word holds its own address, which differs for each element type; classes are told apart by
// that address.
template <class T>
nQOBJ100::tClassIDWord tIntrinsicTypeReportable<T>::kClassIDWord =
    &tIntrinsicTypeReportable<T>::kClassIDWord;

template <class T>
void* tIntrinsicTypeReportable<T>::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tIntrinsicTypeReportable<T>, iVariantReportable>(this,
                                                                                       classID);
}

// Built on the first call and shared by all instances of the same element type.
template <class T>
nQOBJ100::tClassImplementation& tIntrinsicTypeReportable<T>::classImplementation() {
    static nQOBJ100::tClassImplementation implementation(
        className<T>(), &create<T>, &destroy, &kClassIDWord,
        nQOBJ100::tClassImplementation::kByClassIDOnly);
    return implementation;
}

// _memNewUsingCRT signals failure by null, but an operator new that may throw must not return
// null, so the failure becomes bad_alloc.
template <class T>
void* tIntrinsicTypeReportable<T>::operator new(std::size_t size) {
    int32_t status = 0;
    void* block = _memNewUsingCRT(size, 0, status);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

template <class T>
void tIntrinsicTypeReportable<T>::operator delete(void* block) {
    _memDelete(block);
}

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable() = default;

// A failed copy does not escape as an exception: the list stays empty, and both the flag and the
// status record it.
template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(const T& value, tStatus2& status) {
    try {
        mValues.push_back(value);
    } catch (const std::bad_alloc&) {
        mAllocationFailed = true;
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, 71);
    }
}

template <class T>
tIntrinsicTypeReportable<T>::tIntrinsicTypeReportable(const std::vector<T>& values,
                                                      tStatus2& status) {
    // A failed reserve (85) leaves the list empty; a failed string (319) leaves it at full length
    // with empty strings in the gaps.
    const uint32_t line = copyValues(mValues, values, 85);
    if (line != 0) {
        mAllocationFailed = true;
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, line);
    }
}

template <class T>
tIntrinsicTypeReportable<T>::~tIntrinsicTypeReportable() = default;

// A cached class is answered even when status is already negative. Otherwise the base looks the
// class up, and if the cache is still empty, this type's own implementation supplies it. With no
// cache and a failed status the answer is null.
template <class T>
nQOBJ100::tClass* tIntrinsicTypeReportable<T>::getClass(int32_t& status) {
    nQOBJ100::tClass* cached = getTObjectClass();
    if (cached == nullptr && status >= 0) {
        tObject::getClass(status);
        cached = getTObjectClass();
        if (cached == nullptr) cached = classImplementation().getClass();
    }
    return cached;
}

// Equal means same class, same length and equal elements in order. A different class is a plain
// false, not an error. Two empty lists are equal, while a list holding a NaN is not equal even to
// itself.
template <class T>
bool tIntrinsicTypeReportable<T>::isEqual(const iVariantReportable& other, tStatus2& status) const {
    if (status.isFatal()) return false;
    int32_t local = 0;
    auto* self = const_cast<tIntrinsicTypeReportable<T>*>(this);
    auto& otherObject = const_cast<iVariantReportable&>(other);
    nQOBJ100::tClass* mine = self->getClass(local);
    // Reset because getClass looks nothing up under a negative status; a failure on this object
    // must not block the lookup on the other.
    local = 0;
    nQOBJ100::tClass* theirs = otherObject.getClass(local);
    if (mine == nullptr || theirs == nullptr || !mine->isSameClass(*theirs)) return false;
    auto* same = static_cast<tIntrinsicTypeReportable<T>*>(
        otherObject.___CPPKRLDynamicCast(&tIntrinsicTypeReportable<T>::kClassIDWord));
    // The classes matched just above, so a refused cast is a contradiction and is reported rather
    // than answered as a mere difference.
    if (same == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return false;
    }
    if (same->mValues.size() != mValues.size()) return false;
    for (std::size_t i = 0; i < mValues.size(); ++i)
        if (!sameValue(mValues[i], same->mValues[i])) return false;
    return true;
}

template <class T>
void tIntrinsicTypeReportable<T>::render(iReportTranslator& translator, std::u16string& out,
                                         tStatus2& status) const {
    if (status.isFatal()) return;
    // Advanced before the steps below, so the handler can report which of them ran out of memory.
    uint32_t line = 129;
    try {
        translator.getOpeningText(out);
        translator.appendOwnPart(out);
        for (std::size_t i = 0; i < mValues.size() && status.isNotFatal(); ++i) {
            line = 136;
            format(translator, mValues[i], out);
            // Separators go between elements only: three values give three format calls and two
            // separator calls.
            if (i + 1 < mValues.size()) {
                line = 141;
                translator.getSeparatorText(out);
            }
        }
        if (mValues.empty() && status.isNotFatal()) {
            line = 158;
            // The empty-container interface is optional; with a translator that lacks it, an empty
            // list adds nothing after the opening and the translator's own part.
            auto* empty = nQOBJ100::checkedCast<iReportableTranslatorForEmptyContainers>(
                translator.queryInterface(&iReportableTranslatorForEmptyContainers::kClassIDWord));
            if (empty != nullptr) empty->getEmptyContainerText(out);
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, line);
    }
}

// Creates the new object through its class and then copies the values into it. On any failure the
// new object is deleted and the answer is null, so the caller never gets a partial copy.
template <class T>
nQOBJ100::iCloneable* tIntrinsicTypeReportable<T>::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    auto* self = const_cast<tIntrinsicTypeReportable<T>*>(this);
    int32_t classStatus = 0;
    nQOBJ100::tClass* cls = self->getClass(classStatus);
    if (cls == nullptr) cls = classImplementation().getClass();
    tIntrinsicTypeReportable<T>* copy = nQVELX100::newReportableInstance<T>(*cls, status);
    if (copy == nullptr) return nullptr;
    // Uses its own status because the caller's has already failed when this runs, and destroy
    // ignores a call with a negative status.
    auto discard = [&] {
        int32_t deleteStatus = 0;
        cls->deleteInstance(copy, deleteStatus);
    };
    if (status < 0) {
        discard();
        return nullptr;
    }
    if (copy->mAllocationFailed) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        discard();
        return nullptr;
    }
    const uint32_t line = copyValues(copy->mValues, mValues, 239);
    if (line != 0) {
        copy->mAllocationFailed = true;
        // setError needs a full tStatus2, while this interface carries only the code; the code is
        // moved in and back out.
        tStatus2 detailed;
        detailed.code = status;
        nQVELR100::setError(detailed, nQVELR100::kErrAllocationFailed, kSource, line);
        status = detailed.code;
    }
    if (status < 0) {
        discard();
        return nullptr;
    }
    return static_cast<iVariantReportable*>(copy);
}

// The method bodies are visible only in this file. A new element type needs a line here as well as
// its className, sameValue and format.
template class tIntrinsicTypeReportable<uint32_t>;
template class tIntrinsicTypeReportable<uint64_t>;
template class tIntrinsicTypeReportable<double>;
template class tIntrinsicTypeReportable<std::u16string>;

}  // namespace nQSTAT100
