#include "qmiox/stringUtilities.h"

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

void widenString(const std::string& source, std::u16string& result, nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tStatusRecordScope scope(status);
    if (scope.record().code < 0) return;
    try {
        result.assign(source.size(), u'\0');
        for (std::size_t i = 0; i < source.size(); ++i)
            result[i] = static_cast<char16_t>(static_cast<signed char>(source[i]));
    } catch (const std::exception&) {
        nQVELR100::nQGLORN_1_0::setStatusRecord(scope.record(), nQVELR100::kErrAllocationFailed,
                                                nQVELR100::kComponentName, kSourceFile, kWidenLine);
    }
}

}  // namespace nQVELX100
