/*
 * Checks which host names count as the local machine and how the answer depends on the status
 * passed in. The name is compared exactly, with no trimming or case folding, and an empty name is
 * local.
 */
#include "qmior/isLocalHost.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using tIsLocalHostTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tIsLocalHostTest, OnlyTheExactNamesAreLocal) {
    struct {
        const char* host;
        bool local;
    } cases[] = {
        {"", true},           {"localhost", true},   {"127.0.0.1", true},   {"LOCALHOST", false},
        {"Localhost", false}, {" localhost", false}, {"127.0.0.1 ", false}, {"localhost2", false},
        {"rack-7", false},
    };
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(isLocalHost(c.host, status), c.local) << '"' << c.host << '"';
        // A remote name is an ordinary false, not an error, so the status stays at 0.
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(tIsLocalHostTest, AnErrorAnswersFalseAndAWarningChangesNothing) {
    nQSTAT100::tStatus2 failed;
    failed._allocateImplementationObject(-12, "other", "file", 3, nullptr);
    // An empty host would otherwise be local, so this false is caused by the error already in the
    // status.
    EXPECT_FALSE(isLocalHost("", failed));
    EXPECT_EQ(failed.code, -12);
    EXPECT_STREQ(failed.getComponent(), "other");

    nQSTAT100::tStatus2 warned;
    warned._allocateImplementationObject(12, "other", "file", 3, nullptr);
    EXPECT_TRUE(isLocalHost("", warned));
    // Both answers are tried under the same warning, and the checks below show that its code,
    // component and line survive them.
    EXPECT_FALSE(isLocalHost("rack-7", warned));
    EXPECT_EQ(warned.code, 12);
    EXPECT_STREQ(warned.getComponent(), "other");
    EXPECT_EQ(warned.getLine(), 3u);
}

}  // namespace
}  // namespace nQVELR100
