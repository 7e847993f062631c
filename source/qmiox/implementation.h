// Setters that give an attribute its default (and range): the per-model initializers and the
// accessory range initializers call them.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/iAttributeProvider.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qexp/tContinuousRangeFlyweight.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qexp/tRangeFactory.h"
#include "qmior/status.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// Each finds the attribute through the provider and answers it, or null when the provider has
// none (nothing else happens then). Nothing happens, and null is answered, when the status
// already holds an error. An attribute of another value type than the setter's is left alone:
// -89000 and null.

// Default, user-desired and coerced value := value; state 0; change word 0. The value is
// 32-bit: an int32_t or enumeration attribute takes the same bits.
nQEXP200::iAttribute* setU32AttributeDefault(nQEXP200::iAttributeProvider& provider,
                                             nQATTR100::tAttributeID id, uint32_t value,
                                             nQSTAT100::tStatus2& status);
nQEXP200::iAttribute* setU64AttributeDefault(nQEXP200::iAttributeProvider& provider,
                                             nQATTR100::tAttributeID id, uint64_t value,
                                             nQSTAT100::tStatus2& status);
// The same, then the flyweight as range description and its shared range.
nQEXP200::iAttribute* setDoubleAttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, double value,
    const nQEXP200::tContinuousRangeFlyweight<double>& flyweight, nQSTAT100::tStatus2& status);
nQEXP200::iAttribute* setI32AttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, int32_t value,
    const nQEXP200::tDiscreteRangeFlyweight<int32_t>& flyweight, nQSTAT100::tStatus2& status);
nQEXP200::iAttribute* setU32AttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, uint32_t value,
    const nQEXP200::tDiscreteRangeFlyweight<uint32_t>& flyweight, nQSTAT100::tStatus2& status);

// The attribute of that id as an attribute of value type T. Null when the provider has none;
// null with -89000 when it has another value type (found is then null too).
template <class T>
nQEXP200::tAttribute<T>* findAttributeOfType(nQEXP200::iAttributeProvider& provider,
                                             nQATTR100::tAttributeID id,
                                             nQEXP200::iAttribute*& found,
                                             nQSTAT100::tStatus2& status) {
    found = provider.getAttributePtr(id, status);
    if (found == nullptr) return nullptr;
    auto* typed =
        nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(static_cast<nQOBJ100::tObject*>(found));
    if (typed == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        found = nullptr;
    }
    return typed;
}

// The default as above, then, while the status holds no error, the flyweight as range
// description and the factory's range for it, kept also when the factory fails (the status
// tells). Any flyweight of the factory whose values are of type T.
template <class T, class tFlyweight>
nQEXP200::iAttribute* setAttributeDefaultAndRange(nQEXP200::iAttributeProvider& provider,
                                                  nQATTR100::tAttributeID id, const T& value,
                                                  const tFlyweight& flyweight,
                                                  nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    nQEXP200::iAttribute* found = nullptr;
    nQEXP200::tAttribute<T>* attribute = findAttributeOfType<T>(provider, id, found, status);
    if (attribute == nullptr) return found;
    attribute->setDefault(value, status);
    if (status.isNotFatal()) {
        attribute->setRangeDescription(&flyweight);
        attribute->setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(flyweight, status));
    }
    return found;
}

// setStringListDefaultToEmpty on the attribute found.
nQEXP200::iAttribute* setStringListAttributeDefault(nQEXP200::iAttributeProvider& provider,
                                                    nQATTR100::tAttributeID id,
                                                    nQSTAT100::tStatus2& status);
// setTerminalDefault on the attribute found.
nQEXP200::iAttribute* setTerminalAttributeDefault(nQEXP200::iAttributeProvider& provider,
                                                  nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status);

// On an attribute already in hand; nothing happens when the status already holds an error.

// The zero-terminated text as the default.
void setStringDefault(
    nQEXP200::tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& attribute,
    const char16_t* text, nQSTAT100::tStatus2& status);
// A list of one empty string (not an empty list) as the default; the attribute is left as it
// was when the list cannot be built.
void setStringListDefaultToEmpty(
    nQEXP200::tAttribute<std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>>& attribute,
    nQSTAT100::tStatus2& status);
// "PFI0" as the default.
void setTerminalDefault(
    nQEXP200::tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& attribute,
    nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
