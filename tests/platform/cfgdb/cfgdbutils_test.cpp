/*
 * Checks the conversions between GUIDs or 32-bit numbers and UTF-16 text, including exact buffer
 * sizes and malformed input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cfgdb/cfgdb.h"

// These declarations must match the definitions by hand: C linkage carries no parameter types, so
// a mismatch would still link.
extern "C" HRESULT cfgdbGuidFromString(const char16_t* text, uint8_t* guid16);
extern "C" HRESULT cfgdbGuidToString(const uint8_t* guid16, char16_t* buffer, uint32_t capacity);
extern "C" HRESULT cfgdbU32ToString(uint32_t value, char16_t* buffer, uint32_t capacity);

namespace {

TEST(CfgdbUtilities, GuidTextRoundTripsAndRejectsMalformedText) {
    const std::u16string text = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";
    uint8_t guid[16] = {};
    ASSERT_EQ(cfgdbGuidFromString(text.c_str(), guid), S_OK);
    EXPECT_EQ(guid[0], 0x33);  // the first group is little-endian
    EXPECT_EQ(guid[8], 0x88);
    // The text has 32 digits, four hyphens and two braces, 38 characters in all, plus the
    // terminator.
    char16_t back[39];
    ASSERT_EQ(cfgdbGuidToString(guid, back, 39), S_OK);
    EXPECT_EQ(std::u16string(back), text);
    EXPECT_EQ(cfgdbGuidToString(guid, back, 38), E_FAIL);  // no room for the terminator
    for (const char16_t* bad : {u"", u"{00112233-4455-6677-8899-AABBCCDDEEF}",
                                u"{00112233-4455-6677-8899-AABBCCDDEEFF}x", u"00112233"})
        EXPECT_EQ(cfgdbGuidFromString(bad, guid), E_FAIL);
    // The largest 32-bit value has ten digits, so eleven units are just enough with the
    // terminator.
    char16_t number[11];
    ASSERT_EQ(cfgdbU32ToString(4294967295u, number, 11), S_OK);
    EXPECT_EQ(std::u16string(number), u"4294967295");
}

}  // namespace
