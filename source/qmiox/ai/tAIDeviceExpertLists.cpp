// The AI device expert's answers about the compiled task: its data terminal and the commit,
// start, stop and uncommit lists, its own entries interleaved with the timing expert's, the DMA
// expert's and the accessory sequence's.
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/controlOperationAdders.h"
#include "qsig/tAccessoryControlOperationSequence.h"

namespace nQVELX100 {

namespace {

// These codes tell the receiving primitive which transition an entry stands for; the same settings
// object is listed under different codes in the four lists below.
constexpr uint32_t kCommit = 1;
constexpr uint32_t kStart = 2;
constexpr uint32_t kStop = 3;
constexpr uint32_t kUncommit = 4;
// The subsystem can receive two start entries: this code early in the start list and kStart at its
// very end. The sample clock wait gets this one and no kStart.
constexpr uint32_t kStartFirstPhase = 4100;
// Follows kStop for the subsystem, once the accessory sequence's stop entries are in the list. For
// the sample clock wait it is the single stop entry.
constexpr uint32_t kStopSecondPhase = 4101;

}  // namespace

// On an early return provided keeps the caller's value. Past the guard it becomes 1 on both paths,
// but with a committed dmaTap mTerminal is not added and mTerminalChanged stays as it was.
void tAIDeviceExpert::addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder,
                                   uint32_t& provided, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    if (dmaTap.committed != 0) {
        // The DMA expert's terminals stand for the task's.
        provided = 1;
        mDMAExpert->addTerminals(adder, provided, status);
        return;
    }
    adder.add(mTerminal, status);
    mTerminalChanged = 0;
    provided = 1;
}

// addUncommitOperations lists the same parts in exactly the reverse order, so an entry added or
// moved here needs the matching change there. The status is tested once at the top and then handed
// on from call to call.
void tAIDeviceExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    if (mAccessorySequence) mAccessorySequence->addTriggerRoutingCommitOperations(adder, status);
    mTimingExpert->addCommitControlOperations(adder, status);
    if (mSinglePointFlag != 0) addIfCommitted(adder, waitForNextSampleClock, kCommit, status);
    addIfCommitted(adder, subsystem, kCommit, status);
    addIfCommitted(adder, userImmediateTap, kCommit, status);
    addIfCommitted(adder, userImmediateDMATap, kCommit, status);
    if (mAccessorySequence) mAccessorySequence->addScanningCommitOperations(adder, status);
    if (dmaTap.committed != 0) mDMAExpert->addCommitOperations(adder, status);
}

void tAIDeviceExpert::addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    addIfCommitted(adder, userModeStream, kStart, status);
    if (dmaTap.committed != 0) mDMAExpert->addStartOperations(adder, status);
    addIfCommitted(adder, subsystem, kStartFirstPhase, status);
    if (mAccessorySequence) {
        mAccessorySequence->addPreScanningStartOperations(adder, status);
        mAccessorySequence->addScanningStartOperations(adder, status);
    }
    if (mSinglePointFlag != 0)
        addIfCommitted(adder, waitForNextSampleClock, kStartFirstPhase, status);
    mTimingExpert->addStartOperations(adder, status);
    // Asked after the timing expert has added its own start entries. If the answer is yes, the
    // subsystem's codes in this list are 4100 and then 2, otherwise 4100 alone.
    if (mTimingExpert->needsSubsystemStart(status)) addIfCommitted(adder, subsystem, kStart, status);
}

// Runs the start list backwards except at its head: the timing expert comes before the subsystem's
// kStop, and that entry does not depend on needsSubsystemStart.
void tAIDeviceExpert::addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    mTimingExpert->addStopOperations(adder, status);
    addIfCommitted(adder, subsystem, kStop, status);
    if (mSinglePointFlag != 0)
        addIfCommitted(adder, waitForNextSampleClock, kStopSecondPhase, status);
    if (mAccessorySequence) {
        mAccessorySequence->addScanningStopOperations(adder, status);
        mAccessorySequence->addPostScanningStopOperations(adder, status);
    }
    addIfCommitted(adder, subsystem, kStopSecondPhase, status);
    if (dmaTap.committed != 0) mDMAExpert->addStopOperations(adder, status);
    addIfCommitted(adder, userModeStream, kStop, status);
}

void tAIDeviceExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    if (dmaTap.committed != 0) mDMAExpert->addUncommitOperations(adder, status);
    if (mAccessorySequence) mAccessorySequence->addScanningUncommitOperations(adder, status);
    addIfCommitted(adder, userImmediateDMATap, kUncommit, status);
    addIfCommitted(adder, userImmediateTap, kUncommit, status);
    addIfCommitted(adder, subsystem, kUncommit, status);
    if (mSinglePointFlag != 0) addIfCommitted(adder, waitForNextSampleClock, kUncommit, status);
    mTimingExpert->addUncommitControlOperations(adder, status);
    if (mAccessorySequence)
        mAccessorySequence->addTriggerRoutingUncommitOperations(adder, status);
}

}  // namespace nQVELX100
