// A value of one fixed type.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "qexp/iValue.h"
#include "qexp/tCaseInsensitiveBasicString.h"

namespace nQVAL100 {

// Maps a C++ type to its tValueType tag. The primary template has no definition, so a tValue of a
// type without a specialization below does not compile; a new type needs its own tag and an entry
// here.
template <class T>
struct tValueTypeOf;
template <>
struct tValueTypeOf<uint32_t> : std::integral_constant<tValueType, tValueType::kU32> {};
template <>
struct tValueTypeOf<int32_t> : std::integral_constant<tValueType, tValueType::kI32> {};
template <>
struct tValueTypeOf<double> : std::integral_constant<tValueType, tValueType::kF64> {};
template <>
struct tValueTypeOf<std::vector<double>>
    : std::integral_constant<tValueType, tValueType::kF64List> {};
template <>
struct tValueTypeOf<std::vector<int32_t>>
    : std::integral_constant<tValueType, tValueType::kI32List> {};
template <>
struct tValueTypeOf<std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>>
    : std::integral_constant<tValueType, tValueType::kNameList> {};

// A source of another type (the stand-in's own code), or storage that cannot be had (-50352).
void reportValueTypeMismatch(nQSTAT100::tStatus2& status, const char* what) noexcept;
void reportValueAllocationFailure(nQSTAT100::tStatus2& status, const char* what) noexcept;

// Holds a T together with a flag telling whether one was set. While the flag is false the type
// reads as kNone and getValuePtr answers null, so a default-constructed 0 is not mistaken for an
// assigned 0.
template <class T>
class tValue : public iValue {
  public:
    static constexpr tValueType kType = tValueTypeOf<T>::value;

    tValue() noexcept(std::is_nothrow_default_constructible_v<T>) = default;
    explicit tValue(T&& value) noexcept : mValue(std::move(value)), mAssigned(true) {}
    // A scalar copy cannot fail. A list copy can, and a constructor has no status to report it in,
    // so the object then stays unassigned; check isAssigned() after building from a list.
    explicit tValue(const T& value) noexcept {
        if constexpr (std::is_scalar_v<T>) {
            mValue = value;
            mAssigned = true;
        } else {
            setValue(value);
        }
    }
    tValue(tValue&& other) noexcept = default;
    tValue& operator=(tValue&& other) noexcept = default;
    // Copies go through assign, which can report a failure.
    tValue(const tValue&) = delete;
    tValue& operator=(const tValue&) = delete;

    // False, with nothing changed, when a list cannot get storage.
    bool setValue(const T& value) noexcept {
        try {
            mValue = value;
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Set after the copy, so a first assignment that fails leaves the value unassigned.
        mAssigned = true;
        return true;
    }
    void setValue(T&& value) noexcept {
        mValue = std::move(value);
        mAssigned = true;
    }
    const T& getValue() const noexcept { return mValue; }
    bool isAssigned() const noexcept { return mAssigned; }

    tValueType getAssignedType() const noexcept override {
        return mAssigned ? kType : tValueType::kNone;
    }
    void assign(const iValue& source, nQSTAT100::tStatus2& status) noexcept override {
        // An earlier error stops the assignment, while a positive warning lets it go on.
        if (status.code < 0 || &source == this) return;
        // Asking for exactly kType is what makes the cast below valid. Nothing is converted: a
        // tI32Value holding 5 answers null for kU32, so assigning it to a tU32Value reports a
        // mismatch and keeps the old value.
        const void* held = source.getValuePtr(kType);
        if (held == nullptr) {
            reportValueTypeMismatch(status, "tValue");
            return;
        }
        if (!setValue(*static_cast<const T*>(held))) reportValueAllocationFailure(status, "tValue");
    }
    const void* getValuePtr(tValueType type) const noexcept override {
        return mAssigned && type == kType ? &mValue : nullptr;
    }

  private:
    T mValue{};
    bool mAssigned = false;
};

using tU32Value = tValue<uint32_t>;
using tI32Value = tValue<int32_t>;
using tF64Value = tValue<double>;
using tF64ListValue = tValue<std::vector<double>>;
using tI32ListValue = tValue<std::vector<int32_t>>;
using tNameListValue = tValue<std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>>;

}  // namespace nQVAL100
