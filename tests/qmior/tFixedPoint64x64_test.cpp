// The 128-bit shift of the fixed-point helpers.
#include "qmior/tFixedPoint64x64.h"

#include <gtest/gtest.h>

namespace {

using nQVELR100::shiftRight128;
using nQVELR100::tFixedPoint64x64;

// All 128 bits set is what sign fill leaves once every original bit of a negative value has been
// shifted out.
constexpr uint64_t kOnes = ~uint64_t{0};

TEST(ShiftRight128, MovesWordsThenBitsWithTheFillAskedFor) {
    // The first word is the low one. Shifting right by 4 carries the 8 at the bottom of the high
    // word to the top of the low word, giving 0x80123456789ABCDE.
    const tFixedPoint64x64 positive{0x0123456789ABCDEFull, 0x1122334455667788ull};
    const tFixedPoint64x64 negative{0x0000000000000010ull, 0x8000000000000000ull};
    struct tCase {
        tFixedPoint64x64 value;
        int32_t n;
        bool signFill;
        tFixedPoint64x64 expected;
    };
    // Positive counts shift right and negative ones shift left. A count of 68 moves one whole
    // word, then 4 bits. Past the width only the fill remains, and a left shift such as -300 gives
    // zero even when sign fill is asked for.
    const tCase cases[] = {
        {positive, 0, true, positive},
        {positive, 4, false, {0x80123456789ABCDEull, 0x0112233445566778ull}},
        {positive, 64, false, {0x1122334455667788ull, 0}},
        {positive, 68, false, {0x0112233445566778ull, 0}},
        {positive, -4, false, {0x123456789ABCDEF0ull, 0x1223344556677880ull}},
        {positive, -64, false, {0, 0x0123456789ABCDEFull}},
        {positive, -127, false, {0, 0x8000000000000000ull}},
        {positive, -128, false, {0, 0}},
        {positive, 128, true, {0, 0}},  // positive: the fill is zero
        {negative, 4, false, {0x0000000000000001ull, 0x0800000000000000ull}},
        {negative, 4, true, {0x0000000000000001ull, 0xF800000000000000ull}},
        {negative, 64, true, {0x8000000000000000ull, kOnes}},
        {negative, 127, true, {kOnes, kOnes}},
        {negative, 128, true, {kOnes, kOnes}},
        {negative, 200, false, {0, 0}},
        {negative, -300, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(shiftRight128(c.value, c.n, c.signFill), c.expected);
    }
}

}  // namespace
