// The framework's typed attribute: three values (default, user-desired, coerced) with a
// state, a shared range and the range's flyweight. The operation bodies are compiled into the
// plug-in for the value types it uses: int32_t (and every enumeration attribute), uint32_t,
// uint64_t, double, std::vector<double> and the case-insensitive string and its list.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/attributeEnumerations.h"
#include "qexp/iRange.h"
#include "qexp/tAttributeBase.h"
#include "qexp/tAttributeSerializationStrategy.h"
#include "qexp/tCaseInsensitiveBasicString.h"

namespace nQEXP200 {

template <class T, class S = tAttributeSerializationStrategy>
class tAttribute : public tAttributeBase {
  public:
    using tValue = T;

    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // This class's own lookup (its id word, then its bases), for derived classes.
    void* ___CPPKRLCast(const void* classID);

    // Unset (state 3), no owner, strategies or range, empty values.
    tAttribute();
    explicit tAttribute(nQATTR100::tAttributeID id);
    // The same, then checkAllocation.
    tAttribute(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status);
    ~tAttribute() override;

    // -50352 for the first of default, user-desired and coerced value whose storage failed.
    void checkAllocation(nQSTAT100::tStatus2& status) const;
    // State 0, change word 0, the three values := value.
    void setDefault(const T& value, nQSTAT100::tStatus2& status);
    // A user change through the range, without the committal strategy; true when stored.
    bool _setUserDesiredValue(const T& value, nQSTAT100::tStatus2& status);
    // A user change, committed through the committal strategy when one is attached and rolled
    // back when that fails; the strategy's answer, or whether the value was stored.
    uint32_t setUserDesiredValue(const T& value, nQSTAT100::tStatus2& status);
    // True when the coerced value changed; the state is not touched.
    bool setCoercedValue(const T& value, nQSTAT100::tStatus2& status);
    // Runs the retrieval strategy first when one is attached.
    const T& getCoercedValue(nQSTAT100::tStatus2& status);

    const T& getDefaultValue() const { return mDefault; }
    const T& getUserDesiredValue() const { return mUserDesired; }
    // The coerced value as it is stored, without the retrieval strategy.
    const T& peekCoercedValue() const { return mCoerced; }

    // The range is shared and not owned; the description is the flyweight it was built from.
    iRange<T>* getRange() const { return mRange; }
    void setRange(iRange<T>* range) { mRange = range; }
    const void* getRangeDescription() const { return mRangeDescription; }
    void setRangeDescription(const void* description) { mRangeDescription = description; }

    void importUserDesiredValue(nQOBJ100::iObjectReader& reader,
                                nQSTAT100::tStatus2& status) override;
    void exportUserDesiredValue(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) const override;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    enum tSlot { kDefaultSlot, kUserDesiredSlot, kCoercedSlot };
    struct tCopy;
    bool _assign(tSlot slot, const T& value, nQSTAT100::tStatus2& status);
    T& _value(tSlot slot);

    T mDefault{};
    T mUserDesired{};
    T mCoerced{};
    iRange<T>* mRange = nullptr;
    const void* mRangeDescription = nullptr;
    // A list whose storage could not be had keeps its previous elements and this flag, the
    // list's allocation-failed mark, until it is assigned again.
    bool mListFailed[3] = {};
};

// An attribute of one of the framework's enumerations: an int32_t attribute with a class-id
// word of its own.
template <class E>
class tAttributeEnum : public tAttribute<int32_t> {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    using tAttribute<int32_t>::tAttribute;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

extern template class tAttribute<int32_t>;
extern template class tAttribute<uint32_t>;
extern template class tAttribute<uint64_t>;
extern template class tAttribute<double>;
extern template class tAttribute<std::vector<double>>;
extern template class tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>>;
extern template class tAttribute<std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>>;
#define QEXP_EXTERN_ENUM_ATTRIBUTE(E) extern template class tAttributeEnum<nQATTR100::E>;
QEXP_FOR_EACH_ATTRIBUTE_ENUMERATION(QEXP_EXTERN_ENUM_ATTRIBUTE)
#undef QEXP_EXTERN_ENUM_ATTRIBUTE

}  // namespace nQEXP200
