// Case-insensitive comparison and search of names over the folding table: the order of two
// names is the lexicographic order of their foldings as unsigned 16-bit units. Equal units are
// passed without folding, folding is a direct table index, nothing is allocated, and no read
// goes past the end of either range.
#include "qexp/tLocaleConsideringWideStringComparitor.h"

#include "caseFolding/caseFoldingTable.h"

namespace nQSTR100 {

namespace {

using nCaseFolding::foldUnit;
using nCaseFolding::tFolded;

// The folded units of [next, end), one at a time.
class tFoldedCursor {
  public:
    tFoldedCursor(const char16_t* next, const char16_t* end) : mNext(next), mEnd(end) {}

    bool next(char16_t& unit) {
        if (mIndex == mFolded.count) {
            if (mNext == mEnd) return false;
            mFolded = foldUnit(*mNext++);
            mIndex = 0;
        }
        unit = mFolded.units[mIndex++];
        return true;
    }

    // Between the foldings of two units, equal raw units of both cursors fold alike.
    static void skipEqualUnits(tFoldedCursor& a, tFoldedCursor& b) {
        if (a.mIndex != a.mFolded.count || b.mIndex != b.mFolded.count) return;
        while (a.mNext != a.mEnd && b.mNext != b.mEnd && *a.mNext == *b.mNext) {
            ++a.mNext;
            ++b.mNext;
        }
    }

  private:
    const char16_t* mNext;
    const char16_t* mEnd;
    tFolded mFolded{{0, 0, 0}, 0};
    uint8_t mIndex = 0;
};

// Whether the folding of the pattern is a prefix of the folding of [text, textEnd).
bool isFoldedPrefix(const char16_t* pattern, const char16_t* patternEnd, const char16_t* text,
                    const char16_t* textEnd) {
    tFoldedCursor p(pattern, patternEnd);
    tFoldedCursor t(text, textEnd);
    for (;;) {
        tFoldedCursor::skipEqualUnits(p, t);
        char16_t pu = 0;
        if (!p.next(pu)) return true;
        char16_t tu = 0;
        if (!t.next(tu) || tu != pu) return false;
    }
}

}  // namespace

int32_t tLocaleConsideringWideStringComparitor::compare(const char16_t* aBegin,
                                                        const char16_t* aEnd,
                                                        const char16_t* bBegin,
                                                        const char16_t* bEnd) {
    tFoldedCursor a(aBegin, aEnd);
    tFoldedCursor b(bBegin, bEnd);
    for (;;) {
        tFoldedCursor::skipEqualUnits(a, b);
        char16_t au = 0;
        char16_t bu = 0;
        const bool hasA = a.next(au);
        const bool hasB = b.next(bu);
        if (!hasA) return hasB ? -1 : 0;
        if (!hasB) return 1;
        if (au != bu) return au < bu ? -1 : 1;
    }
}

int64_t tLocaleConsideringWideStringComparitor::find(const char16_t* text, std::size_t length,
                                                     std::size_t start, const char16_t* pattern,
                                                     std::size_t patternLength) {
    if (start >= length) return -1;

    // The folded units of the pattern's first units: at least 3 unless it ends first.
    char16_t leading[5] = {};
    uint8_t leadingCount = 0;
    for (std::size_t i = 0; i < patternLength && leadingCount < 3; ++i) {
        const tFolded folded = foldUnit(pattern[i]);
        for (uint8_t k = 0; k < folded.count; ++k) leading[leadingCount++] = folded.units[k];
    }
    if (leadingCount == 0) return -1;

    const char16_t* textEnd = text + length;
    for (std::size_t p = start; p < length; ++p) {
        const char16_t unit = text[p];
        if (unit != leading[0]) {
            // A candidate's whole folding must equal the pattern's leading folded units.
            const tFolded folded = foldUnit(unit);
            if (folded.count > leadingCount) continue;
            bool same = true;
            for (uint8_t k = 0; k < folded.count && same; ++k) same = folded.units[k] == leading[k];
            if (!same) continue;
        }
        if (isFoldedPrefix(pattern, pattern + patternLength, text + p, textEnd))
            return static_cast<int64_t>(p);
    }
    return -1;
}

}  // namespace nQSTR100
