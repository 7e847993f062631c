/*
 * Arbitrates PFI0 between analog and digital triggers and manages the two lock-out routes.
 * setSource and claimDigitalSource record a use together with the trigger that holds it, and a
 * claim for the opposite use by a different trigger fails with a description of both.
 * updateSettings sets the routes, the commit and uncommit calls collect their control operations,
 * and releaseSettings gives the routes up. Claims and routes are separate state: neither changes
 * the other. initialize comes first, since the other operations begin with a readiness check.
 */
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/terminalNames.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tZORAAnalogTriggerSubExpert, iChipAnalogTriggerSubExpert)

namespace {

constexpr const char* kSourceFile = "qmiox/zora/tZORAAnalogTriggerSubExpert";
constexpr int32_t kErrPFI0InUse = -200330;
constexpr uint32_t kLineInitializeStorage = 62;

// Stands in when there is no owner. _device returns a reference, so the fallback has to outlive
// the call.
const nQOBJ100::tGUID kNoDevice;

// A route may have no strategy to release, so null is skipped. The route is marked dirty in either
// case.
void releaseRoute(tRouteExpert& route, nQSTAT100::tStatus2& status) {
    if (route.getStrategy() != nullptr) route.getStrategy()->release(status);
    route.setDirty(1);
}

}  // namespace

tZORAAnalogTriggerSubExpert::~tZORAAnalogTriggerSubExpert() = default;

const nQOBJ100::tGUID& tZORAAnalogTriggerSubExpert::_device() const {
    return mOwner != nullptr ? mOwner->getDeviceGUID() : kNoDevice;
}

void tZORAAnalogTriggerSubExpert::initialize(nQRTX220::iPrimitiveSettingsManager* manager,
                                             nQRTX220::iTerminalUtilities* utilities,
                                             tAnalogTriggerSubExpert* owner,
                                             iRouteSpecifierStrategyParamBlock* parameterBlock,
                                             nQSTAT100::tStatus2& status) {
    if (!mInitialization.begin(status, kSourceFile, kLineInitializedTwice)) return;
    // The scope object lives until the function returns, so it still exists when the catch block
    // below puts an allocation failure into the status.
    const tInitializationScope scope(mInitialization, status);
    _keep(utilities, owner);
    nQOBJ100::tObject* facade = manager;
    // Without an owner the routes get a null device pointer here, not the kNoDevice that _device
    // would return.
    const nQOBJ100::tGUID* device = owner != nullptr ? &owner->getDeviceGUID() : nullptr;
    try {
        mInputLockOut.initialize(facade, utilities, device, parameterBlock, status);
        mOutputLockOut.initialize(facade, utilities, device, parameterBlock, status);
    } catch (const std::bad_alloc&) {
        // What the routes made is theirs and goes with them.
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kLineInitializeStorage);
    }
}

// The holder is described first, then the trigger that asked.
void tZORAAnalogTriggerSubExpert::_reportPFI0Conflict(iTriggerAttributeDescriptionSetter& trigger,
                                                      uint32_t line, nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    // Both callers come here only after getPFI0User reported a use, which it does only while the
    // holder exists. Without a holder the description would cover just the asking trigger.
    if (iTriggerAttributeDescriptionSetter* holder = mPFI0Holder.get()) {
        holder->setTriggerTypeDescription(description);
        holder->setSourceDescription(description);
    }
    trigger.setTriggerTypeDescription(description);
    trigger.setSourceDescription(description);
    nQVELR100::setError(status, kErrPFI0InUse, kSourceFile, line, &description);
}

void tZORAAnalogTriggerSubExpert::setSource(const tName&,
                                            iTriggerAttributeDescriptionSetter& trigger,
                                            nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    // The holder changing its own use (it verifies again after a failed compile) is no
    // conflict.
    if (getPFI0User() == kPFI0Digital && getPFI0Holder() != &trigger) {
        _reportPFI0Conflict(trigger, 97, status);
        return;
    }
    // Use and holder are set together because getPFI0User needs both. A second analog trigger
    // takes over as holder without an error.
    mPFI0User = kPFI0Analog;
    mPFI0Holder.reset(&trigger);
}

void tZORAAnalogTriggerSubExpert::claimDigitalSource(const tName& terminal,
                                                     iTriggerAttributeDescriptionSetter& trigger,
                                                     nQSTAT100::tStatus2& status) {
    // Without terminal utilities the name cannot be compared with PFI0, so no claim is made and no
    // error is set.
    if (!_isReady(status, kSourceFile) || mTerminalUtilities == nullptr) return;
    const uint32_t same = mTerminalUtilities->isSameTerminal(
        terminal.str(), terminalName(kTerminalPFI0).str(), _device(), status);
    // Another terminal leaves the recorded claim as it is, even if the asking trigger holds PFI0.
    if (status.isFatal() || same == 0) return;
    if (getPFI0User() == kPFI0Analog && getPFI0Holder() != &trigger) {
        _reportPFI0Conflict(trigger, 121, status);
        return;
    }
    mPFI0User = kPFI0Digital;
    mPFI0Holder.reset(&trigger);
}

uint32_t tZORAAnalogTriggerSubExpert::getSourceSelector(nQSTAT100::tStatus2& status) {
    // The check serves only to report a missing initialization through the status; the selector is
    // 0 either way.
    _isReady(status, kSourceFile);
    return 0;
}

void tZORAAnalogTriggerSubExpert::updateSettings(nQSTAT100::tStatus2& status) {
    // The routes are set without looking at who holds PFI0, so the caller decides when analog
    // triggering is in use.
    if (!_isReady(status, kSourceFile)) return;
    mInputLockOut.setRoute(terminalName(kTerminalPFI0InputLockOut),
                           terminalName(kTerminalAnalogComparisonEvent), kSignalUnchanged, status);
    mOutputLockOut.setRoute(terminalName(kTerminalPFI0OutputLockOut),
                            terminalName(kTerminalAISafeStartTrigger), kSignalUnchanged, status);
}

// Gives up the routes only. The claim on PFI0 stays until resetClaims runs or the holder is gone.
void tZORAAnalogTriggerSubExpert::releaseSettings(nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    releaseRoute(mInputLockOut, status);
    releaseRoute(mOutputLockOut, status);
}

// Clears the claim only, so that triggers can claim PFI0 afresh in either use; the lock-out routes
// stay as they are.
void tZORAAnalogTriggerSubExpert::resetClaims(nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    mPFI0User = kPFI0Free;
    mPFI0Holder.reset();
}

void tZORAAnalogTriggerSubExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                             nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    mInputLockOut.addCommitControlOperations(adder, status);
    mOutputLockOut.addCommitControlOperations(adder, status);
}

void tZORAAnalogTriggerSubExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                               nQSTAT100::tStatus2& status) {
    if (!_isReady(status, kSourceFile)) return;
    mInputLockOut.addUncommitControlOperations(adder, status);
    mOutputLockOut.addUncommitControlOperations(adder, status);
}

}  // namespace nQVELX100
