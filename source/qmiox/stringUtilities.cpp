/*
 * Compares, formats and converts names and strings for the expert layer. The two conversions
 * between narrow and wide text report through a tStatusRecordScope opened on the caller's status,
 * while formatName has no status and leaves failure to be read from the name it returns.
 */
#include "qmiox/stringUtilities.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "qmior/nString.h"
#include "qmior/status.h"
#include "qmior/tStatusRecord.h"

namespace nQVELX100 {

namespace {
constexpr const char* kSourceFile = "qmiox/stringUtilities";
constexpr uint32_t kWidenLine = 52;
}  // namespace

bool tWideCStringLess::operator()(const char16_t* a, const char16_t* b) const {
    // A null pointer counts as length 0 and so sorts like an empty name.
    const auto length = [](const char16_t* s) {
        return s == nullptr ? 0 : std::char_traits<char16_t>::length(s);
    };
    return nQSTR100::tLocaleConsideringWideStringComparitor::compare(a, a + length(a), b,
                                                                     b + length(b)) < 0;
}

bool isNonEmptyName(const nQSTR100::tCaseInsensitiveBasicString<char16_t>& name) {
    return name.compare(u"", 0) != 0;
}

void narrowString(const std::u16string& source, std::string& result, nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tStatusRecordScope scope(status);
    nQVELR100::nQGLORN_1_0::nString::wideToNarrow(source, result, 0, scope.record());
}

nQSTR100::tCaseInsensitiveBasicString<char16_t> formatName(const char* format, ...) {
    constexpr std::size_t kCapacity = 64;
    char narrow[kCapacity];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(narrow, kCapacity, format, args);
    va_end(args);
    // After a failed format the buffer's content is not reliable, so the name becomes empty.
    // Otherwise vsnprintf has terminated the text within 64 bytes, which bounds the loop below.
    if (written < 0) narrow[0] = '\0';
    char16_t wide[kCapacity];
    std::size_t length = 0;
    for (; narrow[length] != '\0'; ++length)
        wide[length] = static_cast<char16_t>(static_cast<unsigned char>(narrow[length]));
    return nQSTR100::tCaseInsensitiveBasicString<char16_t>(wide, length);
}

void widenString(const std::string& source, std::u16string& result, nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tStatusRecordScope scope(status);
    // An earlier error leaves result untouched.
    if (scope.record().code < 0) return;
    try {
        result.assign(source.size(), u'\0');
        // Bytes are sign-extended here: 0xE9 becomes 0xFFE9, whereas formatName turns it into
        // 0x00E9.
        for (std::size_t i = 0; i < source.size(); ++i)
            result[i] = static_cast<char16_t>(static_cast<signed char>(source[i]));
    } catch (const std::exception&) {
        nQVELR100::nQGLORN_1_0::setStatusRecord(scope.record(), nQVELR100::kErrAllocationFailed,
                                                nQVELR100::kComponentName, kSourceFile, kWidenLine);
    }
}

}  // namespace nQVELX100
