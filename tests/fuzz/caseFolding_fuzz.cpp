// Fuzz target: arbitrary UTF-16 pairs into the case-insensitive compare and find, checked
// against the fold-everything reference. Input: one byte that splits the remaining units into
// the two texts, one byte for the start position, then little-endian units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qexp/tLocaleConsideringWideStringComparitor.h"
#include "support/caseFoldingReference.h"

namespace nQVELRU_FUZZ {

inline void checkCaseFolding(const uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::size_t split = data[0];
    const std::size_t start = data[1];
    std::vector<char16_t> units;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::size_t cut = split < units.size() ? split : units.size();
    // Each text in a heap block of its exact length, so that a read past the end is caught.
    const std::vector<char16_t> a(units.begin(), units.begin() + cut);
    const std::vector<char16_t> b(units.begin() + cut, units.end());
    const std::u16string sa(a.begin(), a.end());
    const std::u16string sb(b.begin(), b.end());

    using nQSTR100::tLocaleConsideringWideStringComparitor;
    const int32_t ab = tLocaleConsideringWideStringComparitor::compare(
        a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    const int32_t ba = tLocaleConsideringWideStringComparitor::compare(
        b.data(), b.data() + b.size(), a.data(), a.data() + a.size());
    if (ab != nQVELRU_TEST::referenceCompare(sa, sb) || ba != -ab) std::abort();
    if (tLocaleConsideringWideStringComparitor::find(a.data(), a.size(), start, b.data(),
                                                     b.size()) !=
        nQVELRU_TEST::referenceFind(sa, start, sb))
        std::abort();
    if (tLocaleConsideringWideStringComparitor::find(b.data(), b.size(), start, a.data(),
                                                     a.size()) !=
        nQVELRU_TEST::referenceFind(sb, start, sa))
        std::abort();
}

}  // namespace nQVELRU_FUZZ

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nQVELRU_FUZZ::checkCaseFolding(data, size);
    return 0;
}
