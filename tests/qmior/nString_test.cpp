#include "qmior/nString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/decimalText.h"
#include "qmior/tStatusRecord.h"
#include "qmiox/stringUtilities.h"
#include "support/tStandInFixture.h"
#include "win/testing.h"

namespace {

using namespace nQVELR100::nQGLORN_1_0;

class StringConversion : public nQVELRU_TEST::tStandInFixture {};

TEST(CodePageForLanguage, MapsEachLanguage) {
    // Languages 0 to 6 have an entry. 7, the first past them, and the largest uint32_t both answer
    // 65535, which keeps an unknown language apart from language 0 with its answer 0.
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {0, 0},   {1, 1252}, {2, 1252},  {3, 1252},          {4, 932},
        {5, 949}, {6, 936},  {7, 65535}, {0xFFFFFFFF, 65535}};
    for (const auto& [language, codePage] : cases)
        EXPECT_EQ(nString::codePageForLanguage(language), codePage) << language;
}

TEST_F(StringConversion, ConvertsBothWaysInTheLanguagesCodePage) {
    tStatusRecord record = makeStatusRecord();
    std::u16string wide;
    // The literal is split because a hex escape takes in the hex digits that follow it: joined,
    // the e would become part of \x9F. Language 0 reads the bytes C3 9F as UTF-8, one character,
    // U+00DF.
    nString::narrowToWide(
        "Stra\xC3\x9F"
        "e",
        wide, 0, record);
    EXPECT_EQ(wide, u"Stra\u00DFe");
    std::string narrow;
    // Code page 1252 holds the euro sign in the single byte 0x80. The expected literal is split
    // before the 5 for the same reason as above.
    nString::wideToNarrow(u"\u20AC5", narrow, 1, record);
    EXPECT_EQ(narrow,
              "\x80"
              "5");
    nString::narrowToWide("\x93\xFA\x96\x7B", wide, 4, record);  // Shift-JIS
    EXPECT_EQ(wide, u"\u65E5\u672C");
    EXPECT_EQ(record.code, 0);
}

TEST_F(StringConversion, EmptyTextsDoNotCallTheSystem) {
    tStatusRecord record = makeStatusRecord();
    // Both results start with old text, so an empty result shows that the converter cleared it and
    // did not just return early.
    std::u16string wide = u"old";
    std::string narrow = "old";
    nString::narrowToWide("", wide, 0, record);
    nString::wideToNarrow(u"", narrow, 0, record);
    EXPECT_EQ(wide, u"");
    EXPECT_EQ(narrow, "");
    EXPECT_TRUE(nWIN::testing::codePageCalls().empty());
}

TEST_F(StringConversion, ReportsConversionAndStorageFailuresIntoTheRecord) {
    // The two flags pick the direction and the step that fails; code and line are what the record
    // must then hold.
    struct tCase {
        bool toWide;
        bool failConversion;  // else the buffer allocation fails
        int32_t code;
        uint32_t line;
    };
    const std::vector<tCase> cases = {{true, true, -200811, 428},
                                      {true, false, -50352, 434},
                                      {false, true, -200810, 494},
                                      {false, false, -50352, 500}};
    for (const auto& c : cases) {
        nQVELRU_TEST::tStandInFixture::SetUp();
        // Set either way, so a case with false also turns off the failure that the case before
        // turned on.
        nWIN::testing::failCodePageConversion(c.failConversion);
        if (!c.failConversion) nQHOST::testing::failNthAllocation(1);
        tStatusRecord record = makeStatusRecord();
        std::u16string wide = u"old";
        std::string narrow = "old";
        if (c.toWide)
            nString::narrowToWide("ai0", wide, 0, record);
        else
            nString::wideToNarrow(u"ai0", narrow, 0, record);
        EXPECT_EQ(record.code, c.code);
        EXPECT_STREQ(record.component, "qvelru");
        EXPECT_STREQ(record.sourceFile, "nString");
        // The reported line tells the failing step apart from its neighbour: going wide, 428 is
        // the conversion and 434 the buffer. The numbers are pinned here, so moving code inside
        // the converter must not change them.
        EXPECT_EQ(record.line, c.line);
        EXPECT_EQ(wide, u"old");  // the result is left alone
        EXPECT_EQ(narrow, "old");
    }
}

TEST_F(StringConversion, InvalidInputFailsAndAnEarlierErrorIsKept) {
    tStatusRecord record = makeStatusRecord();
    std::u16string wide;
    nString::narrowToWide("\xC3", wide, 0, record);  // a truncated UTF-8 sequence
    EXPECT_EQ(record.code, -200811);
    // Counted after the first failure. An equal count at the end shows that the second conversion
    // saw the error in the record and made no system call.
    const auto calls = nWIN::testing::codePageCalls().size();
    std::string narrow = "kept";
    nString::wideToNarrow(u"x", narrow, 0, record);
    EXPECT_EQ(record.code, -200811);
    EXPECT_EQ(narrow, "kept");
    EXPECT_EQ(nWIN::testing::codePageCalls().size(), calls);
}

TEST_F(StringConversion, StatusWrappersMergeTheRecord) {
    nQSTAT100::tStatus2 status;
    std::u16string wide;
    nQVELR100::toWideString("PFI0", wide, status);
    EXPECT_EQ(wide, u"PFI0");
    std::string narrow;
    nQVELX100::narrowString(u"ai/SampleClock", narrow, status);
    EXPECT_EQ(narrow, "ai/SampleClock");
    EXPECT_EQ(status.code, 0);

    // A lone surrogate has no UTF-8 form, so the conversion itself fails, with the same code and
    // line as the injected failure above.
    nQVELX100::narrowString(u"\xD800", narrow, status);  // an unpaired surrogate
    EXPECT_EQ(status.code, -200810);
    EXPECT_STREQ(status.getSourceFile(), "nString");
    EXPECT_EQ(status.getLine(), 494u);

    // An error already held is not replaced and nothing is converted.
    wide = u"kept";
    nQVELR100::toWideString("x", wide, status);
    EXPECT_EQ(status.code, -200810);
    EXPECT_EQ(wide, u"kept");
}

TEST(FormatWide, FormatsCutsAndTerminates) {
    char16_t buffer[64];
    // Filled with nonzero units, so a missing terminator cannot be hidden by a zero that was there
    // before.
    std::memset(buffer, 0xFF, sizeof buffer);
    // The returned length leaves out the terminator: "line7" is 5.
    EXPECT_EQ(nString::formatWide(buffer, 63, u"line%d", 7), 5u);
    EXPECT_EQ(std::u16string(buffer), u"line7");
    // %lu reads 32 bits, as on Windows. 4000000000 lies above INT32_MAX, so a signed reading would
    // print a negative number.
    nString::formatWide(buffer, 50, u"Connector %lu", uint32_t{4000000000u});
    EXPECT_EQ(std::u16string(buffer), u"Connector 4000000000");
    // Windows meanings apply in a wide format: %s takes a wide string, %hs a narrow one and %I64u
    // 64 bits. %-4d pads -3 to four places on the right, and 1 shifted left by 40 prints as
    // 1099511627776.
    nString::formatWide(buffer, 64, u"%s/%hs %-4d|%04X %I64u %.2f %c %%", u"Dev1", "ai", -3,
                        0xBEEFu, uint64_t{1} << 40, 2.5, u'\u00DF');
    EXPECT_EQ(std::u16string(buffer), u"Dev1/ai -3  |BEEF 1099511627776 2.50 \u00DF %");
    // Cut to the capacity, always terminated.
    EXPECT_EQ(nString::formatWide(buffer, 5, u"Connector %lu", uint32_t{12}), 4u);
    // The capacity counts the terminator: 5 leaves room for "Conn" and the zero.
    EXPECT_EQ(std::u16string(buffer), u"Conn");
    EXPECT_EQ(nString::formatWide(buffer, 1, u"line%d", 1), 0u);
    EXPECT_EQ(buffer[0], 0);
    buffer[0] = u'x';
    // With capacity 0 there is no room even for the terminator, so the buffer must not be touched.
    EXPECT_EQ(nString::formatWide(buffer, 0, u"line%d", 1), 0u);
    EXPECT_EQ(buffer[0], u'x');
}

TEST(DecimalText, WritesDigitsAndAnswersTheTerminator) {
    // Ten digits of the largest uint32_t and the terminator.
    char16_t buffer[11];
    // The answer points at the terminator, so the length is the answer minus the buffer, and more
    // text can be appended there.
    EXPECT_EQ(unsignedToDecimal(buffer, 0), buffer + 1);
    EXPECT_EQ(std::u16string(buffer), u"0");
    EXPECT_EQ(unsignedToDecimal(buffer, 4294967295u), buffer + 10);
    EXPECT_EQ(std::u16string(buffer), u"4294967295");
}

TEST(DecimalText, ParsesUnsignedAndSignedNumbers) {
    // Parsing skips white space, takes a lower-case 0x or a radix before #, and stops at the first
    // character that is no digit of that radix. "36#zz" is 35 * 36 + 35 = 1295, "8#78" stops at
    // the 8 and gives 7, and "0X1F" is a decimal 0 ended by the X. 4294967296 is one past the
    // range and gives 0.
    const std::vector<std::pair<const char*, uint32_t>> unsignedCases = {{"  0x1F", 31},
                                                                         {"0X1F", 0},
                                                                         {"12#", 0},
                                                                         {"x12", 0},
                                                                         {"16#FF", 255},
                                                                         {"2#101", 5},
                                                                         {"\t\n\v\f\r42z", 42},
                                                                         {"0xffzz", 255},
                                                                         {"4294967296", 0},
                                                                         {"", 0},
                                                                         {"36#zz", 1295},
                                                                         {"0x", 0},
                                                                         {"8#78", 7}};
    for (const auto& [text, value] : unsignedCases) EXPECT_EQ(parseUnsigned(text), value) << text;
    // A minus may be followed by spaces and a radix prefix, but a plus or a second minus is no
    // digit and gives 0. 4294967295 keeps its 32 bits and reads as -1.
    const std::vector<std::pair<const char*, int32_t>> signedCases = {
        {"- 5", -5},        {"-0x10", -16}, {"+5", 0}, {"  -2147483648", INT32_MIN},
        {"4294967295", -1}, {"17", 17},     {"--1", 0}};
    for (const auto& [text, value] : signedCases) EXPECT_EQ(parseInteger(text), value) << text;
}

}  // namespace
