/*
 * Checks how a string value is read from the simulated registry into a UTF-16 string. The tests
 * store raw bytes or inject a failure, call readString with a result preset to "old", and compare
 * the result with the status record. The preset text shows whether a call replaced, emptied or
 * left alone the caller's string.
 */
#include "qmior/nRegistryUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qhost/testing.h"
#include "support/tStandInFixture.h"
#include "win/registry.h"
#include "win/testing.h"

namespace {

using namespace nQVELR100::nQGLORN_1_0;
using nWIN::testing::tRegistryView;

constexpr const char16_t* kKey = u"SOFTWARE\\Test";

class RegistryString : public nQVELRU_TEST::tStandInFixture {};

TEST_F(RegistryString, DropsTrailingTerminators) {
    struct tCase {
        std::vector<uint8_t> bytes;
        std::u16string expected;
    };
    // The bytes are UTF-16 with the low byte first. With an odd count the missing high byte counts
    // as zero, so 'a', 0, 'b' reads as "ab".
    const std::vector<tCase> cases = {
        {{'a', 0, 'b', 0, 'c', 0, 0, 0}, u"abc"},
        {{'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0, 0, 0}, u"abc"},  // several terminators
        {{0, 0, 0, 0}, u""},                                   // terminators only
        {{'a', 0, 'b', 0, 'c', 0}, u"abc"},                    // no terminator at all
        {{'a', 0, 'b'}, u"ab"},                                // an odd byte count
        {{}, u""},
    };
    for (const auto& c : cases) {
        nWIN::testing::setRegistryValue(tRegistryView::kNative, kKey, u"v", REG_SZ, c.bytes);
        tStatusRecord record = makeStatusRecord();
        std::u16string result = u"old";
        nRegistryUtils::readString(kKey, u"v", result, record);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(record.code, 0);
    }
}

// Three of the four failures share the code -50204, so the recorded line is what tells them apart.
// The result also depends on the stage: a missing key or a failed allocation leaves "old", while a
// missing value or a failed read empties it.
TEST_F(RegistryString, RecordsEachFailureWithItsLine) {
    struct tCase {
        const char* what;
        void (*arrange)();
        int32_t code;
        uint32_t line;
        std::u16string result;
    };
    const std::vector<tCase> cases = {
        {"missing key", [] {}, -50204, 166, u"old"},
        {"missing value", [] { nWIN::testing::createRegistryKey(tRegistryView::kNative, kKey); },
         -50204, 179, u""},
        {"failing read",
         [] {
             nWIN::testing::setRegistryString(tRegistryView::kNative, kKey, u"v", u"abc");
             // Fails only the data phase, so the value is found first and the error is recorded at
             // 193 instead of at 179, the line for a missing value.
             nWIN::testing::failRegistryQuery(tRegistryView::kNative, kKey, u"v",
                                              ERROR_ACCESS_DENIED,
                                              nWIN::testing::tQueryPhase::kData);
         },
         -50204, 193, u""},
        {"no buffer",
         [] {
             nWIN::testing::setRegistryString(tRegistryView::kNative, kKey, u"v", u"abc");
             nQHOST::testing::failNthAllocation(1);
         },
         -50352, 202, u"old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the fixture up again for each case, so that keys, values and armed failures from
        // the case before do not decide this one.
        nQVELRU_TEST::tStandInFixture::SetUp();
        c.arrange();
        tStatusRecord record = makeStatusRecord();
        std::u16string result = u"old";
        nRegistryUtils::readString(kKey, u"v", result, record);
        EXPECT_EQ(record.code, c.code);
        EXPECT_STREQ(record.component, "qvelru");
        EXPECT_STREQ(record.sourceFile, "nRegistryUtils");
        EXPECT_EQ(record.line, c.line);
        EXPECT_EQ(result, c.result);
        // Failures after the key was opened must still close it.
        EXPECT_EQ(nWIN::testing::openRegistryKeys(), 0u);
    }
}

// The value exists and could be read, so an unchanged "old" and an empty call list show that the
// earlier error stopped the function before it touched the registry.
TEST_F(RegistryString, DoesNothingOverAnError) {
    nWIN::testing::setRegistryString(tRegistryView::kNative, kKey, u"v", u"abc");
    tStatusRecord record = makeStatusRecord();
    setStatusRecord(record, -7, "test", "here", 1);
    std::u16string result = u"old";
    nRegistryUtils::readString(kKey, u"v", result, record);
    EXPECT_EQ(result, u"old");
    EXPECT_EQ(record.code, -7);
    EXPECT_TRUE(nWIN::testing::registryCalls().empty());
}

}  // namespace
