// The first error wins; an error replaces a warning; a warning is recorded only over success.
#include "qmior/status.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tStandInFixture.h"

namespace {

using nQSTAT100::tStatus2;

class Status : public nQVELRU_TEST::tStandInFixture {};

// Builds a status as if an earlier call had set it. A nonzero code comes with details, and their
// file name lets a test see whose details survived; 0 leaves a plain success without any.
tStatus2 withCode(int32_t code, const char* file = "earlier", uint32_t line = 1) {
    tStatus2 status;
    if (code != 0) status._allocateImplementationObject(code, "qvelru", file, line, nullptr);
    return status;
}

TEST_F(Status, SettingAnErrorOrAWarning) {
    struct tCase {
        int32_t before;
        int32_t code;
        int32_t after;
        bool storedDetails;
    };
    // Each row is the code held, the code offered, the code left and whether the offered details
    // were taken. A warning over a warning is refused, so 7 over 9 leaves 9, while -5 over 7
    // replaces both code and details.
    const tCase cases[] = {
        {0, -5, -5, true}, {7, -5, -5, true}, {-1, -5, -1, false},
        {0, 7, 7, true},   {9, 7, 9, false},  {-1, 7, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " <- " + std::to_string(c.code));
        tStatus2 status = withCode(c.before);
        // The sign picks the setter: errors are negative, warnings positive.
        if (c.code < 0)
            nQVELR100::setError(status, c.code, "qmiox/here", 42);
        else
            nQVELR100::setWarning(status, c.code, "qmiox/here", 42);
        EXPECT_EQ(status.code, c.after);
        EXPECT_EQ(std::string(status.getSourceFile()), c.storedDetails ? "qmiox/here" : "earlier");
        if (c.storedDetails) {
            EXPECT_EQ(std::string(status.getComponent()), "qvelru");
            EXPECT_EQ(status.getLine(), 42u);
        }
    }
}

TEST_F(Status, MergingTakesTheOtherOnlyOverSuccessOrAWarningByAnError) {
    struct tCase {
        int32_t caller;
        int32_t other;
        int32_t merged;
    };
    // Rows are the caller's code, the other's code and the result. 3 with 5 stays 3, 3 with -5
    // becomes -5, and -3 with -5 stays -3.
    const tCase cases[] = {{0, 0, 0},   {0, 5, 5}, {0, -5, -5},  {3, 5, 3},
                           {3, -5, -5}, {3, 0, 3}, {-3, -5, -3}, {-3, 5, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.caller) + " + " + std::to_string(c.other));
        tStatus2 caller = withCode(c.caller, "caller");
        nQVELR100::mergeStatus(caller, withCode(c.other, "other"));
        EXPECT_EQ(caller.code, c.merged);
        if (c.merged != 0) {
            // The details must move together with the code; one side's code with the other side's
            // file would mislead.
            EXPECT_EQ(std::string(caller.getSourceFile()),
                      c.merged == c.caller ? "caller" : "other");
        }
        // mergedCode works on bare numbers and must agree with mergeStatus in each row.
        EXPECT_EQ(nQVELR100::mergedCode(c.caller, c.other), c.merged);
    }
}

TEST_F(Status, PlainCodesFollowTheSameRules) {
    int32_t status = 0;
    // The answer tells whether the code was stored. 50203 is refused over the warning 50202, -1
    // replaces it, and -2 is then refused over -1.
    EXPECT_TRUE(nQVELR100::setCode(status, 50202));
    EXPECT_FALSE(nQVELR100::setCode(status, 50203));
    EXPECT_EQ(status, 50202);
    EXPECT_TRUE(nQVELR100::setCode(status, -1));
    EXPECT_FALSE(nQVELR100::setCode(status, -2));
    EXPECT_EQ(status, -1);
}

TEST_F(Status, ClearReleasesTheDetails) {
    tStatus2 status = withCode(-5);
    EXPECT_EQ(&status.clear(), &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(status.hasImplementationObject());
    EXPECT_EQ(std::string(status.getComponent()), "");
    EXPECT_EQ(status.getLine(), 0u);

    // A code set by hand has no details behind it, and clear must cope with having nothing to
    // release.
    tStatus2 bare;
    bare.code = 12;
    bare.clear();
    EXPECT_EQ(bare.code, 0);
}

TEST_F(Status, AStatusKeepsItsOwnCopyOfTheDescription) {
    tStatus2 status;
    {
        // The description dies at the end of this block, before the status is read, so a kept
        // pointer to it would dangle.
        nQSTAT100::tStatus2Description description;
        description.addNewline();
        nQVELR100::setError(status, -1, "f", 1, &description);
    }
    ASSERT_NE(status.getDescription(), nullptr);
    EXPECT_EQ(status.getDescription()->getItems().size(), 1u);
    tStatus2 copy = status;
    // Copying a status copies its description too, so each status can release its own.
    EXPECT_NE(copy.getDescription(), status.getDescription());
    EXPECT_EQ(copy.getDescription()->getItems().size(), 1u);
}

}  // namespace
