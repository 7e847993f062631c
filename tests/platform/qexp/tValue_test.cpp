/*
 * Checks values that carry a type only once assigned, and their assignment from one another
 * through a status. A fixed-type value accepts a source that holds its own type; a mismatch, an
 * error already in the status or a failed allocation leaves it as it was. The recording value
 * accepts differing types, counts its assignments and can be scripted to fail, and it serves as a
 * source in its turn.
 */
#include "qexp/tValue.h"

#include <gtest/gtest.h>

#include <vector>

#include "qexp/testing.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"

namespace {

using nQVAL100::tValueType;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

TEST(tValue, HoldsItsTypeOnlyOnceAssigned) {
    nQVAL100::tF64Value value;
    EXPECT_FALSE(value.isAssigned());
    EXPECT_EQ(value.getAssignedType(), tValueType::kNone);
    // Null even for the value's own type, because nothing is assigned yet; further down, null
    // because the type asked for is another.
    EXPECT_EQ(value.getValuePtr(tValueType::kF64), nullptr);
    value.setValue(2.5);
    EXPECT_EQ(value.getAssignedType(), tValueType::kF64);
    EXPECT_EQ(value.getValue(), 2.5);
    EXPECT_EQ(value.getValuePtr(tValueType::kU32), nullptr);
}

TEST(tValue, AssignTakesASourceOfItsTypeAndRefusesAnother) {
    nQVAL100::tI32ListValue target;
    nQSTAT100::tStatus2 status;
    target.assign(nQVAL100::tI32ListValue(std::vector<int32_t>{10178, 10123}), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(target.getValue(), (std::vector<int32_t>{10178, 10123}));

    target.assign(nQVAL100::tU32Value(7u), status);
    EXPECT_EQ(status.code, nQOBJ100::testing::kValueTypeMismatch);
    EXPECT_EQ(target.getValue(), (std::vector<int32_t>{10178, 10123}));

    // A new status is needed: the old one holds the mismatch, and assign does nothing once an
    // error is there.
    nQSTAT100::tStatus2 clean;
    target.assign(nQVAL100::tI32ListValue(), clean);  // an unassigned source holds nothing
    EXPECT_EQ(clean.code, nQOBJ100::testing::kValueTypeMismatch);
}

TEST(tValue, NothingWithAnErrorInTheStatus) {
    nQVAL100::tU32Value target;
    nQSTAT100::tStatus2 status;
    status.code = -1;
    target.assign(nQVAL100::tU32Value(3u), status);
    EXPECT_FALSE(target.isAssigned());
    EXPECT_EQ(status.code, -1);
}

TEST(tValue, ACopyWithoutStorageReportsAndChangesNothing) {
    nQVAL100::tF64ListValue source(std::vector<double>{1.0, 2.0, 3.0});
    // The same failure is run against a fixed-type value and the recording one, both through the
    // common interface.
    for (auto* target : {static_cast<nQVAL100::iValue*>(new nQVAL100::tF64ListValue),
                         static_cast<nQVAL100::iValue*>(new nQVAL100::testing::tRecordingValue)}) {
        nQSTAT100::tStatus2 status;
        {
            // The source's list was built before this point, so the first allocation to fail is
            // one made inside assign.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
            target->assign(source, status);
        }
        EXPECT_EQ(status.code, -50352);
        EXPECT_EQ(target->getAssignedType(), tValueType::kNone);
        delete target;
    }
}

TEST(tRecordingValue, TakesAnyTypeAndCanBeMadeToFail) {
    nQVAL100::testing::tRecordingValue value;
    nQSTAT100::tStatus2 status;
    value.assign(nQVAL100::tU32Value(9020u), status);
    EXPECT_EQ(value.getAssignedType(), tValueType::kU32);
    EXPECT_EQ(value.get<uint32_t>(), 9020u);
    value.assign(nQVAL100::tNameListValue(std::vector<tName>{u"ai0"}), status);
    EXPECT_EQ(value.getAssignedType(), tValueType::kNameList);
    ASSERT_EQ(value.get<std::vector<tName>>().size(), 1u);
    // Holds although "ai0" was stored, since names compare without regard to case.
    EXPECT_EQ(value.get<std::vector<tName>>()[0], u"AI0");
    EXPECT_EQ(value.assignCount(), 2u);

    // A fixed-type value reads from it like from any other source.
    nQVAL100::tNameListValue names;
    names.assign(value, status);
    EXPECT_EQ(names.getValue().size(), 1u);

    // The refused F64 leaves the name list from the previous assignment in place.
    value.scriptError(-200197);
    value.assign(nQVAL100::tF64Value(1.0), status);
    EXPECT_EQ(status.code, -200197);
    EXPECT_EQ(value.getAssignedType(), tValueType::kNameList);
}

}  // namespace
