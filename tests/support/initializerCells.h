// What tests of initializer cells stand on: a provider that holds the attributes an expert
// holds (by id and attribute class, in the order the expert's cell lists them), and readers of
// what a cell left in an attribute.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qexp/iRange.h"
#include "qexp/tAttribute.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "support/tRecordingAttributeProvider.h"

namespace nQVELRU_TEST {

using tCellText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tCellTextList = std::vector<tCellText>;

// The cell of the board's row in the column; null when the board has no row or no cell there.
nQVELX100::tAttributeInitializerFunction cellOf(const nQVELRLP100::tDeviceModelRecord* model,
                                                nQVELX100::tModelInitializerColumn column);

// The boards whose record has the sub-record.
template <class tSubRecord>
std::vector<const nQVELRLP100::tDeviceModelRecord*> boardsWith(
    const tSubRecord* nQVELRLP100::tDeviceModelRecord::*subRecord) {
    std::vector<const nQVELRLP100::tDeviceModelRecord*> out;
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (model->*subRecord != nullptr) out.push_back(model);
    return out;
}

// Over every board: a cell in each of the columns exactly where the record has the sub-record.
template <class tSubRecord>
void expectCellsExactlyWith(const tSubRecord* nQVELRLP100::tDeviceModelRecord::*subRecord,
                            std::initializer_list<nQVELX100::tModelInitializerColumn> columns) {
    for (const auto* model : nQVELRLP100::kDeviceModelTable) {
        SCOPED_TRACE(model->modelName);
        for (auto column : columns)
            EXPECT_EQ(cellOf(model, column) != nullptr, model->*subRecord != nullptr) << column;
    }
}

// One attribute of an expert: its id and the class it is built as.
struct tHeldAttribute {
    nQATTR100::tAttributeID id;
    void (*add)(tRecordingAttributeProvider& provider, nQATTR100::tAttributeID id);
};

template <class tAttr>
void addHeldAttribute(tRecordingAttributeProvider& provider, nQATTR100::tAttributeID id) {
    provider.add<tAttr>(id);
}

// A plain attribute of value type T, and an attribute over one of the framework's enumerations.
template <class T>
inline constexpr auto kHeld = &addHeldAttribute<nQEXP200::tAttribute<T>>;
template <class E>
inline constexpr auto kHeldEnum = &addHeldAttribute<nQEXP200::tAttributeEnum<E>>;

inline void holdAll(tRecordingAttributeProvider& provider,
                    const std::vector<tHeldAttribute>& attributes) {
    for (const auto& attribute : attributes) attribute.add(provider, attribute.id);
}

inline std::vector<nQATTR100::tAttributeID> idsOf(const std::vector<tHeldAttribute>& attributes) {
    std::vector<nQATTR100::tAttributeID> ids;
    for (const auto& attribute : attributes) ids.push_back(attribute.id);
    return ids;
}

template <class... tLists>
std::vector<tHeldAttribute> joined(const tLists&... lists) {
    std::vector<tHeldAttribute> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

// The attribute held under the id as a T attribute; a test failure (thrown) when there is none.
template <class T>
nQEXP200::tAttribute<T>& heldAttribute(const tRecordingAttributeProvider& provider,
                                       nQATTR100::tAttributeID id) {
    auto* attribute = provider.find<nQEXP200::tAttribute<T>>(id);
    if (attribute == nullptr)
        throw std::runtime_error("no attribute " + std::to_string(id) + " of that type");
    return *attribute;
}

// State 0 and the value as default, user-desired and coerced value.
template <class T>
void expectDefault(const nQEXP200::tAttribute<T>& attribute, const T& value) {
    SCOPED_TRACE(::testing::Message() << "attribute " << attribute.getID());
    EXPECT_EQ(attribute.getState(), nQEXP200::iAttribute::kStateDefault);
    EXPECT_EQ(attribute.getDefaultValue(), value);
    EXPECT_EQ(attribute.getUserDesiredValue(), value);
    EXPECT_EQ(attribute.peekCoercedValue(), value);
}

inline void expectDefault(const nQEXP200::tAttribute<tCellText>& attribute, const char16_t* text) {
    expectDefault(attribute, tCellText(text));
}

// The listed values of the attribute's discrete range; empty, with a failure, when it has none.
template <class T>
std::vector<T> discreteValues(const nQEXP200::tAttribute<T>& attribute) {
    const auto* range = nQEXP200::testing::asDiscreteRange(attribute.getRange());
    if (range == nullptr || attribute.getRangeDescription() == nullptr) {
        ADD_FAILURE() << "attribute " << attribute.getID() << " has no discrete range";
        return {};
    }
    return range->getValues();
}

// Minimum and maximum of the attribute's continuous range; {0, 0}, with a failure, when it has
// none.
template <class T>
std::pair<T, T> continuousBounds(const nQEXP200::tAttribute<T>& attribute) {
    const auto* range = nQEXP200::testing::asContinuousRange(attribute.getRange());
    if (range == nullptr || attribute.getRangeDescription() == nullptr) {
        ADD_FAILURE() << "attribute " << attribute.getID() << " has no continuous range";
        return {};
    }
    return {range->getMinimum(), range->getMaximum()};
}

template <class T>
bool hasRange(const nQEXP200::tAttribute<T>& attribute) {
    return attribute.getRange() != nullptr || attribute.getRangeDescription() != nullptr;
}

// Every attribute the provider holds: state 0, and a default its range allows where it has one.
void expectAllDefaultAndInRange(const tRecordingAttributeProvider& provider,
                                const std::vector<tHeldAttribute>& attributes);

}  // namespace nQVELRU_TEST
