// Name and string helpers of the expert layer.
#pragma once
#include <string>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// The ordering of a name-keyed map: zero-terminated names without regard to case.
struct tWideCStringLess {
    bool operator()(const char16_t* a, const char16_t* b) const;
};

// True unless the name compares equal to the empty name.
bool isNonEmptyName(const nQSTR100::tCaseInsensitiveBasicString<char16_t>& name);

// The wide text in the system's code page, reporting into the status.
void narrowString(const std::u16string& source, std::string& result, nQSTAT100::tStatus2& status);

// A printf-style text of a narrow format and numbers, cut to 63 characters, as a name. Nothing
// is allocated before the name, so storage that cannot be had shows as the name's
// allocation-failed mark, never as a shorter text.
nQSTR100::tCaseInsensitiveBasicString<char16_t> formatName(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Each byte, taken as a signed char, becomes one UTF-16 unit; no code page is involved.
void widenString(const std::string& source, std::u16string& result, nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
