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

// True for the pairs of value kind and range kind that a cell may hold: a range of the value's
// own type, no range for u32, u64, string and string list, and always a discrete range for i32.
constexpr bool isValidInitializerEntry(const tAttributeInitializerValue& value,
                                       const tAttributeInitializerRange& range) {
    constexpr std::size_t kNone = 0;
    switch (value.index()) {
        case 0:  // u32: none, discrete u32, continuous u32
            return range.index() == kNone || range.index() == 2 || range.index() == 7;
        case 1:  // i32: discrete i32
            return range.index() == 1;
        case 2:  // u64: none, discrete u64, continuous u64
            return range.index() == kNone || range.index() == 3 || range.index() == 8;
        case 3:  // f64: discrete f64, continuous f64
            return range.index() == 4 || range.index() == 6;
        case 4:  // string: none, discrete string
            return range.index() == kNone || range.index() == 5;
        default:  // string list: none
            return range.index() == kNone;
    }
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
