// Typed list reportables and the range-error descriptions built from them.
#include "qstat/tIntrinsicTypeReportable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "qhost/testing.h"
#include "qmior/invalidStringValueReportItems.h"
#include "qmior/newReportableInstance.h"
#include "qmior/tRangeErrorDescription.h"
#include "qobj/testing.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2.h"
#include "qstat/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQSTAT100::tIntrinsicTypeReportable;
using nQSTAT100::tStatus2;

class Reportables : public nQVELRU_TEST::tStandInFixture {};

// Cuts each UTF-16 unit to a char, which keeps the text intact only for ASCII such as the strings
// rendered in these tests.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Renders through the fake translator and returns the text for comparison with a literal.
// withEmpty decides whether the translator supplies a text for empty lists; the status is checked
// here so that callers need not do it.
template <class T>
std::string rendered(const tIntrinsicTypeReportable<T>& reportable, bool withEmpty = true) {
    nQSTAT100::testing::tFakeTranslator translator(withEmpty);
    std::u16string out;
    tStatus2 status;
    reportable.render(translator, out, status);
    EXPECT_EQ(status.code, 0);
    return narrow(out);
}

// Two reportables are equal when they have the same element type, the same length and equal
// elements. A mismatch is an ordinary false result, not an error, so one status can serve all the
// comparisons and must still be 0 at the end.
TEST_F(Reportables, Equality) {
    tStatus2 status;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so two reportables built from the same NaN differ. A bytewise
    // comparison of the lists would give the opposite answer.
    EXPECT_FALSE(tIntrinsicTypeReportable<double>(nan, status)
                     .isEqual(tIntrinsicTypeReportable<double>(nan, status), status));
    EXPECT_TRUE(
        tIntrinsicTypeReportable<double>(std::vector<double>{}, status)
            .isEqual(tIntrinsicTypeReportable<double>(std::vector<double>{}, status), status));
    EXPECT_TRUE(
        tIntrinsicTypeReportable<double>(std::vector<double>{1, 2}, status)
            .isEqual(tIntrinsicTypeReportable<double>(std::vector<double>{1, 2}, status), status));
    // The single value 1.0 matches the first element of the list, so only the difference in length
    // makes these unequal.
    EXPECT_FALSE(tIntrinsicTypeReportable<double>(std::vector<double>{1, 2}, status)
                     .isEqual(tIntrinsicTypeReportable<double>(1.0, status), status));
    // Strings are compared case-sensitively.
    EXPECT_FALSE(tIntrinsicTypeReportable<std::u16string>(u"PFI0", status)
                     .isEqual(tIntrinsicTypeReportable<std::u16string>(u"pfi0", status), status));
    // Different instances never match and leave the status alone.
    EXPECT_FALSE(tIntrinsicTypeReportable<uint32_t>(5u, status)
                     .isEqual(tIntrinsicTypeReportable<uint64_t>(uint64_t{5}, status), status));
    EXPECT_FALSE(tIntrinsicTypeReportable<uint32_t>(5u, status)
                     .isEqual(nQSTAT100::tPropertyIDReportable(5), status));
    EXPECT_EQ(status.code, 0);
}

// The prefix u, U, d or s shows which translator path formatted an element. Separators stand
// between elements only, so three values have two of them.
TEST_F(Reportables, Rendering) {
    tStatus2 status;
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<uint32_t>(std::vector<uint32_t>{}, status)),
              "<open><own><empty>");
    // Without a text for empty lists the output simply stops after the opening, and the status
    // still stays 0.
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<uint32_t>(std::vector<uint32_t>{}, status), false),
              "<open><own>");
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<uint32_t>(std::vector<uint32_t>{1, 2, 3}, status)),
              "<open><own>u:1<sep>u:2<sep>u:3");
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<uint64_t>(uint64_t{1} << 40, status)),
              "<open><own>U:1099511627776");
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<double>(0.5, status)), "<open><own>d:0.5");
    EXPECT_EQ(rendered(tIntrinsicTypeReportable<std::u16string>(u"ai0", status)),
              "<open><own>s:ai0");
}

// A clone is made through the reportable's class object and has to be returned to that class. The
// test checks its dynamic type, its values and its class against the original.
TEST_F(Reportables, CloneIsAnIndependentCopyOfTheSameClass) {
    tStatus2 status;
    tIntrinsicTypeReportable<std::u16string> original(std::vector<std::u16string>{u"a", u"b"},
                                                      status);
    int32_t plain = 0;
    std::unique_ptr<nQOBJ100::iCloneable> copy(original.clone(plain));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(plain, 0);
    auto* reportable = dynamic_cast<tIntrinsicTypeReportable<std::u16string>*>(copy.get());
    ASSERT_NE(reportable, nullptr);
    EXPECT_TRUE(reportable->isEqual(original, status));
    int32_t classStatus = 0;
    EXPECT_TRUE(reportable->getClass(classStatus)->isSameClass(*original.getClass(classStatus)));
    // Made through the class: hand it back the same way.
    reportable->getClass(classStatus)->deleteInstance(reportable, classStatus);
    // deleteInstance has already destroyed the object, so the unique_ptr must let go of it without
    // deleting. Otherwise its destructor would free the same object twice.
    copy.release();
}

// Covers three ways for clone to return null: an error already in the status, no storage for the
// new instance, and no storage for the list inside it.
TEST_F(Reportables, CloneFailures) {
    tStatus2 status;
    tIntrinsicTypeReportable<double> original(std::vector<double>{1, 2, 3}, status);

    // An error that comes in stops the clone and keeps its own code, here -1.
    int32_t failed = -1;
    EXPECT_EQ(original.clone(failed), nullptr);
    EXPECT_EQ(failed, -1);

    nQHOST::testing::failNthAllocation(1);  // the new instance
    int32_t plain = 0;
    EXPECT_EQ(original.clone(plain), nullptr);
    EXPECT_EQ(plain, -50352);

    // Once the class's journal entry exists, the next storage a clone needs is the list's.
    plain = 0;
    // This clone has to succeed. It is made only to get the one-time allocation out of the way,
    // and goes straight back to its class.
    auto* warm = dynamic_cast<tIntrinsicTypeReportable<double>*>(original.clone(plain));
    ASSERT_NE(warm, nullptr);
    warm->getClass(plain)->deleteInstance(warm, plain);
    // Declared after the warm-up so that its count begins with the next clone. This one counts
    // global allocations, unlike failNthAllocation above.
    nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
    // Cleared again because clone refuses to start on a status that already holds an error, and
    // the failing allocation would then not be reached.
    plain = 0;
    EXPECT_EQ(original.clone(plain), nullptr);
    EXPECT_EQ(plain, -50352);
}

// A constructor cannot return an error, so the failure is recorded twice: in the status passed in,
// with its source position, and in the object, which can still be asked through
// isAllocationFailed().
TEST_F(Reportables, ConstructionFailureIsReported) {
    tStatus2 status;
    nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
    tIntrinsicTypeReportable<uint32_t> reportable(5u, status);
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(std::string(status.getSourceFile()), "tIntrinsicTypeReportable");
    // This is the line number the reportable's source records with the error. It has to be updated
    // here when code moves in that source.
    EXPECT_EQ(status.getLine(), 71u);
    EXPECT_TRUE(reportable.isAllocationFailed());
}

// Both names are too long for the usual small-string buffers, so each needs storage of its own.
// Allocation 1 is then the list, 2 the first name and 3 the second, and the recorded line (85 or
// 319) tells a list failure from an element failure.
TEST_F(Reportables, WideStringListFailuresTellTheListFromAnElement) {
    const std::vector<std::u16string> names{u"Dev1/ai0 with a long name", u"Dev1/ai1 too long"};
    for (auto [nth, line] : {std::pair{1u, 85u}, {3u, 319u}}) {  // the list, the second name
        tStatus2 status;
        nQVELRU_TEST::tFailNthGlobalAllocation failure(nth);
        tIntrinsicTypeReportable<std::u16string> reportable(names, status);
        EXPECT_EQ(status.code, -50352);
        EXPECT_EQ(status.getLine(), line);
        EXPECT_TRUE(reportable.isAllocationFailed());
    }
}

// The class object makes uint32_t reportables while the caller asks for double. The result is null
// with -89000, and the live count of 0 shows that the unsuitable instance was not leaked.
TEST_F(Reportables, NewInstanceOfAnotherClassIsRefusedAndDeleted) {
    int32_t status = 0;
    nQOBJ100::tClass* uints = tIntrinsicTypeReportable<uint32_t>::classImplementation().getClass();
    EXPECT_EQ(nQVELX100::newReportableInstance<double>(*uints, status), nullptr);
    EXPECT_EQ(status, -89000);
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
}

// Casts to a reference, so a wrong element type throws std::bad_cast and fails the test instead of
// giving null. The returned reference is valid only while the description keeps the item.
template <class T>
const std::vector<T>& valuesOf(const nQSTAT100::tStatus2Description& d, std::size_t i) {
    return dynamic_cast<const tIntrinsicTypeReportable<T>&>(*d.getItems().at(i).value).getValues();
}

std::vector<uint32_t> kinds(const nQSTAT100::tStatus2Description& d) {
    std::vector<uint32_t> out;
    for (const auto& item : d.getItems()) out.push_back(item.kind);
    return out;
}

// A description starts with the property ID (43) and the refused value (36). A continuous range
// adds the maximum (115) and the minimum (116), whereas a discrete one adds a single list of the
// valid values (19).
TEST_F(Reportables, RangeErrorDescriptionsCarryTheirItemsInOrder) {
    using namespace nQVELR100::nQGLORN_1_0;
    tStatus2 status;
    // The limits are passed as minimum 0, then maximum 10, but stored the other way round: item 2
    // holds 10 and item 3 holds 0.
    tContinuousRangeErrorDescription<uint64_t> outside(12, 0x1234, 0, 10, status);
    EXPECT_EQ(kinds(outside), (std::vector<uint32_t>{43, 36, 115, 116}));
    EXPECT_EQ(valuesOf<uint64_t>(outside, 1), std::vector<uint64_t>{12});
    EXPECT_EQ(valuesOf<uint64_t>(outside, 2), std::vector<uint64_t>{10});
    EXPECT_EQ(valuesOf<uint64_t>(outside, 3), std::vector<uint64_t>{0});

    tContinuousRangeErrorDescription<double> rate(2e6, 0x1344, 0.1, 1e6, status);
    EXPECT_EQ(valuesOf<double>(rate, 2), std::vector<double>{1e6});
    EXPECT_EQ(valuesOf<double>(rate, 3), std::vector<double>{0.1});

    // For int32_t, the refused value and the valid list are stored as enum property reportables,
    // which also carry the property ID 0x10.
    tDiscreteRangeErrorDescription<int32_t> notListed(3, 0x10, {1, 2}, status);
    EXPECT_EQ(kinds(notListed), (std::vector<uint32_t>{43, 36, 19}));
    const auto& requested =
        dynamic_cast<const nQSTAT100::tEnumPropertyReportable&>(*notListed.getItems()[1].value);
    EXPECT_EQ(requested.getID(), 0x10u);
    EXPECT_EQ(requested.getValues(), std::vector<int32_t>{3});
    const auto& valid =
        dynamic_cast<const nQSTAT100::tEnumPropertyReportable&>(*notListed.getItems()[2].value);
    EXPECT_EQ(valid.getValues(), (std::vector<int32_t>{1, 2}));

    // For double the same three kinds appear, but the values sit in plain typed reportables
    // without a property ID.
    tDiscreteRangeErrorDescription<double> notADouble(0.3, 0x11, {0.1, 0.2}, status);
    EXPECT_EQ(kinds(notADouble), (std::vector<uint32_t>{43, 36, 19}));
    EXPECT_EQ(valuesOf<double>(notADouble, 2), (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(status.code, 0);
}

// The range is given in the case-insensitive string type, yet the items hold std::u16string. The
// casts in valuesOf would throw for any other element type. The spelling is kept, so pfi9 stays in
// lower case.
TEST_F(Reportables, RefusedStringsAreReportedAsPlainWideStrings) {
    using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    tStatus2 status;
    nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<tText> notATerminal(
        u"pfi9", 0x18CA, {u"PFI0", u"RTSI0"}, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(kinds(notATerminal), (std::vector<uint32_t>{43, 36, 19}));
    EXPECT_EQ(
        dynamic_cast<const nQSTAT100::tPropertyIDReportable&>(*notATerminal.getItems()[0].value)
            .getID(),
        0x18CAu);
    EXPECT_EQ(valuesOf<std::u16string>(notATerminal, 1), std::vector<std::u16string>{u"pfi9"});
    EXPECT_EQ(valuesOf<std::u16string>(notATerminal, 2),
              (std::vector<std::u16string>{u"PFI0", u"RTSI0"}));

    // Nothing over an error.
    nQSTAT100::tStatus2Description untouched;
    tStatus2 failed;
    // An error set beforehand must survive the call unchanged and keep the description empty.
    failed.code = -1;
    nQVELX100::addInvalidStringValueReportItems(u"x", 1, {u"y"}, untouched, failed);
    EXPECT_TRUE(untouched.getItems().empty());
    EXPECT_EQ(failed.code, -1);
}

}  // namespace
