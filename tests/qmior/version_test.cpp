/*
 * Checks how a desired version range is compared with the installed range, 0x02004000 to
 * 0x1260C000, and which error each kind of mismatch puts in the status. Failures also write a
 * trace line, which the tests read back from the recorder in the qstat testing helpers. The counts
 * of lines and evaluated checks are absolute, so each test relies on starting with an empty
 * recorder.
 */
#include "qmior/version.h"

#include <gtest/gtest.h>

#include <string>

#include "qstat/testing.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELR100;

class tVersionTest : public nQVELRU_TEST::tStandInFixture {};

TEST_F(tVersionTest, exportsTheVersionWordsWithoutTouchingTheStatus) {
    int32_t status = -7;
    // Both getters return their word even though the status holds an error on entry.
    EXPECT_EQ(getCurrentVersion(status).getWord(), 0x1260C000u);
    EXPECT_EQ(getOldestCompatibleVersion(status).getWord(), 0x02004000u);
    EXPECT_EQ(status, -7);
}

TEST_F(tVersionTest, decisionTable) {
    struct tCase {
        uint32_t newest, oldest;
        int32_t statusIn, statusOut;
    };
    // The reversed range is tested first. After that a newest version below the installed oldest
    // gives -50253, and an oldest version above the installed newest gives -50252. The values sit
    // one step outside the limits: 0x02003FFF is just under 0x02004000, and 0x1260C001 is just
    // over 0x1260C000.
    const tCase cases[] = {
        {0x1260C000, 0x02004000, 0, 0},  // exactly the installed range
        {0x05000000, 0x04000000, 0, 0},
        {0x05000000, 0x06000000, 0, -50000},  // reversed, though inside
        {0x02003FFF, 0x02003FFF, 0, -50253},
        {0x02003FFF, 0x00000000, 0, -50253},
        {0x1260C001, 0x1260C001, 0, -50252},
        {0xFFFFFFFF, 0x1260C001, 0, -50252},
        {0x02003FFF, 0x1260C001, 0, -50000},      // too old and too new is a reversed range
        {0x1260C000, 0x02004000, 50100, 50100},   // a warning survives success
        {0x02003FFF, 0x02003FFF, 50100, -50253},  // and gives way to an error
        {0x02003FFF, 0x02003FFF, -1, -1},         // an incoming error: nothing at all
    };
    for (const tCase& c : cases) {
        int32_t status = c.statusIn;
        compareVersion(tQFWVersion(c.newest), tQFWVersion(c.oldest), status, "qvelhost");
        EXPECT_EQ(status, c.statusOut) << std::hex << c.newest << " " << c.oldest;
    }
    // Each of the seven failures was traced once.
    EXPECT_EQ(nQSTAT100::testing::traceLines().size(), 7u);
}

TEST_F(tVersionTest, aFailureIsTracedWithTheComponent) {
    int32_t status = 0;
    compareVersion(tQFWVersion(0x02003FFF), tQFWVersion(0x01000000), status, "nQRTL");
    ASSERT_EQ(nQSTAT100::testing::traceLines().size(), 1u);
    const auto& line = nQSTAT100::testing::traceLines()[0];
    EXPECT_EQ(line.checkText, "CHECK(hoxStatusIsNonfatal(status))");
    EXPECT_EQ(line.component, "qvelru");
    EXPECT_EQ(line.sourceFile, "objects\\codegen\\qvelr\\version");
    EXPECT_EQ(line.line, 119u);
    EXPECT_EQ(line.traceLevel, 105u);
    EXPECT_EQ(line.message,
              "version check failed with status = -50253. Component 'nQRTL' desires the range "
              "1.0.0.0 - 2.0.63.255 however the installed range is 2.0.64.0 - 18.96.192.0");
}

TEST_F(tVersionTest, aFailureWithoutComponentUsesTheOtherText) {
    int32_t status = 0;
    compareVersion(tQFWVersion(0x13000000), tQFWVersion(0x12610000), status, nullptr);
    ASSERT_EQ(nQSTAT100::testing::traceLines().size(), 1u);
    const auto& line = nQSTAT100::testing::traceLines()[0];
    // The text without a component is traced from a different place than the one with it, so the
    // recorded line differs too.
    EXPECT_EQ(line.line, 107u);
    EXPECT_EQ(line.message,
              "version check failed with status = -50252. The calling component desires the "
              "range 18.97.0.0 - 19.0.0.0 however the installed range is 2.0.64.0 - 18.96.192.0");
}

TEST_F(tVersionTest, anInactiveCheckPointWritesNothing) {
    nQSTAT100::testing::setChecksActive(false);
    int32_t status = 0;
    // Newest 1 is below oldest 2, so the range is reversed. The status gets its error even with
    // tracing off: the check is evaluated once and only the output is dropped.
    compareVersion(tQFWVersion(1), tQFWVersion(2), status, "x");
    EXPECT_EQ(status, -50000);
    EXPECT_EQ(nQSTAT100::testing::evaluatedChecks(), 1u);
    EXPECT_TRUE(nQSTAT100::testing::traceLines().empty());

    // An incoming error suppresses even the evaluation.
    nQSTAT100::testing::setChecksActive(true);
    int32_t failed = -50150;
    compareVersion(tQFWVersion(1), tQFWVersion(2), failed, "x");
    // Still 1 from the call above, as the counter was not reset in between.
    EXPECT_EQ(nQSTAT100::testing::evaluatedChecks(), 1u);
}

TEST_F(tVersionTest, versionTextIsHighByteFirstAndAlwaysTerminated) {
    // The longest text, four times 255 with three dots, takes 15 characters and the terminator.
    char text[16];
    tQFWVersion(0x1260C000).toString(text, sizeof text);
    EXPECT_STREQ(text, "18.96.192.0");
    tQFWVersion(0xFFFFFFFF).toString(text, sizeof text);
    EXPECT_STREQ(text, "255.255.255.255");
    char small[5];
    tQFWVersion(0x1260C000).toString(small, sizeof small);
    EXPECT_STREQ(small, "18.9");
    tQFWVersion(0x1260C000).toString(nullptr, 0);  // nothing to write into
}

}  // namespace
