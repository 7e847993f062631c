/*
 * Checks case-insensitive comparison and search over UTF-16 text, along with the folding table
 * both rest on. Folding maps a unit to one or more units, so texts of different length can be
 * equal, and the tests concentrate on where such expansions meet the end of a text or pattern. The
 * table is checked first, then hand-picked cases, and finally random strings against a separate
 * reference implementation. The local compare and find helpers copy their arguments into exactly
 * sized blocks before calling the comparitor.
 */
#include "qexp/tLocaleConsideringWideStringComparitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "caseFolding/caseFoldingTable.h"
#include "support/caseFoldingReference.h"

namespace {

using nQSTR100::tLocaleConsideringWideStringComparitor;
using nQSTR100::nCaseFolding::foldUnit;

// Each text in a heap block of exactly its length, so that a read past the end is caught.
int32_t compare(const std::u16string& a, const std::u16string& b) {
    const std::vector<char16_t> x(a.begin(), a.end());
    const std::vector<char16_t> y(b.begin(), b.end());
    // An empty text gives an empty vector, whose data() may be null, so the comparitor must accept
    // an empty range without reading from it.
    return tLocaleConsideringWideStringComparitor::compare(x.data(), x.data() + x.size(), y.data(),
                                                           y.data() + y.size());
}

// Returns the index of the match in units of the original text, not of its folding, or -1 when
// there is none. The start is passed on unchecked, so it may lie at or beyond the end.
int64_t find(const std::u16string& text, std::size_t start, const std::u16string& pattern) {
    const std::vector<char16_t> t(text.begin(), text.end());
    const std::vector<char16_t> p(pattern.begin(), pattern.end());
    return tLocaleConsideringWideStringComparitor::find(t.data(), t.size(), start, p.data(),
                                                        p.size());
}

// Walks every unit of the ranges and sorts the results. Of 729 units, 355 fold to themselves and
// the 16 listed below fold to several, which leaves 358 that fold to one different unit.
TEST(CaseFoldingTable, CoversTheSixRangesWithTheirCounts) {
    uint32_t units = 0, toThemselves = 0;
    std::map<char16_t, std::u16string> multiUnit;
    for (const auto& range : nQSTR100::nCaseFolding::kRanges) {
        // The counter is wider than char16_t, so the loop would still end if a range reached
        // 0xFFFF, where a 16-bit counter would wrap to 0.
        for (uint32_t u = range.first; u <= range.last; ++u) {
            const auto folded = foldUnit(static_cast<char16_t>(u));
            ++units;
            if (folded.count == 1 && folded.units[0] == u) ++toThemselves;
            if (folded.count > 1)
                multiUnit[static_cast<char16_t>(u)] = {folded.units, folded.count};
        }
    }
    EXPECT_EQ(units, 729u);
    EXPECT_EQ(toThemselves, 355u);
    // U+FB05 and U+FB06 share the folding st, so the two ligatures compare equal to each other.
    const std::map<char16_t, std::u16string> expected = {
        {0x00DF, u"ss"},      {0x0130, u"i\u0307"}, {0x0149, u"\u02BCn"}, {0x01F0, u"j\u030C"},
        {0x1E96, u"h\u0331"}, {0x1E97, u"t\u0308"}, {0x1E98, u"w\u030A"}, {0x1E99, u"y\u030A"},
        {0x1E9A, u"a\u02BE"}, {0xFB00, u"ff"},      {0xFB01, u"fi"},      {0xFB02, u"fl"},
        {0xFB03, u"ffi"},     {0xFB04, u"ffl"},     {0xFB05, u"st"},      {0xFB06, u"st"}};
    EXPECT_EQ(multiUnit, expected);
}

TEST(CaseFoldingTable, FoldsInsideTheRangesOnly) {
    // The last row lists units that must come back unchanged, among them the @ just before A,
    // Greek and Cyrillic capitals, and U+1E9E, which stays as it is although U+00DF expands to ss.
    const std::vector<std::pair<char16_t, char16_t>> cases = {
        {u'A', u'a'},     {u'Z', u'z'},     {u'a', u'a'},     {0x00C0, 0x00E0}, {0x0232, 0x0233},
        {0x1E00, 0x1E01}, {0x2160, 0x2170}, {0x24B6, 0x24D0}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A},
        {u'@', u'@'},     {0x0391, 0x0391}, {0x0410, 0x0410}, {0x1E9E, 0x1E9E}, {0x2170, 0x2170}};
    for (const auto& [unit, folded] : cases) {
        const auto f = foldUnit(unit);
        EXPECT_EQ(f.count, 1) << std::hex << static_cast<int>(unit);
        EXPECT_EQ(f.units[0], folded) << std::hex << static_cast<int>(unit);
    }
}

// The result is exactly -1, 0 or 1, decided by the first differing folded unit or, when one
// folding is a prefix of the other, by length.
TEST(CaseInsensitiveCompare, OrdersByFoldedUnits) {
    struct tCase {
        std::u16string a, b;
        int32_t expected;
    };
    // U+00DF counts as ss, so the second row compares strasse with strare. They first differ at
    // the fifth unit, s against r, which gives 1. Against strate it is s against t, which gives
    // -1.
    const std::vector<tCase> cases = {
        {u"Stra\u00DFe", u"STRASSE", 0},
        {u"Stra\u00DFe", u"Strare", 1},
        {u"Stra\u00DFe", u"Strate", -1},
        {u"PFI0", u"pfi0", 0},
        {u"PFI0", u"PFI0x", -1},
        {u"PFI0x", u"pfi0", 1},
        {u"", u"", 0},
        {u"", u"a", -1},
        {u"a", u"", 1},
        {u"\u0391", u"\u03B1", -1},  // Greek is not folded
        {u"\u0130", u"i\u0307", 0},  // dotted capital I
        {u"\u0130", u"I", 1},
        {u"\uFB03x", u"FFIX", 0},               // ligature ffi
        {u"\uFB00", u"\uFB03", -1},             // ff sorts before ffi
        {u"\uFF21\uFF22", u"\uFF41\uFF42", 0},  // fullwidth
        {u"\u216B", u"\u217B", 0},              // Roman numeral twelve
        {u"\u24B6", u"\u24D0", 0},              // circled A
        {u"s", u"\u00DF", -1},                  // one s is a prefix of ss
        {u"ss", u"\u00DF", 0},
        {u"\u00DFs", u"s\u00DF", 0},
        {u"\uFFFF", u"a", 1},  // units compare unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(c.a, c.b), c.expected)
            << std::string(c.a.begin(), c.a.end()) << " vs " << std::string(c.b.begin(), c.b.end());
        // Swapping the arguments must flip the sign. This also runs each expansion once on the
        // left side and once on the right.
        EXPECT_EQ(compare(c.b, c.a), -c.expected);
    }
}

TEST(CaseInsensitiveCompare, NeverReadsPastTheEndOfARange) {
    // "ss" whose range ends after the first s must not match the two units of U+00DF.
    const char16_t text[] = {u's', u's'};
    const char16_t sharp[] = {0x00DF};
    // The range holds one s, a prefix of the folded ss, so the answer is -1. Reading the next
    // array element would wrongly give 0.
    EXPECT_EQ(tLocaleConsideringWideStringComparitor::compare(text, text + 1, sharp, sharp + 1),
              -1);
    EXPECT_EQ(tLocaleConsideringWideStringComparitor::compare(sharp, sharp + 1, text, text + 1), 1);
    EXPECT_EQ(tLocaleConsideringWideStringComparitor::compare(text, text + 2, sharp, sharp + 1), 0);
}

// A match starts at a whole unit of the text, and the folding of that first unit must fit in the
// pattern: s is not found in U+00DF, nor ff in U+FB03. A later unit may be cut short, so xf is
// found in x followed by U+FB00.
TEST(CaseInsensitiveFind, FindsFoldedOccurrences) {
    struct tCase {
        std::u16string text;
        std::size_t start;
        std::u16string pattern;
        int64_t expected;
    };
    // Positions count text units: in a, U+0130, b the match is at 1, although the pattern has
    // three units and the matched text only two.
    const std::vector<tCase> cases = {
        {u"\u00DF", 0, u"s", -1},  // the candidate filter rejects it
        {u"ss", 0, u"\u00DF", 0},
        {u"\u00DF", 0, u"ss", 0},
        {u"Dev1/ai0", 0, u"/", 4},
        {u"Dev1/ai0", 5, u"/", -1},
        {u"Dev1/AI0", 0, u"ai0", 5},
        {u"abc", 3, u"c", -1},  // start at the end
        {u"abc", 7, u"c", -1},  // start beyond the end
        {u"abc", 0, u"", -1},   // an empty pattern passes no filter
        {u"", 0, u"a", -1},
        {u"xSTRASSE", 0, u"stra\u00DFe", 1},
        {u"x\uFB00", 0, u"xf", 0},  // the pattern ends inside the ligature's folding
        {u"x\uFB00", 0, u"xff", 0},
        {u"x\uFB00", 0, u"xfff", -1},
        {u"\uFB03", 0, u"ff", -1},  // three folded units, two collected: no candidate
        {u"\uFB03", 0, u"ffi", 0},
        {u"a\u0130b", 0, u"I\u0307B", 1},
        {u"\u0391\u03B1", 0, u"\u03B1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.text, c.start, c.pattern), c.expected)
            << std::string(c.text.begin(), c.text.end()) << " / "
            << std::string(c.pattern.begin(), c.pattern.end()) << " from " << c.start;
    }
}

TEST(CaseInsensitiveFind, ArrayPastTheTextLengthIsNotRead) {
    // The text's length stops before the second s: no occurrence of U+00DF.
    const char16_t text[] = {u'a', u's', u's'};
    const char16_t sharp[] = {0x00DF};
    // With length 2 only one s belongs to the text, so there is no match. Length 3 takes in the
    // second s and the match starts at 1.
    EXPECT_EQ(tLocaleConsideringWideStringComparitor::find(text, 2, 0, sharp, 1), -1);
    EXPECT_EQ(tLocaleConsideringWideStringComparitor::find(text, 3, 0, sharp, 1), 1);
}

// Random strings over units that fold specially, against the fold-everything reference.
TEST(CaseInsensitiveCompareAndFind, AgreeWithTheFoldedReference) {
    // Holds units that expand together with the units they expand to, such as U+0149 next to
    // U+02BC and n, so that equal foldings with different spellings turn up often even in short
    // strings.
    const std::u16string alphabet =
        u"aAsStTfFiIlLxX\u00DF\u0130\u0307\uFB00\uFB01\uFB03\uFB05\uFB06\u0149\u02BCnN"
        u"\u01F0j\u030C\u1E96h\u0331\u1E9A\u02BE\uFF21\uFF41\u0391\u03B1\u1E9E\u00B5\u03BC"
        u"\uFFFF\u0041";
    // A fixed seed makes the generator produce the same sequence in every run, so a mismatch can
    // be reproduced.
    std::mt19937 random(20240611);
    // Both bounds of this distribution are inclusive, hence the - 1. The lengths below run from 0
    // to 6 and so include empty strings.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 6);
    const auto make = [&] {
        std::u16string s(length(random), u' ');
        for (auto& u : s) u = alphabet[pick(random)];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::u16string a = make();
        const std::u16string b = make();
        ASSERT_EQ(compare(a, b), nQVELRU_TEST::referenceCompare(a, b));
        // The modulus reaches one past the end of the text and is never zero: an empty text gets
        // start 0 or 1.
        const std::size_t start = length(random) % (a.size() + 2);
        ASSERT_EQ(find(a, start, b), nQVELRU_TEST::referenceFind(a, start, b));
        // Here the text ends with a full copy of the pattern, so real matches are compared too,
        // where two unrelated random strings would mostly give -1.
        ASSERT_EQ(find(b + a, 0, a), nQVELRU_TEST::referenceFind(b + a, 0, a));
    }
}

}  // namespace
