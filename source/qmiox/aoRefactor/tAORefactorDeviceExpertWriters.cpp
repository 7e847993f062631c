// The AO device expert's writer and stream configuration for the path the compile chose: the
// buffer behaviour, the request condition, the DAC settings, the interrupt writer with its two
// buffer streams, the DMA writer with the DMA output expert, the immediate writer with the
// wait-for-next-sample-clock writer, the data terminal and the writer's timing fields.
#include <algorithm>
#include <cmath>
#include <new>

#include "qexp/iTaskFacade.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/aoCounts.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/sleepTimeMilliseconds.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

namespace {

using nQVELR100::nQGLORN_1_0::kItemAttributeID;
using nQVELR100::nQGLORN_1_0::kItemAttributeValue;
using nQVELR100::nQGLORN_1_0::kItemRequestedValue;
using nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;
using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;

// Names the attribute in conflict reports only; the mechanism the code acts on is the compile's
// choice in mAnalysis.first308.
constexpr nQATTR100::tAttributeID kTransferMechanismID = 308;
constexpr nQATTR100::tAttributeID kTransferWithoutFIFOID = 6177;
constexpr nQATTR100::tAttributeID kChannelCountID = 8577;
constexpr uint32_t kItemBlockAttribute = 166;
constexpr uint32_t kItemBufferSize = 84;
constexpr uint32_t kBehaviorWaitForInterrupt = 4;
constexpr uint32_t kBehaviorPoll = 2;
constexpr uint32_t kBehaviorYield = 3;
constexpr uint32_t kInterruptWriterConstant = 100000;
constexpr uint32_t kImmediateWriterFormat = 2;
// The DMA configuration block: keys and the two request codes of the transfer attribute.
constexpr uint32_t kDMATransferKey = 0x10003;
// Picked by _configureDMAPath when the chosen condition is "onboard memory empty"; the "half full
// or less" and "not full" conditions share the other code.
constexpr uint32_t kDMATransferOnEmpty = 0x1000D;
constexpr uint32_t kDMATransferOtherwise = 0x1000C;
constexpr uint32_t kDMAWordKey = 3;
constexpr uint32_t kDMAWordBytes = 4;
constexpr uint32_t kDMAAlignmentKey = 2;
constexpr uint32_t kDMAChannelsKey = 0;

// The request condition's code in the timing settings and the transfer threshold in samples.
struct tCondition {
    // 0 for empty, 1 for half full or less, 2 for not full. It stays -1 when the attribute's value
    // matches none of the three.
    int32_t code;
    // Counts samples over all channels together, not per channel, and is at least 1 by the time it
    // is turned into bytes.
    uint64_t threshold;
};

// Reports -50175 for a count beyond 32 bits; true when it fits.
bool fitsU32(uint64_t value, uint32_t line, nQSTAT100::tStatus2& status) {
    // The largest 32-bit value itself still fits. The error is already in the status when this
    // returns false, so a caller only has to return; the narrowing casts further down rely on this
    // test having been made first.
    if (value <= kU32Maximum) return true;
    nQVELR100::setError(status, tAORefactorDeviceExpert::kErrCountTooLarge,
                        tAORefactorDeviceExpert::kSourceFile, line);
    return false;
}

}  // namespace

// USB bulk counts as DMA here, so both mechanisms are configured through mDMAExpert and share each
// DMA branch in the buffered code.
bool tAORefactorDeviceExpert::_isDMAPath() const {
    const auto mechanism = static_cast<int32_t>(mAnalysis.first308);
    return mechanism == kDMA || mechanism == kUSBBulk;
}

// ---- buffer behaviour -----------------------------------------------------------------------

void tAORefactorDeviceExpert::_configureBufferBehavior(uint32_t hardwareTimed,
                                                       nQSTAT100::tStatus2& status) {
    // Settles how a writer waits for room in the buffer. A mode the user set is checked and
    // applied as it stands; otherwise a default is chosen, and a task that is unbuffered, not
    // hardware-timed or single point gets no behaviour at all. An error already in the status
    // makes this a no-op, as in the other steps, so callers can chain them.
    if (status.code < 0) return;
    // Read up front for both the user's yield and the default yield; the interrupt and poll modes
    // pass a null pointer instead and ignore it.
    const uint32_t sleep = sleepTimeMilliseconds(m8882.getCoercedValue(status));
    const uint64_t buffer = m6253.getCoercedValue(status);
    const bool singlePoint = mAnalysis.hardwareTimedSinglePoint != 0;
    // A wait mode the user set needs a buffered, hardware-timed task that is not single point.
    if (m8881.getState() != nQEXP200::iAttribute::kStateDefault) {
        if (hardwareTimed == 0 || buffer == 0 || singlePoint) {
            tConflictingAttributesStatusDescription description;
            description.addConflictingEnumAttribute(8881, m8881.getCoercedValue(status));
            description.addConflictingEnumAttribute(
                tAORefactorTimingExpert::kSampleTimingTypeID,
                mTiming->sampleTimingType().getCoercedValue(status));
            description.addConflictingEnumAttribute(
                tAORefactorTimingExpert::kAcquisitionTypeID,
                mTiming->acquisitionType().getCoercedValue(status));
            description.addConflictingU64Attribute(6253, buffer);
            description.addConflictingEnumAttribute(kTransferWithoutFIFOID,
                                                    static_cast<int32_t>(mAnalysis.first308));
            nQVELR100::setError(status, kErrWaitModeNotBuffered, kSourceFile,
                                kWaitModeNotBufferedLine, &description);
            return;
        }
        // The attribute's values and the behaviour codes are separate sets, so they are mapped one
        // by one. A value outside the three leaves the behaviour as it was.
        switch (m8881.getCoercedValue(status)) {
            case kWaitForInterrupt:
                _applyBufferBehavior(kBehaviorWaitForInterrupt, nullptr, status);
                break;
            case kPoll:
                _applyBufferBehavior(kBehaviorPoll, nullptr, status);
                break;
            case kYield:
                _applyBufferBehavior(kBehaviorYield, &sleep, status);
                break;
            default:
                break;
        }
        return;
    }
    // A buffered timed task yields by default.
    if (hardwareTimed != 0 && buffer != 0 && !singlePoint) {
        _applyBufferBehavior(kBehaviorYield, &sleep, status);
        // Writes the chosen mode back, so that the attribute agrees with the behaviour just
        // applied.
        coerceIfDifferent(m8881, kYield, status);
    }
}

// Routes the behaviour to whichever object carries the buffer: the user-mode stream for
// interrupts, the DMA expert for DMA and USB bulk. With programmed I/O neither branch is taken and
// nothing changes. A null sleep time leaves the one already set in place.
void tAORefactorDeviceExpert::_applyBufferBehavior(uint32_t behavior,
                                                   const uint32_t* sleepMilliseconds,
                                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (static_cast<int32_t>(mAnalysis.first308) == kInterrupts) {
        // This only changes the stream's settings; userModeStream.commit is called later, in
        // _configureInterruptPath.
        userModeStream.settings.setBehavior(behavior);
        if (sleepMilliseconds != nullptr) userModeStream.settings.setSleepTime(*sleepMilliseconds);
    } else if (_isDMAPath()) {
        mDMAExpert->setWaitBehavior(behavior, status);
        if (sleepMilliseconds != nullptr) mDMAExpert->setSleepTimeMs(*sleepMilliseconds, status);
    }
}

// ---- request condition ----------------------------------------------------------------------

void tAORefactorDeviceExpert::_chooseRequestCondition(uint64_t& interruptChunk, uint64_t n,
                                                      uint64_t onboardPerChannel,
                                                      uint64_t halfPerChannel,
                                                      nQSTAT100::tStatus2& status) {
    // Settles two linked figures: the condition on which the onboard memory asks for data, stored
    // in first6204, and for the interrupt path the number of samples moved per interrupt. The
    // per-channel sizes come from _configureBufferedWriter, which turns the condition into a code
    // and threshold afterwards.
    if (status.code < 0) return;
    const uint64_t buffer = m6253.getCoercedValue(status);
    const auto* onboard = mModel->analogOutput->component;
    const bool interrupts = static_cast<int32_t>(mAnalysis.first308) == kInterrupts;
    // Without a condition asked for, the memory's condition follows the path and the buffer.
    if (!_anyChannelRequests(6204)) {
        int32_t condition = _isDMAPath() ? kOnboardMemoryNotFull : kOnboardMemoryHalfFullOrLess;
        // A buffer smaller than the onboard memory cannot refill it in one go unless its data is
        // regenerated, so a weaker demand is chosen. With 8191 onboard and a half of 4095, a
        // buffer of 5000 gives "half full or less" and one of 1000 gives "empty"; a buffer of
        // 10000 keeps the path's default.
        if (buffer < onboardPerChannel && mAnalysis.regeneration == 0)
            condition =
                buffer > halfPerChannel ? kOnboardMemoryHalfFullOrLess : kOnboardMemoryEmpty;
        mAnalysis.first6204 = static_cast<uint32_t>(condition);
    } else if (onboard != nullptr && interrupts) {
        // Deep onboard memory cannot be fed by interrupts on a condition the user set.
        tGenericStatusDescription description;
        description.addGUIDItem(mDevice);
        description.addPropertyIDItem(kItemAttributeID, 6204);
        nQVELR100::setError(status, kErrDeepMemoryInterrupts, kSourceFile,
                            kDeepMemoryInterruptsLine, &description);
        return;
    }
    // On the DMA path the chunk keeps the caller's value of 1, which that path does not use.
    if (!interrupts) return;
    // The interrupt chunk for the condition, even where the FIFO takes samples in pairs.
    const auto condition = static_cast<int32_t>(mAnalysis.first6204);
    // An empty memory gets one sample for each channel; the other conditions get the half share
    // times the channel count. With 4 channels and a half share of 4095 that is 4 against 16380
    // samples.
    if (condition == kOnboardMemoryEmpty)
        interruptChunk = n;
    else if (condition == kOnboardMemoryHalfFullOrLess || condition == kOnboardMemoryNotFull)
        interruptChunk = saturatingProduct(
            onboard != nullptr ? uint64_t{mMemory.halfMemoryShare} : halfPerChannel, n);
    else
        interruptChunk = saturatingProduct(n, halfPerChannel);
    // An odd chunk would split a pair. For "empty" it is rounded up, so 3 channels give 4; for the
    // others it is rounded down, so 3 channels with a half share of 5 give 14 instead of 15 and
    // the chunk stays within the half share.
    if (mModel->analogOutput->indexBound > 1 && interruptChunk % 2 != 0) {
        if (condition == kOnboardMemoryEmpty)
            ++interruptChunk;
        else
            --interruptChunk;
    }
    // A half share of zero, or a chunk of 1 rounded down, arrives here as 0; a chunk of no samples
    // would make the interrupt writer's transfer empty.
    if (interruptChunk == 0) interruptChunk = 1;
    // Without regeneration the whole buffer must hold at least one chunk. Take 2 channels, a half
    // share of 4095 and a requested "half full or less": the chunk is 8190, so a buffer of 4000
    // per channel, 8000 in all, is refused. Left to the default with 8191 onboard, the same buffer
    // would get "empty" and a chunk of 2.
    if (saturatingProduct(buffer, n) < interruptChunk && mAnalysis.regeneration == 0)
        nQVELR100::setError(status, kErrBufferBelowChunk, kSourceFile, kBufferBelowChunkLine);
}

// ---- buffered writer ------------------------------------------------------------------------

void tAORefactorDeviceExpert::_fillDACSettings(uint32_t mode, const uint32_t* scaledForWriter,
                                               nQSTAT100::tStatus2& status) {
    // Rebuilds the DAC channel list from nothing, in the order of mChannels, so that channels of
    // an earlier compile do not linger. It does not commit; each caller does that itself. The loop
    // ends at the first channel that fails.
    dac.settings.clearChannels(status);
    for (std::size_t i = 0; i < mChannels.size() && status.code >= 0; ++i) {
        dac.settings.addChannel(mChannels[i]->getDACRecord(mode, status), status);
        // The unbuffered path knows its writer by now and scales here. The buffered path passes
        // null, because its writer ID comes from the interrupt or DMA configuration that runs
        // later, and it scales in a loop of its own at the end. Channel i is given 2 * i, so three
        // channels get 0, 2 and 4.
        if (scaledForWriter != nullptr)
            mChannels[i]->configureOutputScaling(*scaledForWriter, static_cast<uint32_t>(2 * i),
                                                 status);
    }
}

// Makes sure a finite task moves whole alignment units, counted over all channels. With an
// alignment of 2 and 3 channels, 5 samples per channel make 15 and are refused, while 6 make 18
// and pass. Continuous tasks and models with an alignment of 1 or less are not checked. Both
// buffered paths call it before they change their own settings.
void tAORefactorDeviceExpert::_checkSampleAlignment(bool continuous, nQSTAT100::tStatus2& status) {
    const uint32_t alignment = mModel->analogOutput->indexBound;
    if (status.code < 0 || continuous || alignment <= 1) return;
    const uint64_t n = mChannels.size();
    // The sample count stands before the buffer size, and the loop returns at the first misfit, so
    // when both are misaligned only the sample count is reported.
    const struct {
        nQATTR100::tAttributeID id;
        uint64_t perChannel;
        int32_t code;
        uint32_t line;
    } checks[] = {
        {tAORefactorTimingExpert::kSamplesPerChannelID,
         mTiming->samplesPerChannel().getCoercedValue(status), kErrSamplesNotAligned,
         kSamplesNotAlignedLine},
        {6253, m6253.getCoercedValue(status), kErrBufferNotAligned, kBufferNotAlignedLine},
    };
    for (const auto& check : checks) {
        if (saturatingProduct(check.perChannel, n) % alignment == 0) continue;
        tGenericStatusDescription description;
        // Building the report uses a status of its own, so that trouble there cannot take the
        // place of the alignment error set below.
        nQSTAT100::tStatus2 local;
        description.addPropertyIDItem(kItemAttributeID, check.id);
        addU64ReportItem(description, kItemAttributeValue, check.perChannel, local);
        // The channel count is part of the report because it is a factor of the product tested:
        // the same per-channel figure may pass with another number of channels.
        description.addPropertyAndEnumValue(kChannelCountID, static_cast<int32_t>(n));
        nQVELR100::setError(status, check.code, kSourceFile, check.line, &description);
        return;
    }
}

// Sets up a task with a buffer. The order matters: conflicts are refused before anything is
// withdrawn, the DAC settings are committed, the request condition is chosen, one of the two
// transfer paths is configured from it and yields the writer ID, and only then are the timing
// record filled and the channels scaled, since scaling needs that ID.
void tAORefactorDeviceExpert::_configureBufferedWriter(const nQRTL100::tEnvironmentID& kernel,
                                                       const nQRTL100::tEnvironmentID& user,
                                                       nQSTAT100::tStatus2& status) {
    (void)kernel;
    if (status.code < 0) return;
    const auto mechanism = static_cast<int32_t>(mAnalysis.first308);
    // A buffer needs a transfer, and writing from onboard memory (6287) has none.
    if (mechanism == kProgrammedIO) {
        tConflictingAttributesStatusDescription description;
        description.addConflictingU64Attribute(6253, m6253.getCoercedValue(status));
        description.addConflictingEnumAttribute(kTransferMechanismID, kProgrammedIO);
        nQVELR100::setError(status, kErrBufferWithoutTransfer, kSourceFile,
                            kBufferWithoutTransferLine, &description);
        return;
    }
    if (mAnalysis.first6287 != 0) {
        tConflictingAttributesStatusDescription description;
        description.addConflictingU32Attribute(6287, mAnalysis.first6287);
        description.addConflictingEnumAttribute(kTransferMechanismID, mechanism);
        nQVELR100::setError(status, kErrOnboardOnlyBuffered, kSourceFile, kOnboardOnlyBufferedLine,
                            &description);
        return;
    }
    // The buffered path takes the place of the immediate one.
    immediateWriter.remove(status);
    waitForNextSampleClock.remove(status);
    // Mode 1 asks the channels for their buffered DAC record; the unbuffered path uses 0 or 2. No
    // writer is passed because none is known yet.
    _fillDACSettings(1, nullptr, status);
    dac.commit(status);
    if (status.code < 0) return;
    // The onboard share per channel, and half of it, as the condition needs them.
    const uint64_t n = mChannels.size();
    const uint64_t onboardSize = m8971.getCoercedValue(status);
    if (!fitsU32(onboardSize, kWriterCountLine, status)) return;
    const bool dma = _isDMAPath();
    // On the DMA path with divisibleA at zero, one more sample per channel is counted. The
    // comparison in _chooseRequestCondition then shifts by one: with 4096 onboard, a buffer of
    // exactly 4096 counts as smaller than the onboard memory.
    const uint64_t onboardPerChannel = onboardSize + (dma && mMemory.divisibleA == 0 ? 1 : 0);
    // Integer halving, so 8191 gives 4095. The cap by the memory's half share comes next and the
    // lift to at least 1 after it, so that neither an onboard size of 1 nor a share of 0 leaves
    // zero. The DMA extra is added last: 4095 becomes 4096 when divisibleB is zero.
    uint64_t halfPerChannel = onboardSize / 2;
    if (mModel->analogOutput->component != nullptr)
        halfPerChannel = std::min<uint64_t>(halfPerChannel, mMemory.halfMemoryShare);
    halfPerChannel =
        std::max<uint64_t>(halfPerChannel, 1) + (dma && mMemory.divisibleB == 0 ? 1 : 0);
    uint64_t interruptChunk = 1;
    _chooseRequestCondition(interruptChunk, n, onboardPerChannel, halfPerChannel, status);
    if (status.code < 0) return;
    // The condition's code and threshold in samples.
    tCondition condition{-1, 1};
    // Turns the attribute's value into the small code that the timing record and the interrupt
    // path use, with a threshold over all channels. With 4 channels and a half of 4095, "half full
    // or less" gives code 1 and 16380 samples. A value that matches no case keeps code -1 and a
    // threshold of 1.
    switch (static_cast<int32_t>(mAnalysis.first6204)) {
        case kOnboardMemoryEmpty:
            condition = {0, 1};
            break;
        case kOnboardMemoryHalfFullOrLess:
            condition = {1, saturatingProduct(n, halfPerChannel)};
            break;
        case kOnboardMemoryNotFull:
            condition = {2, saturatingProduct(n, onboardSize)};
            if (!fitsU32(condition.threshold, kWriterCountLine, status)) return;
            break;
        default:
            break;
    }
    // An onboard size of zero gives a zero product under "not full"; the threshold is raised so
    // that a request stands for at least one sample.
    if (condition.threshold == 0) condition.threshold = 1;
    // Only the interrupt path takes this figure; the DMA path works from first6204 itself.
    const uint64_t thresholdBytes = saturatingProduct(condition.threshold, mMemory.bytesPerSample);
    // Starts as "no primitive" and is filled by the path configured next. That ID ties the
    // channels' scaling to the writer at the end of this method.
    uint32_t writerID = tSettingsManager<nQVELR100::tAO_DACSettings>::kNoPrimitiveID;
    if (mechanism == kInterrupts)
        _configureInterruptPath(interruptChunk, condition.code, thresholdBytes, user, writerID,
                                status);
    else if (dma)
        _configureDMAPath(writerID, status);
    if (status.code < 0) return;
    // The timing settings of a buffered task.
    auto& record = mTiming->getSettingsManager().settings.record;
    // Refused before the record is touched: a DAC index list marked as failed cannot be relied on.
    if (record.dacIndexesAllocationFailed) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kTimingListLine);
        return;
    }
    record.buffered = 1;
    // DMA and USB bulk record 2, the code of "not full", whichever condition was chosen for the
    // transfer.
    record.requestCondition = dma ? 2 : condition.code;
    // The DMA configuration has used the chosen condition; the DMA and USB paths run with
    // "not full" from here on.
    if (dma) mAnalysis.first6204 = static_cast<uint32_t>(kOnboardMemoryNotFull);
    record.attribute6202Value = mAnalysis.first6202;
    record.constant19 = 1;
    record.constant20 = 0;
    // Built aside: a list that cannot be had fails this compile and leaves the record's list
    // whole, so the next compile is not refused for it.
    try {
        std::vector<uint32_t> indexes;
        for (const auto& channel : mChannels) indexes.push_back(channel->getDACIndex());
        // A swap cannot throw, so the record holds either its old list or the complete new one, in
        // the order of mChannels.
        record.dacIndexes.swap(indexes);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kTimingListLine);
        return;
    }
    // Each channel scales for the writer.
    for (std::size_t i = 0; i < mChannels.size() && status.code >= 0; ++i)
        mChannels[i]->configureOutputScaling(writerID, static_cast<uint32_t>(2 * i), status);
}

// Builds a chain of three primitives: the kernel-mode stream, the user-mode stream laid over it
// and the interrupt writer. The sizes are worked out in 64 bits and tested before each narrowing
// to 32. On success the task's data terminal points at the user-mode stream, whose ID is handed
// back in writerID; on a failure writerID stays as the caller set it.
void tAORefactorDeviceExpert::_configureInterruptPath(
    uint64_t interruptChunk, int32_t conditionCode, uint64_t thresholdBytes,
    const nQRTL100::tEnvironmentID& user, uint32_t& writerID, nQSTAT100::tStatus2& status) {
    // The interrupt path takes the place of the DMA one.
    if (mPaths.dma != 0) {
        dmaWriter.remove(status);
        mDMAExpert->release(status);
    }
    const bool continuous =
        mTiming->acquisitionType().getCoercedValue(status) == tAORefactorTimingExpert::kContinuous;
    _checkSampleAlignment(continuous, status);
    if (status.code < 0) return;
    const uint64_t n = mChannels.size();
    const uint64_t bytesPerSample = mMemory.bytesPerSample;
    const uint64_t buffer = m6253.getCoercedValue(status);
    const uint64_t onboardSize = m8971.getCoercedValue(status);
    const uint64_t samplesPerChannel = mTiming->samplesPerChannel().getCoercedValue(status);
    // The size of a finite task over all channels: 1000 samples of 2 bytes on 4 channels make 8000
    // bytes. It caps the request and the block below when the task is not continuous.
    const uint64_t taskBytes = saturatingProduct(samplesPerChannel, bytesPerSample, n);
    // One aggregate is one sample from each channel, 8 bytes for 4 channels of 2 bytes. It is also
    // the raw data width of the terminal.
    const uint64_t aggregateBytes = saturatingProduct(bytesPerSample, n);
    const uint32_t onboardOnly = mAnalysis.first6202;
    const uint32_t timingID = mTiming->getTimingPrimitiveID();
    // The user-mode stream over the kernel buffer; its request condition is in bytes.
    auto& stream = userModeStream.settings;
    // The kernel stream's ID is used here although that stream is committed after this one, so the
    // link does not wait for its commit.
    stream.setKernelPrimitiveID(kernelModeStream.primitiveID);
    if (!fitsU32(buffer, kWriterCountLine, status) ||
        !fitsU32(aggregateBytes, kWriterCountLine, status))
        return;
    // Counted in aggregates, so the per-channel buffer size goes in without being multiplied by
    // the channel count.
    stream.setMainBufferSizeInSampleAggregates(static_cast<uint32_t>(buffer));
    stream.setSampleAggregateSizeInBytes(static_cast<uint32_t>(aggregateBytes));
    stream.setIsRegenerationFromMainBufferAllowed(mAnalysis.regeneration);
    stream.setAccessorDeployment(1);
    stream.setUseOnlyOnboardMemory(onboardOnly);
    // The stream follows the timing primitive's count of produced samples only when data is
    // streamed from the main buffer; with onboard memory alone this link is not set.
    if (onboardOnly == 0) {
        stream.setSampleAggregatesProducedPrimitiveID(timingID);
        stream.setSampleAggregatesProducedControlCode(kSamplesProducedControl);
    }
    // Starts from the threshold. With onboard memory alone the request covers the whole buffer,
    // and a finite task caps it at its own size: a threshold of 32760 bytes drops to 8000 for an
    // 8000-byte task, which could not supply more.
    uint64_t requestBytes = thresholdBytes;
    if (onboardOnly != 0)
        requestBytes = saturatingProduct(buffer, bytesPerSample, n);
    else if (!continuous)
        requestBytes = std::min(requestBytes, taskBytes);
    // Tested after the cap, so a large threshold does not fail a short finite task.
    if (!fitsU32(requestBytes, kWriterCountLine, status)) return;
    stream.setDeviceFIFOTransferRequestConditionInBytes(static_cast<uint32_t>(requestBytes));
    // Set before the first commit, so that a later compile withdraws whatever of this path got
    // into the runtime.
    mPaths.interrupt = 1;
    // Asked once, before the commit and acceptChanges, and then passed to all three commits, so
    // that the kernel stream and the writer act on the same answer as the user-mode stream.
    const uint32_t linksModified = stream.requiresModifiedLinks();
    userModeStream.commit(status, linksModified);
    if (status.code < 0) return;
    // Reached only after a successful commit; when the commit fails, the changes are not marked as
    // accepted.
    stream.acceptChanges();
    kernelModeStream.settings.setAccessorDeployment(1);
    kernelModeStream.commit(status, linksModified);
    if (status.code < 0) return;
    kernelModeStream.settings.acceptChanges();
    // The interrupt writer's block: the whole buffer when only onboard memory is used, the chunk
    // on an empty memory, else the onboard memory, no more than the task.
    uint64_t blockBytes = 0;
    if (onboardOnly != 0) {
        blockBytes = saturatingProduct(buffer, bytesPerSample, n);
    } else if (conditionCode == 0) {
        blockBytes = saturatingProduct(aggregateBytes, interruptChunk);
    } else {
        // For example, 8191 onboard samples of 2 bytes on 4 channels make 65528 bytes, and a
        // finite task of 8000 bytes brings the block down to 8000.
        blockBytes = saturatingProduct(onboardSize, bytesPerSample, n);
        if (!continuous) blockBytes = std::min(blockBytes, taskBytes);
    }
    // The chunk already counts samples over all channels, so it is multiplied by the sample size
    // alone and not by the aggregate size.
    const uint64_t transferBytes = saturatingProduct(bytesPerSample, interruptChunk);
    const uint64_t fifoFigure = saturatingProduct(mModel->analogOutput->indexBound, bytesPerSample);
    // All three figures are tested before the first field is written, so a count that is too large
    // leaves the writer's settings as they were.
    if (!fitsU32(transferBytes, kWriterCountLine, status) ||
        !fitsU32(fifoFigure, kWriterCountLine, status) ||
        !fitsU32(blockBytes, kWriterCountLine, status))
        return;
    auto& writer = interruptWriter.settings;
    writer.taskBytes = taskBytes;
    writer.transferBytes = static_cast<uint32_t>(transferBytes);
    writer.fifoFigure = static_cast<uint32_t>(fifoFigure);
    writer.constant = kInterruptWriterConstant;
    writer.continuous = continuous ? 1 : 0;
    writer.onBoardOnly = onboardOnly;
    writer.blockBytes = static_cast<uint32_t>(blockBytes);
    // Taken from first6204 itself. The rewrite of that field to "not full" concerns the DMA paths
    // only, so here it still holds the condition chosen for this task.
    writer.notFullCondition =
        static_cast<int32_t>(mAnalysis.first6204) == kOnboardMemoryNotFull ? 1 : 0;
    // Committed last, once both streams have been committed without error.
    interruptWriter.commit(status, linksModified);
    if (status.code < 0) return;
    // The task writes into the user-mode stream.
    _setDataTerminal(mBufferOutputFlavor.get(), user, aggregateBytes, userModeStream.primitiveID, 0,
                     status);
    // The writer that the channels scale for is the user-mode stream, not the interrupt writer
    // primitive.
    writerID = userModeStream.primitiveID;
}

// Checks the block rules, fills the configuration block, hands the transfer to the DMA expert and
// commits the DMA writer with the IDs the expert supplies. The stream belongs to the expert, so
// its ID is what goes back in writerID.
void tAORefactorDeviceExpert::_configureDMAPath(uint32_t& writerID, nQSTAT100::tStatus2& status) {
    // The DMA path takes the place of the interrupt one.
    if (mPaths.interrupt != 0) {
        // The writer goes first, then the user-mode stream, then the kernel-mode stream that the
        // user-mode one names by ID.
        interruptWriter.remove(status);
        userModeStream.remove(status);
        kernelModeStream.remove(status);
    }
    const bool continuous =
        mTiming->acquisitionType().getCoercedValue(status) == tAORefactorTimingExpert::kContinuous;
    _checkSampleAlignment(continuous, status);
    if (status.code < 0) return;
    const uint64_t n = mChannels.size();
    const uint32_t alignment = mModel->analogOutput->indexBound;
    const uint64_t buffer = m6253.getCoercedValue(status);
    // A finite transfer in blocks must come to whole 32-bit words.
    const uint64_t multiple = mTiming->attribute8981().getCoercedValue(status);
    const uint64_t sampleBytes = mModel->analogOutput->resolution <= 16 ? 2 : 4;
    // With 2-byte samples and 3 channels, a multiple of 5 makes 30 bytes and is refused, while 6
    // makes 36 and passes. A multiple of zero gives zero and passes as well.
    if (!continuous && alignment > 1 && saturatingProduct(sampleBytes, n, multiple) % 4 != 0) {
        tGenericStatusDescription description;
        nQSTAT100::tStatus2 local;
        description.addPropertyIDItem(kItemBlockAttribute, tAORefactorTimingExpert::kID8981);
        addU64ReportItem(description, kItemRequestedValue, multiple, local);
        nQVELR100::setError(status, kErrTransferNotWholeWords, kSourceFile,
                            kTransferNotWholeWordsLine, &description);
        return;
    }
    // The buffer must be a whole number of block multiples.
    mLast8981 = multiple;
    nQBUFX100::iOutputDMADataTransferExpert& expert = *mDMAExpert;
    // Zero has to be handled first, because the remainder in the next test is undefined for a zero
    // divisor. The setting is also cleared explicitly, so that a multiple from an earlier compile
    // does not stay enabled.
    if (multiple == 0) {
        expert.setBlockMultiple(0, status);
        expert.setBlockMultipleEnabled(0, status);
    } else if (buffer % multiple != 0) {
        // A buffer of 1000 with a multiple of 300 leaves 100 over and is refused; a multiple of
        // 250 passes. Both figures go into the report, as either one can be changed to cure it.
        tGenericStatusDescription description;
        nQSTAT100::tStatus2 local;
        description.addPropertyIDItem(kItemBlockAttribute, tAORefactorTimingExpert::kID8981);
        addU64ReportItem(description, kItemRequestedValue, multiple, local);
        addU64ReportItem(description, kItemBufferSize, buffer, local);
        nQVELR100::setError(status, kErrBufferNotMultiple, kSourceFile, kBufferNotMultipleLine,
                            &description);
        return;
    } else {
        if (!fitsU32(multiple, kWriterCountLine, status)) return;
        expert.setBlockMultiple(static_cast<uint32_t>(multiple), status);
        expert.setBlockMultipleEnabled(1, status);
    }
    // The DMA configuration block.
    const uint64_t twiceN = 2 * n;
    if (!fitsU32(twiceN, kWriterCountLine, status)) return;
    const auto condition = static_cast<int32_t>(mAnalysis.first6204);
    mDMAConfiguration.setU32Attribute(kDMATransferKey, condition == kOnboardMemoryEmpty
                                                           ? kDMATransferOnEmpty
                                                           : kDMATransferOtherwise);
    mDMAConfiguration.setU32Attribute(kDMAWordKey, kDMAWordBytes);
    mDMAConfiguration.setU32Attribute(kDMAAlignmentKey, 2 * alignment);
    mDMAConfiguration.setU32Attribute(kDMAChannelsKey, static_cast<uint32_t>(twiceN));
    // Set before the first operation, so that a later compile releases whatever of this
    // path the expert holds.
    mPaths.dma = 1;
    const uint32_t onboardOnly = mAnalysis.first6202;
    // From here the expert is given its settings one by one; finish comes after the last of them,
    // and the primitive IDs are read only once it has succeeded.
    expert.setDeviceGUID(mDevice, status);
    expert.setConfigParamBlock(mDMAConfiguration, status);
    expert.setSampleAggregateSize(static_cast<uint32_t>(twiceN), status);
    expert.setRegenerationAllowed(mAnalysis.regeneration, status);
    expert.setUseOnlyOnboardMemory(onboardOnly, status);
    // With onboard memory alone the buffer is the whole transfer: its size stands in for the
    // task's sample count, and the transfer is finite even when the task is continuous.
    if (onboardOnly != 0) {
        expert.setSamplesPerChannel(buffer, status);
        expert.setIsContinuous(0, status);
    } else {
        expert.setSamplesPerChannel(mTiming->samplesPerChannel().getCoercedValue(status), status);
        expert.setIsContinuous(continuous ? 1 : 0, status);
    }
    expert.setSampleRate(mTiming->getRateAttribute().getCoercedValue(status), status);
    if (!fitsU32(buffer, kWriterCountLine, status)) return;
    expert.setBufferSize(static_cast<uint32_t>(buffer), status);
    expert.setValue19(0, status);
    // As on the interrupt path, the count of produced samples is linked to the timing primitive
    // only when the main buffer is streamed.
    if (onboardOnly == 0) {
        expert.setTimingPrimitiveID(mTiming->getTimingPrimitiveID(), status);
        expert.setProducedControlCode(kSamplesProducedControl, status);
    }
    expert.setValue55(0, status);
    expert.setValue60(1, status);
    // In bytes over all channels: 8191 samples of 2 bytes on 4 channels give 65528.
    const uint64_t onboardBytes =
        saturatingProduct(m8971.getCoercedValue(status), mMemory.bytesPerSample, n);
    if (!fitsU32(onboardBytes, kWriterCountLine, status)) return;
    expert.setOnboardBytes(static_cast<uint32_t>(onboardBytes), status);
    expert.setAlignment(2 * alignment, status);
    expert.finish(status);
    if (status.code < 0) return;
    auto& writer = dmaWriter.settings;
    writer.continuousFlag = continuous ? 1 : 0;
    writer.attribute6202Value = onboardOnly;
    // Mind the crossing: the expert's ID 1 is the transfer coordinator and its ID 0 the buffer's
    // DMA tap.
    writer.writerBlock.transferCoordinatorPrimitiveID = expert.getTransferPrimitiveID1(status);
    writer.writerBlock.bufferDMATapPrimitiveID = expert.getTransferPrimitiveID0(status);
    dmaWriter.commit(status);
    if (status.code < 0) return;
    // The writer is the DMA expert's stream.
    writerID = expert.getStreamPrimitiveID(status);
    // Called after the DMA writer is committed, with the stream ID the expert itself has just
    // returned.
    expert.afterWriterID(writerID, status);
}

// Builds a fresh terminal and assigns it whole, so no field of an earlier compile survives. When
// the width does not fit, the previous terminal stays in place and the error is in the status. The
// caller chooses the flavour, the environment and the masking.
void tAORefactorDeviceExpert::_setDataTerminal(nQMEX200::iStreamFlavor* flavor,
                                               const nQRTL100::tEnvironmentID& where,
                                               uint64_t rawDataWidth, uint32_t primitiveID,
                                               uint32_t masking, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!fitsU32(rawDataWidth, kWriterCountLine, status)) return;
    nQMEX200::tTerminal terminal;
    terminal.setStreamFlavor(flavor);
    terminal.setEnvironment(where);
    terminal.setRawDataWidth(static_cast<uint32_t>(rawDataWidth));
    terminal.setPrimitiveID(primitiveID);
    terminal.setMaskingEnabled(masking);
    mDataTerminal = terminal;
}

// ---- non-buffered writer --------------------------------------------------------------------

void tAORefactorDeviceExpert::_configureUnbufferedWriter(uint32_t hardwareTimed, uint32_t flag8608,
                                                         const nQRTL100::tEnvironmentID& kernel,
                                                         const nQRTL100::tEnvironmentID& user,
                                                         nQSTAT100::tStatus2& status) {
    (void)user;
    // Sets up a task whose samples are written straight to the device. All conflicts are refused
    // before any channel or primitive is changed. Then 6287 is settled, the buffered primitives
    // are withdrawn, and the immediate writer, the optional wait for the sample clock, the DAC
    // settings and the data terminal are prepared, with the DAC and writer commits at the end.
    if (status.code < 0) return;
    const auto mechanism = static_cast<int32_t>(mAnalysis.first308);
    const bool singlePoint = mAnalysis.hardwareTimedSinglePoint != 0;
    const uint64_t buffer = m6253.getCoercedValue(status);
    // A task without a buffer writes by programmed I/O.
    if (mechanism != kProgrammedIO) {
        tConflictingAttributesStatusDescription description;
        // The same wrong mechanism gives two errors: a single-point task is told only about the
        // mechanism, any other task also about its buffer size, since a buffer would be the other
        // way out.
        if (singlePoint) {
            description.addConflictingEnumAttribute(kTransferMechanismID, mechanism);
            nQVELR100::setError(status, kErrSinglePointWithoutPIO, kSourceFile,
                                kSinglePointWithoutPIOLine, &description);
        } else {
            description.addConflictingU64Attribute(6253, buffer);
            description.addConflictingEnumAttribute(kTransferMechanismID, mechanism);
            nQVELR100::setError(status, kErrNoBufferWithoutPIO, kSourceFile,
                                kNoBufferWithoutPIOLine, &description);
        }
        return;
    }
    // A single-point task has no buffer.
    if (singlePoint && buffer != 0) {
        tConflictingAttributesStatusDescription description;
        description.addConflictingU64Attribute(6253, buffer);
        description.addConflictingEnumAttribute(tAORefactorTimingExpert::kAcquisitionTypeID,
                                                tAORefactorTimingExpert::kHardwareTimedSinglePoint);
        nQVELR100::setError(status, kErrSinglePointWithBuffer, kSourceFile,
                            kSinglePointWithBufferLine, &description);
        return;
    }
    // A model may write from onboard memory by default where the runtime is local.
    const bool requested6287 = _anyChannelRequests(6287);
    if (!requested6287 && mModel->analogOutput->default6287Flag != 0) {
        // A status of its own keeps a failed lookup from failing the compile. With no runtime
        // found, the task counts as local and first6287 becomes 1.
        nQSTAT100::tStatus2 local;
        auto* runtime = findTaskRuntime(*mFacade, local);
        mAnalysis.first6287 = runtime == nullptr || runtime->isRemoteRuntime(local) == 0 ? 1 : 0;
    }
    // Writing from onboard memory cannot be paced or single point: refused when asked for,
    // else dropped.
    if (mAnalysis.first6287 != 0 && (flag8608 != 0 || singlePoint)) {
        // When the task is both paced and single point, the paced error is the one reported.
        if (requested6287) {
            if (flag8608 != 0)
                nQVELR100::setError(status, kErrOnboardOnlyPaced, kSourceFile,
                                    kOnboardOnlyPacedLine);
            else
                nQVELR100::setError(status, kErrOnboardOnlySinglePoint, kSourceFile,
                                    kOnboardOnlySinglePointLine);
            return;
        }
        mAnalysis.first6287 = 0;
    }
    // Every channel takes the device's choice of 6287 as if the user had set it.
    for (const auto& channel : mChannels) {
        channel->attribute6287().setCoercedValue(mAnalysis.first6287, status);
        channel->attribute6287().setState(nQEXP200::iAttribute::kStateUserSet);
    }
    // The unbuffered path takes the place of the buffered ones.
    userModeStream.remove(status);
    kernelModeStream.remove(status);
    interruptWriter.remove(status);
    dmaWriter.remove(status);
    // The expert is released only if an earlier compile took the DMA path, which is what
    // mPaths.dma records.
    if (mPaths.dma != 0) mDMAExpert->release(status);
    if (status.code < 0) return;
    // One device property feeds two primitives: the immediate writer here and the wait for the
    // next sample clock below. Each takes it as 0 or 1.
    const uint32_t deviceFlag = getCfgdbU32Property(mConfiguration, kDeviceFlagProperty, status);
    if (status.code < 0) return;
    auto& writer = immediateWriter.settings;
    writer.writerFormat = kImmediateWriterFormat;
    writer.paced = flag8608;
    // Only a paced writer is tied to the timing primitive; otherwise the ID is cleared to 0, so
    // one from an earlier compile does not remain.
    writer.writerBlock.timingPrimitiveID = flag8608 != 0 ? mTiming->getTimingPrimitiveID() : 0;
    writer.writerBlock.factoryClassName.assign(kImmediateWriterFactory);
    // The assignment takes no status, so the string's flag is merged into it here, ahead of the
    // check below.
    writer.writerBlock.factoryClassName.mergeFlag(status);
    writer.writerBlock.deviceFlag = deviceFlag != 0 ? 1 : 0;
    if (status.code < 0) return;
    auto& record = mTiming->getSettingsManager().settings.record;
    // Drops the list that a buffered compile may have left in the timing record.
    record.dacIndexes.clear();
    if (hardwareTimed != 0) record.buffered = 0;
    // A hardware-timed task that is not paced waits for the next sample clock.
    if (hardwareTimed != 0 && flag8608 == 0) {
        waitForNextSampleClock.settings.deviceFlag = deviceFlag != 0 ? 1 : 0;
        _commitWaitForNextSampleClock(status);
    } else {
        // Also withdraws the wait left by an earlier compile whose task needed one.
        waitForNextSampleClock.remove(status);
    }
    if (status.code < 0) return;
    // The ID is read before the writer's commit at the end of this method, because scaling and the
    // data terminal need it first.
    const uint32_t writerID = immediateWriter.primitiveID;
    // Mode 2 for hardware-timed tasks and 0 for the others. The writer is known here, so the
    // channels are scaled in the same pass.
    _fillDACSettings(hardwareTimed != 0 ? 2 : 0, &writerID, status);
    if (status.code < 0) return;
    // Written from onboard memory the task streams nothing, and an earlier compile's terminal
    // may name a stream withdrawn above.
    if (mAnalysis.first6287 == 0)
        _setDataTerminal(mOutputFlavor.get(), kernel, saturatingProduct(2, mChannels.size()),
                         writerID, 1, status);
    else
        mDataTerminal.reset();
    // Committed only now, after the channels have been listed and scaled, with the immediate
    // writer following it.
    dac.commit(status);
    immediateWriter.commit(status);
}

// Takes the wait's settings from the timing expert, commits the primitive, and then gives its ID
// and the task's runtime to the expert that performs the waits. The commit comes first, so the
// expert is not initialized for a primitive that failed.
void tAORefactorDeviceExpert::_commitWaitForNextSampleClock(nQSTAT100::tStatus2& status) {
    auto& settings = waitForNextSampleClock.settings;
    uint32_t waitCode = 0;
    // The timing expert writes the two attribute values straight into the settings; the mode
    // passes through a local because its field is signed.
    mTiming->fillWaitForNextSampleClockSettings(settings.attribute8941Value,
                                                settings.attribute8942Value, waitCode, status);
    settings.waitMode = static_cast<int32_t>(waitCode);
    waitForNextSampleClock.commit(status);
    if (status.code < 0) return;
    // Made on first use and kept for later compiles. An allocation failure is turned into a status
    // error here instead of leaving as an exception.
    if (!mWaitForNextSampleClock) {
        try {
            mWaitForNextSampleClock = std::make_unique<tWaitForNextSampleClockExpert>();
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kWaitExpertLine);
            return;
        }
    }
    // The waits go to the task's runtime as the facade answers it.
    auto* runtime = findTaskRuntime(*mFacade, status);
    // Without a runtime the expert is not initialized; the status holds whatever the lookup
    // reported.
    if (runtime == nullptr) return;
    // Repeated at each compile that gets this far, also for an expert that already exists, so that
    // it follows the current primitive and runtime.
    mWaitForNextSampleClock->initialize(waitForNextSampleClock.primitiveID, runtime, status);
}

}  // namespace nQVELX100
