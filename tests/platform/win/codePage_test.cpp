/*
 * Checks the Windows text conversion functions between bytes in a code page and UTF-16, in both
 * directions. Two helpers run the usual pair of calls, one for the length and one for the data,
 * and turn a failure into a marker text. The remaining tests call the functions directly to pin
 * down terminator counting, the inputs answered with 0, and the journal with its forced failure.
 * That journal is shared state, so its test resets it before and after use.
 */
#include "win/codePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/testing.h"

namespace {

// The first call has no buffer and returns the number of units needed; the second must fill
// exactly that many. The source length is passed explicitly, so no terminator is counted or
// appended.
std::u16string toWide(uint32_t codePage, const std::string& bytes) {
    const int32_t n = MultiByteToWideChar(codePage, 0, bytes.data(),
                                          static_cast<int32_t>(bytes.size()), nullptr, 0);
    if (n == 0) return u"<failed>";
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int32_t>(bytes.size()),
                                  out.data(), n),
              n);
    return out;
}

// The mirror of toWide: measure first, then fill a buffer of exactly the measured size.
std::string toNarrow(uint32_t codePage, const std::u16string& text) {
    const int32_t n = WideCharToMultiByte(
        codePage, 0, text.data(), static_cast<int32_t>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n == 0) return "<failed>";
    std::string out(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int32_t>(text.size()),
                                  out.data(), n, nullptr, nullptr),
              n);
    return out;
}

TEST(CodePageConversion, ConvertsTheNamedCodePagesBothWays) {
    struct tCase {
        uint32_t codePage;
        std::string bytes;
        std::u16string text;
    };
    // Code page 0 behaves as UTF-8 here: the first text is 1 + 2 + 3 + 4 = 10 bytes and becomes 5
    // units, because U+1F600 needs a surrogate pair. In 932 two bytes make one unit, so four bytes
    // give two.
    const std::vector<tCase> cases = {
        {0, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {1252, "a\xE9\x80", u"a\u00E9\u20AC"},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
        {949, "\xC7\xD1", u"\uD55C"},
        {936, "\xD6\xD0", u"\u4E2D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toWide(c.codePage, c.bytes), c.text) << c.codePage;
        EXPECT_EQ(toNarrow(c.codePage, c.text), c.bytes) << c.codePage;
    }
}

TEST(CodePageConversion, CountsTheTerminatorOfATerminatedSource) {
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    // A length of -1 means that the source ends at its terminator, which is converted and counted
    // as well: two letters give 3.
    EXPECT_EQ(MultiByteToWideChar(0, 0, "ab", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(0, 0, "ab", -1, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide), u"ab");
    char narrow[3];
    EXPECT_EQ(WideCharToMultiByte(0, 0, u"ab", -1, narrow, 3, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "ab");
}

TEST(CodePageConversion, FailsWithZero) {
    char16_t wide[2];
    char narrow[2];
    // Four units are needed with the terminator, and two are offered.
    EXPECT_EQ(MultiByteToWideChar(0, 0, "abc", -1, wide, 2), 0);             // buffer too small
    EXPECT_EQ(MultiByteToWideChar(0, 0, "\xC0\x80", 2, nullptr, 0), 0);      // overlong
    EXPECT_EQ(MultiByteToWideChar(0, 0, "\xED\xA0\x80", 3, nullptr, 0), 0);  // surrogate
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x81", 1, nullptr, 0), 0);       // undefined in 1252
    EXPECT_EQ(MultiByteToWideChar(65535, 0, "a", 1, nullptr, 0), 0);
    // A source length of zero is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(0, 0, "a", 0, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(0, 0, nullptr, -1, nullptr, 0), 0);
    // A low surrogate without its high half is no character and has no UTF-8 form.
    const char16_t lone[] = {0xDC00};
    EXPECT_EQ(WideCharToMultiByte(0, 0, lone, 1, nullptr, 0, nullptr, nullptr), 0);
    // The character is valid but does not exist in 1252; the answer is 0, not a substitute
    // character.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u65E5", 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(0, 0, u"ab", -1, narrow, 2, nullptr, nullptr), 0);
}

TEST(CodePageConversion, JournalsCallsAndFailsOnRequest) {
    nWIN::testing::reset();
    nWIN::testing::failCodePageConversion(true);
    EXPECT_EQ(MultiByteToWideChar(0, 0, "a", -1, nullptr, 0), 0);
    nWIN::testing::failCodePageConversion(false);
    // One byte for the letter and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"a", -1, nullptr, 0, nullptr, nullptr), 2);
    const auto calls = nWIN::testing::codePageCalls();
    // The forced failure is journaled beside the successful call, with its answer of 0.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].toWide);
    EXPECT_EQ(calls[0].answer, 0);
    EXPECT_FALSE(calls[1].toWide);
    EXPECT_EQ(calls[1].codePage, 932u);
    EXPECT_EQ(calls[1].answer, 2);
    nWIN::testing::reset();
}

}  // namespace
