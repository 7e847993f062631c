// The sample period on the immediate tap's stream: four u32 of the 64.64 value, most
// significant first, at orders 17 to 20.
#include "qmior/ai/tAIImmediateTapSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "qmiox/ai/convertToFixedPoint64x64.h"
#include "qobj/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using tImmediateTapTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tImmediateTapTest, SamplePeriodWordsMostSignificantFirst) {
    const double kInf = std::numeric_limits<double>::infinity();
    struct tCase {
        double seconds;
        std::array<uint32_t, 4> words;
    };
    const tCase cases[] = {
        {0.0, {0, 0, 0, 0}},  // on-demand timing
        {0.5, {0, 0, 0x80000000, 0}},
        {2.0, {0, 2, 0, 0}},
        {0.25, {0, 0, 0x40000000, 0}},
        {-0.5, {0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, 0}},
        {kInf, {0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
        {-kInf, {0x80000000, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        tAIImmediateTapSettings tap;
        tap.samplePeriod = nQVELX100::convertToFixedPoint64x64(c.seconds);
        nQOBJ100::tRecordingObjectWriter writer;
        int32_t status = 0;
        tap.writeExternal(writer, status);
        ASSERT_EQ(status, 0);
        const nQOBJ100::tTape& tape = writer.tape();
        ASSERT_GT(tape.size(), 20u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tape[16 + i], nQOBJ100::tStreamValue::u32(c.words[i])) << "word " << i;
        // The neighbours keep their defaults: linkKind before, reserved3 after.
        EXPECT_EQ(tape[15], nQOBJ100::tStreamValue::u32(0));
        EXPECT_EQ(tape[20], nQOBJ100::tStreamValue::u32(1));
    }
}

}  // namespace
}  // namespace nQVELR100
