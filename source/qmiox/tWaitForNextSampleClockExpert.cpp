/*
 * Performs each wait by sending one of two prepared control operations to the runtime: one carries
 * a timeout in milliseconds, the other carries no block and serves a timeout equal to the last one
 * sent. The remembered timeout is the state that links successive waits, and initialize resets it.
 * An initialize that ended on a good status must come before a wait, or the wait sets an error
 * instead of reaching the runtime.
 */
#include "qmiox/tWaitForNextSampleClockExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/convertTimeout.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tWaitForNextSampleClockExpert, nQEXP200::iWaitForNextSampleClockExpert)

uint32_t waitCodeFlag(int32_t code) {
    const uint32_t bits = static_cast<uint32_t>(code);
    const uint32_t negated = 0u - bits;
    const uint32_t mask = tWaitForNextSampleClockExpert::kCodeFlagMask;
    // For example, 209792 (0x33380) matches as it stands and -209792 matches after negation; bits
    // outside the mask do not matter.
    return ((bits & mask) == mask || (negated & mask) == mask) ? 1 : 0;
}

tWaitForNextSampleClockExpert::tWaitForNextSampleClockExpert() = default;
tWaitForNextSampleClockExpert::~tWaitForNextSampleClockExpert() = default;

void tWaitForNextSampleClockExpert::initialize(uint32_t primitiveID,
                                               nQRTX220::iPrimitiveSettingsManager* runtime,
                                               nQSTAT100::tStatus2& status) {
    // Cleared first, so that a repeated initialize that fails leaves waits refused.
    mReady = false;
    mPrimitiveID = primitiveID;
    mRuntime = runtime;
    mLastTimeout = kNoTimeoutSent;
    mWaitWithPreviousTimeout.reset();
    mWaitWithNewTimeout.reset();
    try {
        mWaitWithPreviousTimeout = std::make_unique<nQRTL100::tControlOperation>();
        mWaitWithNewTimeout = std::make_unique<nQRTL100::tControlOperation>();
    } catch (const std::bad_alloc&) {
        // When the second allocation throws, the first operation is dropped too, so both exist or
        // neither does.
        mWaitWithPreviousTimeout.reset();
        mWaitWithNewTimeout.reset();
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    if (status.code < 0) return;
    *mWaitWithPreviousTimeout = {primitiveID, kWaitWithPreviousTimeout};
    *mWaitWithNewTimeout = {primitiveID, kWaitWithNewTimeout};
    mReady = true;
}

void tWaitForNextSampleClockExpert::waitForNextSampleClock(double timeoutSeconds,
                                                           uint32_t* codeFlag,
                                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!mReady || mRuntime == nullptr || !mWaitWithPreviousTimeout || !mWaitWithNewTimeout) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, kNotInitializedLine);
    } else if (timeoutSeconds == mLastTimeout) {
        // No block is needed, since an earlier wait already sent this timeout.
        mRuntime->control(*mWaitWithPreviousTimeout, nullptr, nullptr, status);
    } else {
        try {
            const uint32_t milliseconds = convertTimeout(timeoutSeconds, status);
            nQRTL100::tFixedSizeControlParameterBlock block(4);
            block.writeU32(milliseconds, status);
            // A timeout that did not convert never reaches the part, so the part does not
            // hold it: the next wait with it must convert (and fail) again.
            if (status.code >= 0) mLastTimeout = timeoutSeconds;
            mRuntime->control(*mWaitWithNewTimeout, &block, nullptr, status);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
    }
    // Computed from the status after the wait, so an error set above counts too. A call entered
    // with an error has already returned and leaves the flag unwritten.
    if (codeFlag != nullptr) *codeFlag = waitCodeFlag(status.code);
}

}  // namespace nQVELX100
