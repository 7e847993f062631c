// The comparator of case-insensitive names. Declared by the string library and defined by the
// driver plug-in that uses it: no code of the stand-in libraries calls it, only the inline
// comparisons of tCaseInsensitiveBasicString, which compile into their callers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nQSTR100 {

class tLocaleConsideringWideStringComparitor {
  public:
    // -1, 0 or 1: the order of the two ranges' case foldings.
    static int32_t compare(const char16_t* aBegin, const char16_t* aEnd, const char16_t* bBegin,
                           const char16_t* bEnd);
    // The position of the first case-insensitive occurrence of the pattern at or after start,
    // or -1.
    static int64_t find(const char16_t* text, std::size_t length, std::size_t start,
                        const char16_t* pattern, std::size_t patternLength);
};

}  // namespace nQSTR100
