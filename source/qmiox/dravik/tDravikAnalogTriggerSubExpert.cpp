/*
 * Turns the name of an analog trigger source into the selector of one of two inputs and keeps it
 * for getSourceSelector. setSource does the real work, with the terminal utilities and the owner's
 * device GUID to compare names. The other overrides check only that the object has been
 * initialized.
 */
#include "qmiox/dravik/tDravikAnalogTriggerSubExpert.h"

#include "qmior/status.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/terminalNames.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikAnalogTriggerSubExpert, iChipAnalogTriggerSubExpert)

namespace {
constexpr const char* kSourceFile = "qmiox/dravik/tDravikAnalogTriggerSubExpert";
// Used as the device when there is no owner, so that the comparison below still has a GUID to work
// with.
const nQOBJ100::tGUID kNoDevice;
}  // namespace

tDravikAnalogTriggerSubExpert::~tDravikAnalogTriggerSubExpert() = default;

void tDravikAnalogTriggerSubExpert::setSource(const tName& source,
                                              iTriggerAttributeDescriptionSetter&,
                                              nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    if (mTerminalUtilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 52);
        return;
    }
    const nQOBJ100::tGUID& device = mOwner != nullptr ? mOwner->getDeviceGUID() : kNoDevice;
    // The terminal utilities decide, with the device as context, whether two names mean the same
    // terminal; nonzero is a match. A source that is APFI1 gives 0 here and nonzero in the second
    // comparison, and the selector becomes 3.
    const uint32_t isAPFI0 = mTerminalUtilities->isSameTerminal(
        source.str(), terminalName(kTerminalAPFI0).str(), device, status);
    // The status is tested before the result, so a failed comparison is not taken for a mismatch.
    if (status.isFatal()) return;
    if (isAPFI0 != 0) {
        mSourceSelector = kSelectorAPFI0;
        return;
    }
    const uint32_t isAPFI1 = mTerminalUtilities->isSameTerminal(
        source.str(), terminalName(kTerminalAPFI1).str(), device, status);
    if (status.isFatal()) return;
    if (isAPFI1 != 0) {
        mSourceSelector = kSelectorAPFI1;
        return;
    }
    // Neither input matched. The selector keeps its last value, which is 1 if no source was ever
    // accepted.
    nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 71);
}

// Nothing of the circuit is shared or routed on this board: the rest only keeps the rule of
// an object used before its initialize.
void tDravikAnalogTriggerSubExpert::claimDigitalSource(const tName&,
                                                       iTriggerAttributeDescriptionSetter&,
                                                       nQSTAT100::tStatus2& status) {
    // The return value is dropped on purpose: the effect wanted is what the check leaves in the
    // status.
    _isReady(status, kSourceFile);
}

uint32_t tDravikAnalogTriggerSubExpert::getSourceSelector(nQSTAT100::tStatus2& status) {
    // The 0 for an object that is not ready differs from the initial 1 and from the two input
    // selectors, 2 and 3.
    return _isReady(status, kSourceFile) ? mSourceSelector : 0;
}

void tDravikAnalogTriggerSubExpert::updateSettings(nQSTAT100::tStatus2& status) {
    _isReady(status, kSourceFile);
}
void tDravikAnalogTriggerSubExpert::releaseSettings(nQSTAT100::tStatus2& status) {
    _isReady(status, kSourceFile);
}
void tDravikAnalogTriggerSubExpert::resetClaims(nQSTAT100::tStatus2& status) {
    _isReady(status, kSourceFile);
}
void tDravikAnalogTriggerSubExpert::addCommitControlOperations(tControlOperationAdder&,
                                                               nQSTAT100::tStatus2& status) {
    _isReady(status, kSourceFile);
}
void tDravikAnalogTriggerSubExpert::addUncommitControlOperations(tControlOperationAdder&,
                                                                 nQSTAT100::tStatus2& status) {
    _isReady(status, kSourceFile);
}

}  // namespace nQVELX100
