/*
 * Gives attributes their starting values in two layers. The functions that take a provider look
 * the attribute up by id, check its value type and then call setDefault, either directly or
 * through the setters further down that work on an attribute already in hand. The range variants
 * forward to the setAttributeDefaultAndRange template. Each function leaves at once on a fatal
 * status, so a row of calls can share one status and the first error stops the rest.
 */
#include "qmiox/implementation.h"

#include <new>

#include "qmior/status.h"

namespace nQVELX100 {
namespace {

using nQEXP200::iAttribute;
using nQEXP200::tAttribute;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Source names passed to setError together with a line number; setTerminalDefault reports under
// the second one.
constexpr const char* kSource = "implementation";
constexpr const char* kAttributeSource = "tAttribute";

}  // namespace

iAttribute* setU32AttributeDefault(nQEXP200::iAttributeProvider& provider,
                                   nQATTR100::tAttributeID id, uint32_t value,
                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    iAttribute* found = provider.getAttributePtr(id, status);
    if (found == nullptr) return nullptr;
    auto* object = static_cast<nQOBJ100::tObject*>(found);
    // findAttributeOfType would set -89000 at the first mismatch, so the lookup is done by hand
    // here to try int32_t before giving up.
    if (auto* u32 = nQOBJ100::checkedCast<tAttribute<uint32_t>>(object)) {
        u32->setDefault(value, status);
    } else if (auto* i32 = nQOBJ100::checkedCast<tAttribute<int32_t>>(object)) {
        // The cast keeps the bit pattern: 0xFFFFFFFF becomes -1.
        i32->setDefault(static_cast<int32_t>(value), status);
    } else {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return nullptr;
    }
    // The attribute is answered even when setDefault reported an error, so a caller has to look at
    // the status, not just test for null.
    return found;
}

iAttribute* setU64AttributeDefault(nQEXP200::iAttributeProvider& provider,
                                   nQATTR100::tAttributeID id, uint64_t value,
                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    iAttribute* found = nullptr;
    // On a type mismatch this also resets found, so returning found below gives null both for a
    // missing attribute and for one of the wrong type.
    tAttribute<uint64_t>* attribute = findAttributeOfType<uint64_t>(provider, id, found, status);
    if (attribute != nullptr) attribute->setDefault(value, status);
    return found;
}

iAttribute* setDoubleAttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, double value,
    const nQEXP200::tContinuousRangeFlyweight<double>& flyweight, nQSTAT100::tStatus2& status) {
    // T is deduced from value and has to match the attribute's value type exactly.
    return setAttributeDefaultAndRange(provider, id, value, flyweight, status);
}

iAttribute* setI32AttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, int32_t value,
    const nQEXP200::tDiscreteRangeFlyweight<int32_t>& flyweight, nQSTAT100::tStatus2& status) {
    return setAttributeDefaultAndRange(provider, id, value, flyweight, status);
}

iAttribute* setU32AttributeDefaultAndRange(
    nQEXP200::iAttributeProvider& provider, nQATTR100::tAttributeID id, uint32_t value,
    const nQEXP200::tDiscreteRangeFlyweight<uint32_t>& flyweight, nQSTAT100::tStatus2& status) {
    return setAttributeDefaultAndRange(provider, id, value, flyweight, status);
}

iAttribute* setStringListAttributeDefault(nQEXP200::iAttributeProvider& provider,
                                          nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    iAttribute* found = nullptr;
    auto* attribute = findAttributeOfType<std::vector<tText>>(provider, id, found, status);
    if (attribute != nullptr) setStringListDefaultToEmpty(*attribute, status);
    return found;
}

iAttribute* setTerminalAttributeDefault(nQEXP200::iAttributeProvider& provider,
                                        nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    iAttribute* found = nullptr;
    auto* attribute = findAttributeOfType<tText>(provider, id, found, status);
    if (attribute != nullptr) setTerminalDefault(*attribute, status);
    return found;
}

void setStringDefault(tAttribute<tText>& attribute, const char16_t* text,
                      nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    const tText value(text);
    // A failed allocation shows only as a mark on the string, so it is tested before the text can
    // become the default.
    if (value.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, 59);
        return;
    }
    attribute.setDefault(value, status);
}

void setStringListDefaultToEmpty(tAttribute<std::vector<tText>>& attribute,
                                 nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    std::vector<tText> list;
    try {
        list.emplace_back();
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, 35);
        return;
    }
    // The catch above covers the vector's own storage; the element's allocation is reported by its
    // mark, so both need a test.
    if (list.front().isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    attribute.setDefault(list, status);
}

void setTerminalDefault(tAttribute<tText>& attribute, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    const tText terminal(u"PFI0");
    if (terminal.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kAttributeSource, 454);
        return;
    }
    // The copies report under this setter's own line.
    nQSTAT100::tStatus2 copies;
    attribute.setDefault(terminal, copies);
    // Any fatal code from the copy is replaced by kErrAllocationFailed, and a code that is not
    // fatal stays in copies and does not reach the caller.
    if (copies.isFatal())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kAttributeSource, 454);
}

}  // namespace nQVELX100
