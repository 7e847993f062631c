// One attribute of a generated initializer cell: its id, its default (whose type is the entry's
// value kind) and, for most entries, the description of its range. A cell is a constant list of
// entries that initializeAttributes walks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <variant>

#include "qexp/iAttributeProvider.h"
#include "qexp/tAttributeID.h"
#include "qexp/tContinuousRangeFlyweight.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// The default of a string-list entry: a list that holds one empty string.
struct tEmptyStringList {};

// u32, i32, u64, f64, string (a zero-terminated literal), string list.
using tAttributeInitializerValue =
    std::variant<uint32_t, int32_t, uint64_t, double, const char16_t*, tEmptyStringList>;

// No range, or the flyweight whose address the attribute keeps.
using tAttributeInitializerRange =
    std::variant<std::monostate, const nQEXP200::tDiscreteRangeFlyweight<int32_t>*,
                 const nQEXP200::tDiscreteRangeFlyweight<uint32_t>*,
                 const nQEXP200::tDiscreteRangeFlyweight<uint64_t>*,
                 const nQEXP200::tDiscreteRangeFlyweight<double>*,
                 const nQEXP200::tDiscreteRangeFlyweight<const char16_t*>*,
                 const nQEXP200::tContinuousRangeFlyweight<double>*,
                 const nQEXP200::tContinuousRangeFlyweight<uint32_t>*,
                 const nQEXP200::tContinuousRangeFlyweight<uint64_t>*>;

template <class T>
constexpr bool holdsDiscreteRange(const tAttributeInitializerRange& range) {
    return std::holds_alternative<const nQEXP200::tDiscreteRangeFlyweight<T>*>(range);
}
template <class T>
constexpr bool holdsContinuousRange(const tAttributeInitializerRange& range) {
    return std::holds_alternative<const nQEXP200::tContinuousRangeFlyweight<T>*>(range);
}

// True for the pairs of value kind and range kind that a cell may hold: a range of the value's
// own type, no range for u32, u64, string and string list, and always a discrete range for i32.
constexpr bool isValidInitializerEntry(const tAttributeInitializerValue& value,
                                       const tAttributeInitializerRange& range) {
    const bool none = std::holds_alternative<std::monostate>(range);
    if (std::holds_alternative<uint32_t>(value))
        return none || holdsDiscreteRange<uint32_t>(range) || holdsContinuousRange<uint32_t>(range);
    if (std::holds_alternative<int32_t>(value)) return holdsDiscreteRange<int32_t>(range);
    if (std::holds_alternative<uint64_t>(value))
        return none || holdsDiscreteRange<uint64_t>(range) || holdsContinuousRange<uint64_t>(range);
    if (std::holds_alternative<double>(value))
        return holdsDiscreteRange<double>(range) || holdsContinuousRange<double>(range);
    if (std::holds_alternative<const char16_t*>(value))
        return none || holdsDiscreteRange<const char16_t*>(range);
    return none;  // string list
}

struct tAttributeInitializerEntry {
    // An entry of a pair that no cell may hold does not compile in a constant list.
    constexpr tAttributeInitializerEntry(nQATTR100::tAttributeID entryID,
                                         tAttributeInitializerValue entryValue,
                                         tAttributeInitializerRange entryRange = {})
        : id(entryID), value(entryValue), range(entryRange) {
        if (!isValidInitializerEntry(value, range)) throw "value kind and range kind do not match";
    }

    nQATTR100::tAttributeID id;
    tAttributeInitializerValue value;
    tAttributeInitializerRange range;
};

// For each entry in order, while the status holds no error (a warning does not stop it): finds
// the attribute through the provider and skips the entry without a code when there is none;
// otherwise sets state 0 and the default into the three values and, with a range and still no
// error, keeps the description and the factory's range for it. An attribute whose value type
// differs from the entry's (an i32 or enumeration attribute takes a u32 entry without range)
// ends the cell with -89000.
void initializeAttributes(const tAttributeInitializerEntry* entries, std::size_t count,
                          nQEXP200::iAttributeProvider& provider, nQSTAT100::tStatus2& status);

template <std::size_t N>
void initializeAttributes(const tAttributeInitializerEntry (&entries)[N],
                          nQEXP200::iAttributeProvider& provider, nQSTAT100::tStatus2& status) {
    initializeAttributes(entries, N, provider, status);
}

}  // namespace nQVELX100
