// Report items of the utility library's descriptions and the free report-item functions.
#include "qmior/tGenericStatusDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/reportItems.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELR100::nQGLORN_1_0;
using nQSTAT100::iVariantReportable;
using nQSTAT100::tIntrinsicTypeReportable;

class Descriptions : public nQVELRU_TEST::tStandInFixture {};

// Returns the kinds in the order the items were added, so one comparison checks the number of
// items, their kinds and their order.
std::vector<uint32_t> kinds(const nQSTAT100::tStatus2Description& description) {
    std::vector<uint32_t> out;
    for (const auto& item : description.getItems()) out.push_back(item.kind);
    return out;
}

// Yields null when the item holds another reportable type, so a null check doubles as a type
// check. An index past the end throws from at(). The pointer refers to the object held by the
// description, so it must not outlive that description.
template <class T>
const T* item(const nQSTAT100::tStatus2Description& description, std::size_t index) {
    return dynamic_cast<const T*>(description.getItems().at(index).value.get());
}

// Seven calls make ten items, because each property-and-value call adds two: kind 43 with the
// property ID, then kind 83 with the value. The GUID call takes no kind from the caller and is
// stored under kind 1.
TEST_F(Descriptions, GenericItemsCarryTheirTypes) {
    tGenericStatusDescription d;
    d.addU32Item(45, 7);
    d.addDoubleReportItem(200, 2.5);
    d.addGUIDItem(nQOBJ100::tGUID());
    d.addPropertyIDItem(122, 0x1234);
    d.addPropertyAndEnumValue(0x1111, 10150);
    d.addPropertyAndStringValue(0x2222, u"PFI0");
    d.addPropertyAndDoubleValue(0x3333, -1.0);
    EXPECT_EQ(kinds(d), (std::vector<uint32_t>{45, 200, 1, 122, 43, 83, 43, 83, 43, 83}));
    EXPECT_EQ(d.getOwnStatus().code, 0);

    // ASSERT rather than EXPECT, since the next check dereferences the same pointer.
    ASSERT_NE(item<tIntrinsicTypeReportable<uint32_t>>(d, 0), nullptr);
    EXPECT_EQ(item<tIntrinsicTypeReportable<uint32_t>>(d, 0)->getValues(),
              std::vector<uint32_t>{7});
    EXPECT_EQ(item<tIntrinsicTypeReportable<double>>(d, 1)->getValues(), std::vector<double>{2.5});
    EXPECT_NE(item<nQSTAT100::tGUIDReportable>(d, 2), nullptr);
    EXPECT_EQ(item<nQSTAT100::tPropertyIDReportable>(d, 3)->getID(), 0x1234u);
    // Items 4 and 5 come from one call. The enum value carries the property ID a second time, next
    // to its value 10150, so both items must show 0x1111.
    EXPECT_EQ(item<nQSTAT100::tPropertyIDReportable>(d, 4)->getID(), 0x1111u);
    const auto* enumValue = item<nQSTAT100::tEnumPropertyReportable>(d, 5);
    ASSERT_NE(enumValue, nullptr);
    EXPECT_EQ(enumValue->getID(), 0x1111u);
    EXPECT_EQ(enumValue->getValues(), std::vector<int32_t>{10150});
    EXPECT_EQ(item<tIntrinsicTypeReportable<std::u16string>>(d, 7)->getValues(),
              std::vector<std::u16string>{u"PFI0"});
    EXPECT_EQ(item<tIntrinsicTypeReportable<double>>(d, 9)->getValues(), std::vector<double>{-1.0});
}

// Every call adds kind 43 followed by kind 25, which puts the conflicting values at the odd
// indices 1 to 9 and their property IDs at the even ones.
TEST_F(Descriptions, ConflictingAttributesComeInPairs) {
    tConflictingAttributesStatusDescription d;
    d.addConflictingEnumAttribute(1, 2);
    d.addConflictingU32Attribute(3, 4);
    d.addConflictingDoubleAttribute(5, 6.0);
    // 1 << 40 does not fit in 32 bits, so a value cut down on its way into the item would show in
    // the comparison below.
    d.addConflictingU64Attribute(7, 1ull << 40);
    d.addConflictingStringAttribute(9, u"ai0");
    EXPECT_EQ(kinds(d), (std::vector<uint32_t>{43, 25, 43, 25, 43, 25, 43, 25, 43, 25}));
    EXPECT_NE(item<nQSTAT100::tEnumPropertyReportable>(d, 1), nullptr);
    EXPECT_NE(item<tIntrinsicTypeReportable<uint32_t>>(d, 3), nullptr);
    EXPECT_NE(item<tIntrinsicTypeReportable<double>>(d, 5), nullptr);
    EXPECT_EQ(item<tIntrinsicTypeReportable<uint64_t>>(d, 7)->getValues(),
              std::vector<uint64_t>{1ull << 40});
    EXPECT_NE(item<tIntrinsicTypeReportable<std::u16string>>(d, 9), nullptr);
}

// addU32Item has no status parameter, so its caller learns of a failure only through
// getOwnStatus(). The failed item leaves no trace in the list.
TEST_F(Descriptions, StorageFailureLandsInTheDescriptionsOwnStatus) {
    tGenericStatusDescription d;
    // Armed after the description is constructed, so that the count of 1 starts with the work done
    // by addU32Item.
    nQHOST::testing::failNthAllocation(1);  // the kept copy of the reportable
    d.addU32Item(45, 7);
    EXPECT_EQ(d.getOwnStatus().code, -50352);
    EXPECT_TRUE(d.getItems().empty());
}

// These functions take the description and the status as separate arguments. Single values keep
// the kind the caller passes (36, 81, 30), while the list variants take no kind and store 19.
TEST_F(Descriptions, FreeFunctions) {
    nQSTAT100::tStatus2Description d;
    nQSTAT100::tStatus2 status;
    nQVELX100::addEnumValueReportItem(36, 0x10, 3, d, status);
    nQVELX100::addEnumListReportItem(0x10, {1, 2, 3}, d, status);
    nQVELX100::addDoubleValueReportItem(81, 0.5, d, status);
    nQVELX100::addDoubleListReportItem({1.0, 2.0}, d, status);
    nQVELX100::addWStringReportItem(30, u"Dev1/ai0", d, status);
    nQVELX100::addWStringListReportItem({u"a", u"b"}, d, status);
    // The same function yields two reportable types under kind 83: 0 ends up as an enum value of
    // property 0x10, and -1 as a plain unsigned number.
    nQVELX100::addEnumOrNumberReportItem(0x10, 0, d, status);
    nQVELX100::addEnumOrNumberReportItem(0x10, -1, d, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(kinds(d), (std::vector<uint32_t>{36, 19, 81, 19, 30, 19, 83, 83}));
    EXPECT_EQ(item<nQSTAT100::tEnumPropertyReportable>(d, 1)->getValues(),
              (std::vector<int32_t>{1, 2, 3}));
    // The list flag is checked apart from the values, as the values alone would not tell a list of
    // one from a single value.
    EXPECT_TRUE(item<nQSTAT100::tEnumPropertyReportable>(d, 1)->isList());
    EXPECT_EQ(item<tIntrinsicTypeReportable<double>>(d, 3)->getValues(),
              (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(item<tIntrinsicTypeReportable<std::u16string>>(d, 5)->getValues(),
              (std::vector<std::u16string>{u"a", u"b"}));
    ASSERT_NE(item<nQSTAT100::tEnumPropertyReportable>(d, 6), nullptr);
    const auto* number = item<tIntrinsicTypeReportable<uint32_t>>(d, 7);
    ASSERT_NE(number, nullptr);
    // -1 converted to 32 unsigned bits is 2^32 - 1, or 4294967295.
    EXPECT_EQ(number->getValues(), std::vector<uint32_t>{4294967295u});
}

// The error goes to the caller's status here, and that status also acts as a gate: while it holds
// an error, later calls add nothing.
TEST_F(Descriptions, FreeFunctionsReportIntoTheGivenStatusAndStopAfterAnError) {
    nQSTAT100::tStatus2Description d;
    nQSTAT100::tStatus2 status;
    nQHOST::testing::failNthAllocation(1);
    nQVELX100::addDoubleValueReportItem(81, 0.5, d, status);
    EXPECT_EQ(status.code, -50352);
    // The status is deliberately not reset, so this call starts with -50352 already in it and must
    // leave the description empty.
    nQVELX100::addDoubleValueReportItem(81, 0.5, d, status);
    EXPECT_TRUE(d.getItems().empty());
}

}  // namespace
