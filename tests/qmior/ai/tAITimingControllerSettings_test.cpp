// The timeout word of the timing controller: whole milliseconds with bit 31 set, held at the
// longest the 30 bits of milliseconds can carry.
#include "qmior/ai/tAITimingControllerSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace nQVELR100 {
namespace {

TEST(ConvertToTimeoutCode, MillisecondsRoundedDownWithinThirtyBits) {
    const double kInf = std::numeric_limits<double>::infinity();
    struct tCase {
        double seconds;
        uint32_t code;
    };
    const tCase cases[] = {
        {0.0, 0x80000000},
        {10.0, 0x80002710},
        {0.0004, 0x80000000},  // rounded down
        {1.0009, 0x800003E8},
        {-1.0, 0x80000000},
        {-kInf, 0x80000000},
        {std::numeric_limits<double>::quiet_NaN(), 0x80000000},
        {1073741.8225, 0xBFFFFFFE},  // 0x3FFFFFFE ms
        {1073741.823, 0xBFFFFFFF},   // the longest the word carries
        // From 0x40000000 ms on the milliseconds no longer fit: held, not wrapped round.
        {1073741.824, 0xBFFFFFFF},
        {20.0 * 86400.0, 0xBFFFFFFF},
        {4294967.295, 0xBFFFFFFF},
        {1e10, 0xBFFFFFFF},  // beyond 32 bits of milliseconds
        {kInf, 0xBFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(convertToTimeoutCode(c.seconds), c.code);
    }
}

}  // namespace
}  // namespace nQVELR100
