/*
 * Checks how a channel name is split into its trailing number and the count of its digits. A table
 * covers names with and without leading zeros and the limit of nine significant digits, and a
 * second test covers names with nothing before the digits. Both also pin down what happens to the
 * output arguments when no number is delivered, and that an error already held in the status stops
 * the call.
 */
#include "qmiox/ai/iAICalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nQVELX100::iAICalibrationDataRetriever;

// The digit count is reported only for padded numbers: ai07 gives 2, ai3 gives 0. A lone zero is
// the number itself and no padding, so ai0 gives 0 as well, while ai000 gives 3.
TEST(ParseTrailingChannelNumber, SplitsTheTrailingDigits) {
    struct tCase {
        std::u16string name;
        uint32_t result, number, digitCount;
    };
    // A start value that no case expects as a number, so an output left untouched can be told from
    // one set to 0.
    constexpr uint32_t kUnwritten = 0xABCD;
    const std::vector<tCase> cases = {
        {u"ai3", 1, 3, 0},
        {u"Dev1/ai3", 1, 3, 0},
        {u"ai07", 1, 7, 2},
        {u"ai0", 1, 0, 0},
        {u"ai000", 1, 0, 3},
        {u"ai", 0, 0, kUnwritten},
        {u"ai1234567890", 0, 0, 0},           // 10 significant digits
        {u"ai0123456789", 1, 123456789, 10},  // a leading zero and 9 significant digits
        {u"ai999999999", 1, 999999999, 0},
        {u"ai00000000001", 1, 1, 11},
    };
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        uint32_t number = kUnwritten, digitCount = kUnwritten;
        EXPECT_EQ(iAICalibrationDataRetriever::parseTrailingChannelNumber(c.name, number,
                                                                          digitCount, status),
                  c.result)
            << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(number, c.number) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(digitCount, c.digitCount) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(status.code, 0);
    }
}

// Unlike a name without digits, this is an error and not just a 0 result, and both outputs keep
// their old values.
TEST(ParseTrailingChannelNumber, FailsForANameOfDigitsOnly) {
    for (const std::u16string name : {u"123", u""}) {
        nQSTAT100::tStatus2 status;
        uint32_t number = 77, digitCount = 77;
        EXPECT_EQ(iAICalibrationDataRetriever::parseTrailingChannelNumber(name, number, digitCount,
                                                                          status),
                  0u);
        EXPECT_EQ(status.code, -50150);
        EXPECT_STREQ(status.getSourceFile(), "iAICalibrationDataRetriever");
        EXPECT_EQ(status.getLine(), 43u);
        EXPECT_EQ(number, 77u);
        EXPECT_EQ(digitCount, 77u);
    }
    // With an error held nothing is read.
    nQSTAT100::tStatus2 status;
    status._allocateImplementationObject(-1, "test", "here", 1, nullptr);
    uint32_t number = 77, digitCount = 77;
    EXPECT_EQ(
        iAICalibrationDataRetriever::parseTrailingChannelNumber(u"ai3", number, digitCount, status),
        0u);
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(status.code, -1);
}

}  // namespace
