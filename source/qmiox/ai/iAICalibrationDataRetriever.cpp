/*
 * Holds the class frame of the retriever interface and its one shared helper, a parser for the
 * digits at the end of a channel name.
 */
#include "qmiox/ai/iAICalibrationDataRetriever.h"

#include <new>

#include "qmior/status.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(iAICalibrationDataRetriever, nQOBJ100::tObject)

namespace {
constexpr const char* kSourceFile = "iAICalibrationDataRetriever";
constexpr int32_t kErrCountTooLarge = -50175;
}  // namespace

uint32_t iAICalibrationDataRetriever::parseTrailingChannelNumber(const std::u16string& name,
                                                                 uint32_t& number,
                                                                 uint32_t& digitCount,
                                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    const std::size_t last = name.find_last_not_of(u"0123456789");
    // Covers an empty name as well as one made of digits alone.
    if (last == std::u16string::npos) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 43);
        return 0;
    }
    std::u16string suffix;
    try {
        suffix = name.substr(last + 1);
    } catch (const std::exception&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    if (suffix.empty()) {
        number = 0;
        return 0;
    }
    std::size_t firstSignificant = suffix.find_first_not_of(u'0');
    // For all zeros the last one counts as significant: "000" gives number 0 with digit count 3, a
    // single "0" gives digit count 0.
    if (firstSignificant == std::u16string::npos) firstSignificant = suffix.size() - 1;
    if (firstSignificant > 0) {
        if (suffix.size() > UINT32_MAX) nQVELR100::setCode(status, kErrCountTooLarge);
        digitCount = static_cast<uint32_t>(suffix.size());
    } else {
        digitCount = 0;
    }
    // Nine digits reach at most 999999999, which fits 32 bits; ten could overflow the sum below.
    // Leading zeros do not count here, so "ai007" passes with number 7 and digit count 3.
    if (suffix.size() - firstSignificant >= 10) {
        number = 0;
        return 0;
    }
    uint32_t value = 0;
    for (char16_t digit : suffix) value = value * 10 + static_cast<uint32_t>(digit - u'0');
    number = value;
    return 1;
}

}  // namespace nQVELX100
