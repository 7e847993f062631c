// Brute-force references for the case-insensitive comparator: fold whole strings, then compare.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "caseFolding/caseFoldingTable.h"

namespace nQVELRU_TEST {

inline std::u16string foldAll(const std::u16string& text) {
    std::u16string folded;
    for (char16_t unit : text) {
        const auto f = nQSTR100::nCaseFolding::foldUnit(unit);
        folded.append(f.units, f.count);
    }
    return folded;
}

inline int32_t referenceCompare(const std::u16string& a, const std::u16string& b) {
    const int c = foldAll(a).compare(foldAll(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A position qualifies when its unit passes the candidate filter (its whole folding equals the
// pattern's leading folded units, of which at least 3 are collected unless the pattern ends)
// and the pattern's folding is a prefix of the text's folding from there.
inline int64_t referenceFind(const std::u16string& text, std::size_t start,
                             const std::u16string& pattern) {
    std::u16string leading;
    for (std::size_t i = 0; i < pattern.size() && leading.size() < 3; ++i)
        leading += foldAll(pattern.substr(i, 1));
    const std::u16string foldedPattern = foldAll(pattern);
    for (std::size_t p = start; p < text.size(); ++p) {
        const std::u16string unit = foldAll(text.substr(p, 1));
        const bool candidate =
            (!leading.empty() && text[p] == leading[0]) ||
            (unit.size() <= leading.size() && leading.compare(0, unit.size(), unit) == 0);
        if (candidate &&
            foldAll(text.substr(p)).compare(0, foldedPattern.size(), foldedPattern) == 0)
            return static_cast<int64_t>(p);
    }
    return -1;
}

}  // namespace nQVELRU_TEST
