// The utility library's string functions: narrow/wide conversion in a language's code page and
// wide formatting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "qmior/tStatusRecord.h"
#include "qstat/tStatus2.h"

namespace nQVELR100::nQGLORN_1_0::nString {

inline constexpr const char* kSourceFile = "nString";
inline constexpr int32_t kErrNarrowToWide = -200811;
inline constexpr int32_t kErrWideToNarrow = -200810;

// 0 (the system's default code page) for language 0, 1252, 932, 949 or 936 for languages 1 to 6,
// else 65535.
uint32_t codePageForLanguage(uint32_t language);

// Both convert the text up to its first NUL; nothing when the record holds an error.
void narrowToWide(const std::string& source, std::u16string& result, uint32_t language,
                  tStatusRecord& record);
void wideToNarrow(const std::u16string& source, std::string& result, uint32_t language,
                  tStatusRecord& record);

// printf-style formatting into a buffer of `capacity` characters; what does not fit is cut and
// the text is always terminated. %s and %ls take a wide text, %hs and %S a narrow one; the
// length modifier l is 32 bits wide (unsigned long), ll and I64 64 bits. Answers the characters
// written before the terminator.
std::size_t formatWide(char16_t* buffer, std::size_t capacity, const char16_t* format, ...);

}  // namespace nQVELR100::nQGLORN_1_0::nString

namespace nQVELR100 {

// narrowToWide in the system's code page, reporting into the status.
void toWideString(const std::string& source, std::u16string& result, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
