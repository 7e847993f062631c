// The auto-zero rules of an AI channel, a part that reports under its own source name.
#include <new>
#include <vector>

#include "qmior/status.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/terminalNames.h"

namespace nQVELX100 {

// Turns the auto-zero attribute 5984 into the channel's front-end code. For an external terminal
// the user's desired value is mapped directly, and a value outside the three cases gives an error
// and 0. For the two internal terminals the answer is 0: an explicit request for another mode is
// refused, and a mode nobody requested is coerced to none instead.
uint32_t tAIChannelExpert::getAutoZeroCode(nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return 0;
    constexpr int32_t kEveryRow = 10164;
    constexpr int32_t kNone = 10230;
    constexpr int32_t kOnce = 10244;
    const tName& terminal = mTerminal.getPhysicalTerminalName();
    const bool internal = terminal == terminalName(kTerminalCJTemp) ||
                          terminal == terminalName(kTerminalAIGndVsAIGnd);
    if (!internal) {
        switch (m5984.getUserDesiredValue()) {
            case kEveryRow:
                return 2;
            case kNone:
                return 0;
            case kOnce:
                return 1;
            default:
                nQVELR100::setError(status, nQVELR100::kErrNotSupported, kAutoZeroSourceFile,
                                    kAutoZeroUnknownLine);
                return 0;
        }
    }
    if (m5984.getState() == nQEXP200::iAttribute::kStateRequested &&
        m5984.getUserDesiredValue() != kNone) {
        try {
            const std::vector<int32_t> valid = {kNone};
            nQSTAT100::tStatus2 local;
            // The description gives the error the refused value, the attribute and the one value
            // allowed; its own status is merged in only after -200077 has been set.
            const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<int32_t> description(
                m5984.getUserDesiredValue(), kAutoZeroID, valid, local);
            nQVELR100::setError(status, kErrValueNotAllowed, kAutoZeroSourceFile,
                                kAutoZeroInternalTerminalLine, &description);
            nQVELR100::mergeStatus(status, local);
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kAutoZeroSourceFile,
                                kAutoZeroListLine);
        }
        return 0;
    }
    // Reached without a request, or with a request for 10230 itself, so the attribute is brought
    // in line with the returned 0.
    coerceIfDifferent(m5984, kNone, status);
    return 0;
}

}  // namespace nQVELX100
