#include "qmiox/tAttributeInitializerEntry.h"

#include <string_view>
#include <type_traits>

#include "qmior/status.h"
#include "qmiox/implementation.h"

namespace nQVELX100 {
namespace {

using nQEXP200::iAttributeProvider;
using nQEXP200::tContinuousRangeFlyweight;
using nQEXP200::tDiscreteRangeFlyweight;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// The steps of one entry; each overload serves one pair of value kind and range kind, through
// the shared setter where there is one.
struct tEntryStep {
    iAttributeProvider& provider;
    nQATTR100::tAttributeID id;
    nQSTAT100::tStatus2& status;

    void operator()(uint32_t value, std::monostate) const {
        setU32AttributeDefault(provider, id, value, status);
    }
    void operator()(uint32_t value, const tDiscreteRangeFlyweight<uint32_t>* range) const {
        setU32AttributeDefaultAndRange(provider, id, value, *range, status);
    }
    void operator()(int32_t value, const tDiscreteRangeFlyweight<int32_t>* range) const {
        setI32AttributeDefaultAndRange(provider, id, value, *range, status);
    }
    void operator()(uint64_t value, std::monostate) const {
        setU64AttributeDefault(provider, id, value, status);
    }
    void operator()(double value, const tContinuousRangeFlyweight<double>* range) const {
        setDoubleAttributeDefaultAndRange(provider, id, value, *range, status);
    }
    // Numeric pairs that no shared setter serves: the same steps in place.
    template <class T>
    void operator()(T value, const tDiscreteRangeFlyweight<T>* range) const {
        setAttributeDefaultAndRange(provider, id, value, *range, status);
    }
    template <class T>
    void operator()(T value, const tContinuousRangeFlyweight<T>* range) const {
        setAttributeDefaultAndRange(provider, id, value, *range, status);
    }

    void operator()(const char16_t* text, std::monostate) const {
        if (std::u16string_view(text) == u"PFI0") {
            setTerminalAttributeDefault(provider, id, status);
            return;
        }
        nQEXP200::iAttribute* found = nullptr;
        if (auto* attribute = findAttributeOfType<tText>(provider, id, found, status))
            setStringDefault(*attribute, text, status);
    }
    void operator()(const char16_t* text,
                    const tDiscreteRangeFlyweight<const char16_t*>* range) const {
        nQEXP200::iAttribute* found = nullptr;
        auto* attribute = findAttributeOfType<tText>(provider, id, found, status);
        if (attribute == nullptr) return;
        setStringDefault(*attribute, text, status);
        if (status.isFatal()) return;
        attribute->setRangeDescription(range);
        attribute->setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(*range, status));
    }
    void operator()(tEmptyStringList, std::monostate) const {
        setStringListAttributeDefault(provider, id, status);
    }
};

// The step of a valid pair. The pairs that isValidInitializerEntry refuses never reach a
// constant list; should one be built at run time it is refused as not supported.
struct tDispatch {
    tEntryStep step;
    template <class tValue, class tRange>
    void operator()(const tValue& value, const tRange& range) const {
        if constexpr (std::is_invocable_v<const tEntryStep&, const tValue&, const tRange&>)
            step(value, range);
        else
            nQVELR100::setCode(step.status, nQVELR100::kErrNotSupported);
    }
};

}  // namespace

void initializeAttributes(const tAttributeInitializerEntry* entries, std::size_t count,
                          iAttributeProvider& provider, nQSTAT100::tStatus2& status) {
    for (std::size_t i = 0; i < count; ++i) {
        // Once an error is set every later entry is skipped; a warning does not stop the cell.
        if (status.isFatal()) return;
        const tAttributeInitializerEntry& entry = entries[i];
        std::visit(tDispatch{tEntryStep{provider, entry.id, status}}, entry.value, entry.range);
    }
}

}  // namespace nQVELX100
