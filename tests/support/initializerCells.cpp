/*
 * Finds initializer cells by board and column, and checks the state that attributes are left in.
 * The check tries a fixed list of value types on each attribute until one fits, then expects the
 * default state and a default inside the range, if there is a range.
 */
#include "support/initializerCells.h"

namespace nQVELRU_TEST {
namespace {

// True when the attribute is a T attribute; then checks it.
template <class T>
bool checkAs(const tRecordingAttributeProvider& provider, nQATTR100::tAttributeID id) {
    const auto* attribute = provider.find<nQEXP200::tAttribute<T>>(id);
    if (attribute == nullptr) return false;
    EXPECT_EQ(attribute->getState(), nQEXP200::iAttribute::kStateDefault) << "attribute " << id;
    if (attribute->getRange() != nullptr) {
        EXPECT_TRUE(attribute->getRange()->contains(attribute->getDefaultValue()))
            << "attribute " << id << ": the default is outside its range";
    }
    // True means that the type fitted, even if an expectation above failed: EXPECT macros record
    // the failure and carry on.
    return true;
}

}  // namespace

nQVELX100::tAttributeInitializerFunction cellOf(const nQVELRLP100::tDeviceModelRecord* model,
                                                nQVELX100::tModelInitializerColumn column) {
    const nQVELX100::tAttributeInitializerFunction* row =
        nQVELX100::findModelAttributeInitializers(*model);
    return row != nullptr ? row[column] : nullptr;
}

void expectAllDefaultAndInRange(const tRecordingAttributeProvider& provider,
                                const std::vector<tHeldAttribute>& attributes) {
    for (const auto& held : attributes) {
        // The chain stops at the first type that fits, so an attribute is checked once.
        const bool checked =
            checkAs<int32_t>(provider, held.id) || checkAs<uint32_t>(provider, held.id) ||
            checkAs<uint64_t>(provider, held.id) || checkAs<double>(provider, held.id) ||
            checkAs<tCellText>(provider, held.id) || checkAs<tCellTextList>(provider, held.id);
        EXPECT_TRUE(checked) << "attribute " << held.id << " is not held";
    }
}

}  // namespace nQVELRU_TEST
