/*
 * Checks a char16_t string that compares, searches and sorts without regard to case while keeping
 * its own spelling, and that records a failed allocation in a flag instead of throwing. It is used
 * first directly, then as a map key. After that, chosen allocations are made to fail and the flag
 * is followed through copies, concatenation and assignment. The last test sets and clears the flag
 * through a testing hook, with no real failure.
 */
#include "qexp/tCaseInsensitiveBasicString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "qexp/testing.h"
#include "support/globalAllocationFailure.h"

namespace {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

TEST(CaseInsensitiveString, ComparesAndSearchesWithoutRegardToCase) {
    const tName name(u"Dev1/PFI0");
    EXPECT_TRUE(name == u"dev1/pfi0");
    EXPECT_TRUE(name == std::u16string(u"DEV1/PFI0"));
    EXPECT_TRUE(u"dev1/pfi0" == name);
    EXPECT_FALSE(name != tName(u"DEV1/pfi0"));
    // The sharp s folds to two letters, so six characters equal seven: equality cannot start by
    // comparing lengths.
    EXPECT_TRUE(tName(u"Stra\u00DFe") == u"STRASSE");
    // By plain code units 'a' sorts after 'A', and this would be false.
    EXPECT_TRUE(tName(u"ai0") < tName(u"AI1"));
    EXPECT_TRUE(tName(u"ai") < u"AI0");
    EXPECT_EQ(name.find(u"pfi"), 5u);
    EXPECT_EQ(name.find(u'/'), 4u);
    EXPECT_EQ(name.find(u"/", 5), tName::npos);
    EXPECT_EQ(name.substr(5), u"pfi0");
    // A start past the end gives an empty string, where std::u16string would throw.
    EXPECT_EQ(name.substr(99), u"");
    // The text itself keeps its case.
    EXPECT_EQ(name.str(), u"Dev1/PFI0");
}

TEST(CaseInsensitiveString, KeysAMapWithoutRegardToCase) {
    std::map<tName, int> byName;
    byName[u"PFI0"] = 1;
    // Finds the entry made as PFI0 and overwrites its 1 with 2, so three insertions leave two
    // keys.
    byName[u"pfi0"] = 2;
    byName[u"ai0"] = 3;
    EXPECT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName.at(u"Pfi0"), 2);
    EXPECT_EQ(byName.begin()->first, u"AI0");
}

TEST(CaseInsensitiveString, AFailedAllocationSetsTheFlagInsteadOfThrowing) {
    const std::u16string longText(100, u'x');  // beyond the short-string buffer
    tName copy;
    {
        // Armed only within the braces, so that the assertions after them can allocate normally.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        copy = tName(longText);
    }
    EXPECT_TRUE(copy.isAllocationFailed());
    EXPECT_TRUE(copy.empty());

    tName grown(u"ai");
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        grown += longText;
    }
    EXPECT_TRUE(grown.isAllocationFailed());
    EXPECT_EQ(grown.str(), u"ai");  // a failed append leaves the text as it was

    // The flag travels with copies and concatenations; a new assignment clears it.
    const tName copied(grown);
    EXPECT_TRUE(copied.isAllocationFailed());
    EXPECT_TRUE((tName(u"x") + grown).isAllocationFailed());
    grown = u"ao0";
    EXPECT_FALSE(grown.isAllocationFailed());
}

TEST(CaseInsensitiveString, TestsCanForceTheFlag) {
    tName name(u"ai0");
    nQSTR100::testing::forceAllocationFailed(name);
    EXPECT_TRUE(name.isAllocationFailed());
    nQSTR100::testing::forceAllocationFailed(name, false);
    EXPECT_FALSE(name.isAllocationFailed());
}

}  // namespace
