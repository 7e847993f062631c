// Wide names compared without regard to case (channel, terminal, device and accessory names).
//
// The storage is a std::basic_string that never lets std::bad_alloc out: an operation that
// cannot get storage leaves the text empty (or unchanged, where it says so) and sets the
// allocation-failed flag, which the owner reports at its next use. Comparisons and searches go
// through tLocaleConsideringWideStringComparitor, which the plug-in defines; they are inline so
// that they compile into their callers and the string library itself never calls the plug-in.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "qexp/tLocaleConsideringWideStringComparitor.h"

namespace nQSTR100 {

namespace testing {
// Declared ahead so that the class can name it as a friend, which opens the private members to it.
struct tCaseInsensitiveStringAccess;
}

template <class tChar>
class tCaseInsensitiveBasicString {
    static_assert(std::is_same_v<tChar, char16_t>, "names are UTF-16");

  public:
    using tString = std::basic_string<tChar>;
    using size_type = typename tString::size_type;
    using const_iterator = typename tString::const_iterator;
    static constexpr size_type npos = tString::npos;

    tCaseInsensitiveBasicString() noexcept = default;
    // A null text gives an empty string, and the flag stays clear.
    tCaseInsensitiveBasicString(const tChar* text) { _assign(text, _length(text)); }
    tCaseInsensitiveBasicString(const tChar* text, size_type count) { _assign(text, count); }
    tCaseInsensitiveBasicString(const tString& text) { _assign(text.data(), text.size()); }
    // Takes over the storage of the given string, so no allocation is needed and the flag stays
    // clear.
    tCaseInsensitiveBasicString(tString&& text) noexcept : mText(std::move(text)) {}
    // The flag is copied before the text, so that a failing _assign can still raise it on top.
    tCaseInsensitiveBasicString(const tCaseInsensitiveBasicString& other)
        : mAllocationFailed(other.mAllocationFailed) {
        _assign(other.mText.data(), other.mText.size());
    }
    tCaseInsensitiveBasicString(tCaseInsensitiveBasicString&& other) noexcept
        : mText(std::move(other.mText)), mAllocationFailed(other.mAllocationFailed) {
        // A moved-from std::basic_string is valid but its content is unspecified; clearing it
        // makes the source definitely empty. Its flag has moved along with the text.
        other.mText.clear();
        other.mAllocationFailed = false;
    }
    ~tCaseInsensitiveBasicString() = default;

    // A failed copy leaves the text empty with the flag set; a copied flag stays set.
    tCaseInsensitiveBasicString& operator=(const tCaseInsensitiveBasicString& other) {
        if (this != &other) {
            // Must come before _assign: done afterwards, it would overwrite the flag that a failed
            // copy has just set.
            mAllocationFailed = other.mAllocationFailed;
            _assign(other.mText.data(), other.mText.size());
        }
        return *this;
    }
    tCaseInsensitiveBasicString& operator=(tCaseInsensitiveBasicString&& other) noexcept {
        // Without this check a move onto itself would reach the clear below and lose the text.
        if (this != &other) {
            mText = std::move(other.mText);
            mAllocationFailed = other.mAllocationFailed;
            other.mText.clear();
            other.mAllocationFailed = false;
        }
        return *this;
    }
    tCaseInsensitiveBasicString& operator=(const tChar* text) {
        // Assigning plain text starts afresh: an earlier failure is forgotten, and the flag then
        // tells only about this assignment.
        mAllocationFailed = false;
        _assign(text, _length(text));
        return *this;
    }
    tCaseInsensitiveBasicString& operator=(const tString& text) {
        mAllocationFailed = false;
        _assign(text.data(), text.size());
        return *this;
    }

    bool isAllocationFailed() const noexcept { return mAllocationFailed; }

    // The plain string compares by exact units, so comparing two str() results takes case into
    // account, unlike the operators of this class.
    const tString& str() const noexcept { return mText; }
    // Implicit, so a name can be passed where a plain string is expected. The reference is to the
    // member and ends with this object.
    operator const tString&() const noexcept { return mText; }
    const tChar* c_str() const noexcept { return mText.c_str(); }
    const tChar* data() const noexcept { return mText.data(); }
    // Counts UTF-16 units, so a character stored as a surrogate pair counts as 2.
    size_type size() const noexcept { return mText.size(); }
    size_type length() const noexcept { return mText.size(); }
    bool empty() const noexcept { return mText.empty(); }
    // No bounds check: an index equal to size() gives the terminating zero, and a larger one is
    // undefined.
    tChar operator[](size_type i) const noexcept { return mText[i]; }
    const_iterator begin() const noexcept { return mText.begin(); }
    const_iterator end() const noexcept { return mText.end(); }
    // Leaves the allocation-failed flag as it is; assigning plain text is what resets it.
    void clear() noexcept { mText.clear(); }

    // On failure the text stays as it was and the flag is set.
    tCaseInsensitiveBasicString& append(const tChar* text, size_type count) {
        try {
            mText.append(text, count);
        } catch (const std::exception&) {
            mAllocationFailed = true;
        }
        return *this;
    }
    tCaseInsensitiveBasicString& append(const tChar* text) { return append(text, _length(text)); }
    tCaseInsensitiveBasicString& append(const tString& text) {
        return append(text.data(), text.size());
    }
    tCaseInsensitiveBasicString& append(const tCaseInsensitiveBasicString& text) {
        // The failure of the appended text is taken over, since its content may be incomplete; a
        // clear flag there does not reset one already set here.
        if (text.mAllocationFailed) mAllocationFailed = true;
        return append(text.mText.data(), text.mText.size());
    }
    // Goes through append so that a failed growth ends in the flag here as well.
    tCaseInsensitiveBasicString& push_back(tChar unit) { return append(&unit, 1); }
    tCaseInsensitiveBasicString& operator+=(const tChar* text) { return append(text); }
    tCaseInsensitiveBasicString& operator+=(const tString& text) { return append(text); }
    tCaseInsensitiveBasicString& operator+=(const tCaseInsensitiveBasicString& text) {
        return append(text);
    }
    tCaseInsensitiveBasicString& operator+=(tChar unit) { return push_back(unit); }

    // A start beyond the end gives an empty string.
    tCaseInsensitiveBasicString substr(size_type start, size_type count = npos) const {
        // The start has to be limited before the subtraction, which is unsigned and would wrap.
        // With 8 units, start 9 becomes 8 and leaves a rest of 0; start 5 with count 10 leaves a
        // rest of 3, so 3 units are returned.
        if (start > mText.size()) start = mText.size();
        const size_type rest = mText.size() - start;
        return tCaseInsensitiveBasicString(mText.data() + start, count < rest ? count : rest);
    }

    // Case-insensitive search; npos when there is no occurrence at or after start.
    // As std::basic_string: (pattern, start, pattern length).
    size_type find(const tChar* pattern, size_type start, size_type patternLength) const {
        const int64_t at = tLocaleConsideringWideStringComparitor::find(
            mText.data(), mText.size(), start, pattern, patternLength);
        // The comparator reports a miss as -1 in a signed type; it is turned into npos here so
        // that callers can test the result as with std::basic_string.
        return at < 0 ? npos : static_cast<size_type>(at);
    }
    size_type find(const tCaseInsensitiveBasicString& pattern, size_type start = 0) const {
        return find(pattern.data(), start, pattern.size());
    }
    size_type find(const tChar* pattern, size_type start = 0) const {
        return find(pattern, start, _length(pattern));
    }
    // Treats the unit as a pattern of length 1, so this search ignores case too.
    size_type find(tChar unit, size_type start = 0) const { return find(&unit, start, 1); }

    // -1, 0 or 1, without regard to case.
    int32_t compare(const tChar* other, size_type otherLength) const {
        // Takes pointer ranges rather than terminated texts, so a zero unit inside a name does not
        // end the comparison at this call.
        return tLocaleConsideringWideStringComparitor::compare(
            mText.data(), mText.data() + mText.size(), other, other + otherLength);
    }
    int32_t compare(const tCaseInsensitiveBasicString& other) const {
        return compare(other.data(), other.size());
    }
    int32_t compare(const tString& other) const { return compare(other.data(), other.size()); }
    int32_t compare(const tChar* other) const { return compare(other, _length(other)); }

    // From these operators C++20 also derives != and the forms with the operands swapped, so they
    // need no definitions of their own.
    friend bool operator==(const tCaseInsensitiveBasicString& a,
                           const tCaseInsensitiveBasicString& b) {
        return a.compare(b) == 0;
    }
    friend bool operator==(const tCaseInsensitiveBasicString& a, const tString& b) {
        return a.compare(b) == 0;
    }
    friend bool operator==(const tCaseInsensitiveBasicString& a, const tChar* b) {
        return a.compare(b) == 0;
    }
    // The ordering is weak because names that differ only in case are equivalent without being
    // identical. A std::map or std::set keyed by this type therefore holds one entry for "Dev1"
    // and "dev1".
    friend std::weak_ordering operator<=>(const tCaseInsensitiveBasicString& a,
                                          const tCaseInsensitiveBasicString& b) {
        return _order(a.compare(b));
    }
    friend std::weak_ordering operator<=>(const tCaseInsensitiveBasicString& a, const tString& b) {
        return _order(a.compare(b));
    }
    friend std::weak_ordering operator<=>(const tCaseInsensitiveBasicString& a, const tChar* b) {
        return _order(a.compare(b));
    }

    friend tCaseInsensitiveBasicString operator+(const tCaseInsensitiveBasicString& a,
                                                 const tCaseInsensitiveBasicString& b) {
        // The copy brings the flag of a and append adds that of b, so a failure in either operand,
        // or in building the sum, shows in the result.
        tCaseInsensitiveBasicString result(a);
        result.append(b);
        return result;
    }
    friend tCaseInsensitiveBasicString operator+(const tCaseInsensitiveBasicString& a,
                                                 const tChar* b) {
        tCaseInsensitiveBasicString result(a);
        result.append(b);
        return result;
    }
    friend tCaseInsensitiveBasicString operator+(const tChar* a,
                                                 const tCaseInsensitiveBasicString& b) {
        // Built from the plain text on the left, so the flag can come only from this copy, from b
        // or from the append.
        tCaseInsensitiveBasicString result(a);
        result.append(b);
        return result;
    }

  private:
    friend struct testing::tCaseInsensitiveStringAccess;

    // Gives 0 for null, which char_traits::length must not be handed.
    static size_type _length(const tChar* text) noexcept {
        return text == nullptr ? 0 : std::char_traits<tChar>::length(text);
    }
    static std::weak_ordering _order(int32_t c) noexcept {
        return c < 0 ? std::weak_ordering::less
                     : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    // Callers set or reset the flag beforehand; this only ever raises it. A null text empties the
    // string without counting as a failure.
    void _assign(const tChar* text, size_type count) noexcept {
        if (text == nullptr) {
            mText.clear();
            return;
        }
        try {
            mText.assign(text, count);
        } catch (const std::exception&) {
            // After a failed assign the old text would still be there; clearing it keeps an
            // outdated name from passing for the new one.
            mText.clear();
            mAllocationFailed = true;
        }
    }

    tString mText;
    // Stays set through later appends, even successful ones, until an assignment replaces it or a
    // move takes it away.
    bool mAllocationFailed = false;
};

}  // namespace nQSTR100
