/*
 * Checks the case-blind name order, the empty-name test and the widening of byte strings,
 * including what a failed allocation or an earlier error does to the result.
 */
#include "qmiox/stringUtilities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

TEST(WideCStringLess, OrdersANameKeyedMapWithoutRegardToCase) {
    std::map<const char16_t*, int, nQVELX100::tWideCStringLess> byName;
    byName[u"PFI0"] = 1;
    byName[u"pfi0"] = 2;
    byName[u"\u00DF"] = 3;
    byName[u"SS"] = 4;
    byName[u"ai0"] = 5;
    // Five assignments leave three entries: PFI0 and pfi0 share one, the sharp s and SS share
    // another, and the later value wins in each.
    EXPECT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName.at(u"Pfi0"), 2);
    EXPECT_EQ(byName.at(u"ss"), 4);
    EXPECT_FALSE(nQVELX100::tWideCStringLess()(u"a", u"A"));
    EXPECT_TRUE(nQVELX100::tWideCStringLess()(u"", u"a"));
}

TEST(IsNonEmptyName, IsFalseOnlyForTheEmptyName) {
    EXPECT_FALSE(nQVELX100::isNonEmptyName(tName()));
    EXPECT_FALSE(nQVELX100::isNonEmptyName(tName(u"")));
    EXPECT_TRUE(nQVELX100::isNonEmptyName(tName(u" ")));
    EXPECT_TRUE(nQVELX100::isNonEmptyName(tName(u"PFI0")));
}

class WidenString : public nQVELRU_TEST::tStandInFixture {};

TEST_F(WidenString, GivesEachByteOneUnitAsASignedChar) {
    nQSTAT100::tStatus2 status;
    std::u16string wide;
    nQVELX100::widenString("PFI0", wide, status);
    EXPECT_EQ(wide, u"PFI0");
    nQVELX100::widenString(std::string("a\xE9\x7F\x80", 4), wide, status);
    // Bytes are sign-extended, not decoded: 0xE9 is -23 as a signed char and becomes 0xFFE9, while
    // 0x7F stays 0x007F.
    EXPECT_EQ(wide, (std::u16string{u'a', 0xFFE9, 0x007F, 0xFF80}));
    nQVELX100::widenString("", wide, status);
    EXPECT_EQ(wide, u"");
    EXPECT_EQ(status.code, 0);
}

TEST_F(WidenString, ReportsAStorageFailureAndKeepsAnEarlierError) {
    nQSTAT100::tStatus2 status;
    std::u16string wide;
    const std::string source(100, 'x');
    {
        // The 100 characters do not fit a small-string buffer, so widening has to allocate. The
        // block ends the forced failure before the checks.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        nQVELX100::widenString(source, wide, status);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_STREQ(status.getComponent(), "qvelru");

    // With an error already in the status, the output string must stay untouched.
    status._allocateImplementationObject(-1, "test", "here", 1, nullptr);
    wide = u"kept";
    nQVELX100::widenString("x", wide, status);
    EXPECT_EQ(wide, u"kept");
    EXPECT_EQ(status.code, -1);
}

}  // namespace
