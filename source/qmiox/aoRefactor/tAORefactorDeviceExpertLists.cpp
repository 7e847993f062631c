// The AO device expert's answers about the committed task: the control operations of its
// runtime parts per phase, its data terminal, and the per-channel values only the running DAC
// part knows.
#include <new>

#include "qexp/iTaskFacade.h"
#include "qmior/status.h"
#include "qmiox/aoRefactor/aoCounts.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/controlOperationAdders.h"
#include "qmiox/copyCoercedValue.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tControlOperation.h"

namespace nQVELX100 {

// ---- control lists --------------------------------------------------------------------------

void tAORefactorDeviceExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // The DAC comes first and the transfer parts last. addUncommitOperations works from the
    // transfer parts back to the DAC, so a part added to one list needs its place in the other.
    addOperation(adder, dac.primitiveID, kCommit, status);
    addIfCommitted(adder, waitForNextSampleClock, kCommit, status);
    mTiming->addCommitControlOperations(adder, status);
    if (status.code < 0) return;
    if (_isDMAPath()) {
        addOperation(adder, dmaWriter.primitiveID, kCommit, status);
        // The DMA expert is asked only while there is no error, and after the writer's own commit.
        // Mechanisms other than DMA and interrupts add no transfer operations to this list.
        if (status.code >= 0) mDMAExpert->addCommitOperations(adder, status);
    } else if (static_cast<int32_t>(mAnalysis.first308) == kInterrupts) {
        addOperation(adder, interruptWriter.primitiveID, kCommit, status);
        addIfCommitted(adder, userModeStream, kCommit, status);
        addIfCommitted(adder, kernelModeStream, kCommit, status);
    }
}

void tAORefactorDeviceExpert::addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mTiming->addStartOperationsFirst(adder, status);
    addIfCommitted(adder, waitForNextSampleClock, kStartFirstPhase, status);
    if (static_cast<int32_t>(mAnalysis.first308) == kInterrupts) {
        // The writer's two start phases enclose the streams: its first phase precedes them, and
        // its real start follows once both have been started. The DMA branch puts its expert's
        // operations between the writer's phases in the same way.
        addOperation(adder, interruptWriter.primitiveID, kStartFirstPhase, status);
        addOperation(adder, userModeStream.primitiveID, kStart, status);
        addOperation(adder, kernelModeStream.primitiveID, kStart, status);
        addOperation(adder, interruptWriter.primitiveID, kStart, status);
    } else if (_isDMAPath()) {
        addOperation(adder, dmaWriter.primitiveID, kStartFirstPhase, status);
        if (status.code >= 0) mDMAExpert->addStartOperations(adder, status);
        addOperation(adder, dmaWriter.primitiveID, kStart, status);
    }
    // The timing's operations are split in two, so that this last part starts only after the whole
    // data path has been started.
    if (status.code >= 0) mTiming->addStartOperationsLast(adder, status);
}

void tAORefactorDeviceExpert::addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mTiming->addStopOperationsFirst(adder, status);
    // Of the four control lists built here, only this one includes the immediate writer.
    addIfCommitted(adder, immediateWriter, kStop, status);
    if (_isDMAPath()) {
        addOperation(adder, dmaWriter.primitiveID, kStop, status);
        if (status.code >= 0) mDMAExpert->addStopOperations(adder, status);
        // The second stop phase must follow the DMA expert's operations, just as the interrupt
        // writer's follows the stop of both streams.
        addOperation(adder, dmaWriter.primitiveID, kStopSecondPhase, status);
    } else if (static_cast<int32_t>(mAnalysis.first308) == kInterrupts) {
        addOperation(adder, interruptWriter.primitiveID, kStop, status);
        addIfCommitted(adder, userModeStream, kStop, status);
        addIfCommitted(adder, kernelModeStream, kStop, status);
        addOperation(adder, interruptWriter.primitiveID, kStopSecondPhase, status);
    }
    if (status.code >= 0) mTiming->addStopOperationsLast(adder, status);
}

void tAORefactorDeviceExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (_isDMAPath()) {
        // Here the expert comes before the writer, the reverse of the commit order.
        mDMAExpert->addUncommitOperations(adder, status);
        addOperation(adder, dmaWriter.primitiveID, kUncommit, status);
    } else if (static_cast<int32_t>(mAnalysis.first308) == kInterrupts) {
        addIfCommitted(adder, userModeStream, kUncommit, status);
        addIfCommitted(adder, kernelModeStream, kUncommit, status);
        addOperation(adder, interruptWriter.primitiveID, kUncommit, status);
    }
    if (status.code >= 0) mTiming->addUncommitControlOperations(adder, status);
    addIfCommitted(adder, waitForNextSampleClock, kUncommit, status);
    addOperation(adder, dac.primitiveID, kUncommit, status);
}

// ---- terminal -------------------------------------------------------------------------------

void tAORefactorDeviceExpert::addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder,
                                           uint32_t& provided, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Set before the branches, so outside the DMA path the answer is 1 even when there is no data
    // terminal to add.
    provided = 1;
    if (_isDMAPath())
        mDMAExpert->addTerminals(adder, provided, status);
    else if (mDataTerminal)
        adder.add(*mDataTerminal, status);
}

// ---- on-demand retrieval --------------------------------------------------------------------

void tAORefactorDeviceExpert::retrieveAttribute(nQEXP200::iAttribute& attribute,
                                                nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // 10730 and 10732 ask the running DAC part, while 10731 and 10733 only hand out the names
    // which those reads left behind. The flags must therefore be read before the matching names.
    switch (attribute.getID()) {
        case 10730:
            _retrieveChannelFlags(m10730, m10730Names, kRead10730, status);
            break;
        case 10732:
            _retrieveChannelFlags(m10732, m10732Names, kRead10732, status);
            break;
        case 10731:
            _retrieveChannelNames(m10731, m10730Names, status);
            break;
        case 10733:
            _retrieveChannelNames(m10733, m10732Names, status);
            break;
        default:
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                                kNotRetrievedLine);
            break;
    }
}

// The control fills a block with one 32-bit word per channel, in the order of mChannels. The
// attribute receives the OR of all words, and names collects the channels whose word is not zero.
void tAORefactorDeviceExpert::_retrieveChannelFlags(nQEXP200::tAttribute<uint32_t>& flags,
                                                    tOnDemandNames& names, uint32_t controlCode,
                                                    nQSTAT100::tStatus2& status) {
    // Only a read that got through all its channels makes the names fresh: a failed one must
    // not let the names of an earlier read pass for its own.
    names.fresh = 0;
    const uint64_t n = mChannels.size();
    // Four bytes per channel, checked before the size is narrowed to 32 bits: 2^30 channels would
    // need 2^32 bytes and are refused.
    const uint64_t blockBytes = saturatingProduct(4, n);
    if (n > kU32Maximum || blockBytes > kU32Maximum) {
        nQVELR100::setError(status, kErrCountTooLarge, kSourceFile, kRetrievalCountLine);
        return;
    }
    try {
        nQRTL100::tFixedSizeControlParameterBlock block(static_cast<uint32_t>(blockBytes));
        mFacade->executeControl(nQRTL100::tControlOperation{dac.primitiveID, controlCode}, nullptr,
                                &block, status);
        // After a failed control the block is not read, and the collected names are left alone;
        // fresh is already 0, so they cannot be handed out.
        if (status.code < 0) return;
        names.channels.clear();
        uint32_t value = 0;
        for (const auto& channel : mChannels) {
            uint32_t channelValue = 0;
            // Each word is read even if it turns out to be zero, because reading is what moves on
            // to the next channel's word. Words of 0, 1, 0 and 1 give a value of 1 and the names
            // of the second and fourth channels.
            block.readU32(channelValue, status);
            value |= channelValue;
            if (channelValue == 0) continue;
            names.channels.push_back(channel->getChannelName());
            // A name reports a failed allocation through a flag instead of throwing. Throwing here
            // brings it to the same handler as a failure of the vector or the block.
            if (names.channels.back().isAllocationFailed()) throw std::bad_alloc();
        }
        // Written only after the loop, so running out of memory while collecting names leaves the
        // attribute's value unchanged.
        coerceIfDifferent(flags, value, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kRetrievalNamesLine);
        return;
    }
    if (status.code >= 0) names.fresh = 1;
}

void tAORefactorDeviceExpert::_retrieveChannelNames(nQEXP200::tAttribute<tNameList>& list,
                                                    tOnDemandNames& names,
                                                    nQSTAT100::tStatus2& status) {
    // One read of the flags pays for one read of the names. Clearing fresh makes a second read of
    // the names fail until the flags are read again.
    if (names.fresh != 0) {
        list.setCoercedValue(names.channels, status);
        names.fresh = 0;
        return;
    }
    // An old list is emptied before the error is raised, so names from an earlier read do not
    // remain as the attribute's value. A list that is already empty is not written again.
    if (!list.peekCoercedValue().empty()) list.setCoercedValue({}, status);
    list.checkAllocation(status);
    nQVELR100::setError(status, kErrNamesNotFresh, kSourceFile, kNamesNotFreshLine);
}

}  // namespace nQVELX100
