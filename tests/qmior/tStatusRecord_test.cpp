// The utility library's status record and its merge into a status.
#include "qmior/tStatusRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/tStandInFixture.h"

namespace {

using namespace nQVELR100::nQGLORN_1_0;
using nQSTAT100::tStatus2;

class StatusRecord : public nQVELRU_TEST::tStandInFixture {};

TEST_F(StatusRecord, FirstErrorWinsInsideTheRecord) {
    struct tCase {
        int32_t held;
        int32_t code;
        bool stores;
    };
    // A code is stored when it is nonzero and the record holds 0, or when it is an error and the
    // record holds a warning. So 50202 gives way to -1 but not to 7, and -1 gives way to nothing.
    const tCase cases[] = {{0, 0, false},     {0, -1, true},   {0, 50202, true},  {50202, -1, true},
                           {50202, 7, false}, {-1, -2, false}, {-1, 50202, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " <- " + std::to_string(c.code));
        tStatusRecord record = makeStatusRecord();
        record.code = c.held;
        // Marks the record, so that a refused call can be seen to leave the texts alone as well as
        // the code.
        std::strcpy(record.component, "old");
        EXPECT_EQ(setStatusRecord(record, c.code, "qvelru", "nString", 428), c.stores);
        EXPECT_EQ(record.code, c.stores ? c.code : c.held);
        EXPECT_EQ(std::string(record.component), c.stores ? "qvelru" : "old");
    }
}

TEST_F(StatusRecord, TextsAreCutToTheirFields) {
    const std::string exact(100, 'a');
    // 49 + 6 + 46 + 3 gives 104 characters, with the middle word placed exactly where the cut has
    // to fall.
    const std::string longer = std::string(49, 'b') + "MIDDLE" + std::string(46, 'c') + "END";
    ASSERT_EQ(longer.size(), 104u);
    tStatusRecord record = makeStatusRecord();
    setStatusRecord(record, -1, "componentTooLong", exact.c_str(), 9);
    // The component field keeps 9 characters and simply drops the rest, without dots. The source
    // file of exactly 100 characters fits uncut.
    EXPECT_EQ(std::string(record.component), "component");
    EXPECT_EQ(std::string(record.sourceFile), exact);
    EXPECT_EQ(record.line, 9u);
    EXPECT_EQ(record.reserved, 0u);

    tStatusRecord cut = makeStatusRecord();
    // Dirtied first, to show that storing an error also sets this field back to 0.
    cut.reserved = 77;
    setStatusRecord(cut, -1, "qvelru", longer.c_str(), 1);
    // A source file that is too long keeps its first 49 and last 49 characters around two dots,
    // 100 in total. Here the tail starts at index 55, so the middle word disappears and the end of
    // the path survives.
    EXPECT_EQ(std::string(cut.sourceFile), std::string(49, 'b') + ".." + longer.substr(104 - 49));
    EXPECT_EQ(std::strlen(cut.sourceFile), 100u);
    EXPECT_EQ(cut.reserved, 0u);

    // The shortest text that needs a cut: of 101 characters three make way for the two dots, and
    // the result is again 100 long.
    const std::string oneOver(101, 'z');
    tStatusRecord over = makeStatusRecord();
    setStatusRecord(over, -1, "qvelru", oneOver.c_str(), 1);
    EXPECT_EQ(std::string(over.sourceFile), std::string(49, 'z') + ".." + std::string(49, 'z'));
}

TEST_F(StatusRecord, SmallCapacityKeepsOnlyTheCode) {
    tStatusRecord record = makeStatusRecord();
    // The capacity tells how much of the record may be used. Below the full size the code is still
    // stored and the call still answers true, but the texts and the line stay as they were.
    record.capacity = 100;
    EXPECT_TRUE(setStatusRecord(record, -200811, "qvelru", "nString", 428));
    EXPECT_EQ(record.code, -200811);
    EXPECT_EQ(record.component[0], '\0');
    EXPECT_EQ(record.line, 0u);

    tStatus2 status;
    // Would turn up in the status if the merge looked at the text instead of the capacity.
    std::strcpy(record.component, "junk");  // not read below full capacity
    mergeStatusRecord(status, record);
    EXPECT_EQ(status.code, -200811);
    EXPECT_EQ(std::string(status.getComponent()), "");
    EXPECT_EQ(std::string(status.getSourceFile()), "");
    EXPECT_EQ(status.getLine(), 0u);
}

TEST_F(StatusRecord, ScopeSeedsFromTheStatusAndMergesBack) {
    // Success seeds an empty record.
    tStatus2 good;
    {
        // The merge happens when the scope is destroyed, so each step of this test puts the scope
        // in its own block and looks at the status after it.
        tStatusRecordScope scope(good);
        EXPECT_EQ(scope.record().code, 0);
        EXPECT_EQ(scope.record().component[0], '\0');
        setStatusRecord(scope.record(), -200810, "qvelru", "nString", 494);
    }
    EXPECT_EQ(good.code, -200810);
    EXPECT_EQ(std::string(good.getSourceFile()), "nString");
    EXPECT_EQ(good.getLine(), 494u);

    // A warning is copied with its details and survives another warning.
    tStatus2 warned;
    warned._allocateImplementationObject(50202, "qvelru", "tDeadline", 12, nullptr);
    {
        tStatusRecordScope scope(warned);
        EXPECT_EQ(scope.record().code, 50202);
        EXPECT_EQ(std::string(scope.record().sourceFile), "tDeadline");
        EXPECT_EQ(scope.record().line, 12u);
        // The seeded warning already occupies the record, so the second warning is refused and the
        // merge has nothing new to bring back.
        EXPECT_FALSE(setStatusRecord(scope.record(), 5, "qvelru", "x", 1));
    }
    EXPECT_EQ(warned.code, 50202);
    EXPECT_EQ(std::string(warned.getSourceFile()), "tDeadline");

    // ... but not an error.
    {
        // The status still holds the warning from the previous step. The error outranks it in the
        // record and again in the merge.
        tStatusRecordScope scope(warned);
        setStatusRecord(scope.record(), -1, "qvelru", "nRegistryUtils", 166);
    }
    EXPECT_EQ(warned.code, -1);
    EXPECT_EQ(std::string(warned.getSourceFile()), "nRegistryUtils");

    // An error in the status stays unchanged.
    tStatus2 failed;
    failed._allocateImplementationObject(-9, "qvelru", "first", 3, nullptr);
    {
        tStatusRecordScope scope(failed);
        setStatusRecord(scope.record(), -1, "qvelru", "second", 4);
    }
    EXPECT_EQ(failed.code, -9);
    // The source file is compared along with the code, since a merge that kept -9 but copied the
    // texts would pair the error with the wrong place.
    EXPECT_EQ(std::string(failed.getSourceFile()), "first");
}

}  // namespace
