// The AO device expert's channel analysis and compilation: the channels' agreement, the
// buffer and onboard-buffer decisions, the transfer mechanism and the path to its writer.
#include <algorithm>
#include <new>
#include <vector>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/aoCounts.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/copyCoercedValue.h"

namespace nQVELX100 {

namespace {

using nQVELR100::nQGLORN_1_0::kItemAttributeID;
using nQVELR100::nQGLORN_1_0::kItemRequestedValue;
using nQVELR100::nQGLORN_1_0::kItemValidValues;

// These two items carry totals over all channels in the buffer-above-onboard error, not the
// per-channel sizes that are compared.
constexpr uint32_t kItemBufferTotal = 84;
constexpr uint32_t kItemOnboardTotal = 263;
// The table of onboard sizes starts at this block and doubles, so a memory smaller than this gives
// an empty table.
constexpr uint64_t kSmallestOnboardBlock = 64;

// Only this one state counts as asked for. The decisions below use it to tell a user's choice,
// which they keep or check, from a value they may replace.
bool isRequested(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == nQEXP200::iAttribute::kStateRequested;
}

// What the channels must agree on, in the order they are compared.
struct tAgreed {
    nQATTR100::tAttributeID id;
    // Each entry reads its attribute through a function that converts the value to uint32_t, so
    // one loop can compare attributes of different types.
    uint32_t (*value)(tAORefactorChannelExpert&, nQSTAT100::tStatus2&);
};

// The order of rows is fixed by analyzeChannels, which copies the results by index into first308,
// first6204, first6287, first6192 and first6202. A row moved or inserted here must be matched
// there. When a channel differs in several values, the earliest row is the one named in the error.
const tAgreed kAgreed[] = {
    {308,
     [](tAORefactorChannelExpert& c, nQSTAT100::tStatus2& s) {
         return static_cast<uint32_t>(c.transferMechanism().getCoercedValue(s));
     }},
    {6204,
     [](tAORefactorChannelExpert& c, nQSTAT100::tStatus2& s) {
         return static_cast<uint32_t>(c.transferCondition().getCoercedValue(s));
     }},
    {6287, [](tAORefactorChannelExpert& c,
              nQSTAT100::tStatus2& s) { return c.attribute6287().getCoercedValue(s); }},
    {6192, [](tAORefactorChannelExpert& c,
              nQSTAT100::tStatus2& s) { return c.groundingAllowed().getCoercedValue(s); }},
    {6202, [](tAORefactorChannelExpert& c,
              nQSTAT100::tStatus2& s) { return c.attribute6202().getCoercedValue(s); }},
};

// Returns the common base type, so that the state can be tested whatever the value type. The ids
// are those of kAgreed.
nQEXP200::tAttributeBase& channelAttribute(tAORefactorChannelExpert& channel,
                                           nQATTR100::tAttributeID id) {
    switch (id) {
        case 308:
            return channel.transferMechanism();
        case 6204:
            return channel.transferCondition();
        case 6287:
            return channel.attribute6287();
        case 6192:
            return channel.groundingAllowed();
        // Every id not listed above lands on 6202, so callers must pass one of the five ids in
        // kAgreed.
        default:
            return channel.attribute6202();
    }
}

}  // namespace

// Reads the channels afresh instead of using the requested flags in mAnalysis, and is false when
// there are no channels.
bool tAORefactorDeviceExpert::_anyChannelRequests(nQATTR100::tAttributeID id) const {
    return std::any_of(mChannels.begin(), mChannels.end(), [&](const auto& channel) {
        return isRequested(channelAttribute(*channel, id));
    });
}

// ---- analyzeChannels ------------------------------------------------------------------------

void tAORefactorDeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // The framework analyzes no task without channels; there is no first channel to read.
    if (mChannels.empty()) return;
    // Regeneration as the device attribute asks it; a default leaves it as it was.
    const int32_t regeneration = m5203.getCoercedValue(status);
    if (regeneration == kRegenerationAllowed) mAnalysis.regeneration = 1;
    if (regeneration == kRegenerationNotAllowed) mAnalysis.regeneration = 0;
    for (const auto& channel : mChannels) channel->verify(status);
    // The first channel's transfer values, and whether any of them was asked for.
    tAORefactorChannelExpert& first = *mChannels.front();
    uint32_t firstValues[std::size(kAgreed)];
    for (std::size_t i = 0; i < std::size(kAgreed); ++i)
        firstValues[i] = kAgreed[i].value(first, status);
    mAnalysis.first308 = firstValues[0];
    mAnalysis.first6204 = firstValues[1];
    mAnalysis.first6287 = firstValues[2];
    mAnalysis.first6192 = firstValues[3];
    mAnalysis.first6202 = firstValues[4];
    // A negative code is an error. After a failed read the flags keep their earlier values instead
    // of being taken from a channel that could not be read.
    if (status.code >= 0) {
        mAnalysis.requested6287 = isRequested(first.attribute6287()) ? 1 : 0;
        mAnalysis.requested6204 = isRequested(first.transferCondition()) ? 1 : 0;
        mAnalysis.requested308 = isRequested(first.transferMechanism()) ? 1 : 0;
    }
    // Every channel must agree with the first; only onboard memory (6202) needs regeneration.
    nQATTR100::tAttributeID mismatch = 0;
    // The first channel is visited again, so its onboard checks and its name in the status go
    // through the same steps as the others. Once mismatch is set it stays set and no later channel
    // is compared: if the second of three channels differs in 6204, the third is not looked at.
    for (const auto& channel : mChannels) {
        for (std::size_t i = 0; i < std::size(kAgreed) && mismatch == 0; ++i)
            if (kAgreed[i].value(*channel, status) != firstValues[i]) mismatch = kAgreed[i].id;
        // Because mismatch outlives the channel that caused it, the status test keeps later passes
        // from building the same error again.
        if (mismatch != 0 && status.code >= 0) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addGUIDItem(mDevice);
            description.addNewline();
            description.addPropertyIDItem(kItemAttributeID, mismatch);
            nQVELR100::setError(status, kErrChannelsDisagree, kSourceFile, kChannelsDisagreeLine,
                                &description);
        }
        if (status.code >= 0) {
            // One request from any channel is enough, so the flags are combined with OR: a first
            // channel without a request and a second with one give 0 | 1 = 1. They must be updated
            // before the onboard check below, which reads requested308.
            mAnalysis.requested6204 |= isRequested(channel->transferCondition()) ? 1 : 0;
            mAnalysis.requested308 |= isRequested(channel->transferMechanism()) ? 1 : 0;
            mAnalysis.requested6287 |= isRequested(channel->attribute6287()) ? 1 : 0;
        }
        if (mAnalysis.first6202 != 0) {
            if (mAnalysis.regeneration == 0)
                nQVELR100::setError(status, kErrOnboardWithoutRegeneration, kSourceFile,
                                    kOnboardWithoutRegenerationLine);
            // Programmed I/O is refused beside onboard memory only if this channel or an earlier
            // one asked for it. As a mere current value it passes here.
            if (mAnalysis.first308 == static_cast<uint32_t>(kProgrammedIO) &&
                mAnalysis.requested308 != 0)
                nQVELR100::setError(status, kErrOnboardWithoutTransfer, kSourceFile,
                                    kOnboardWithoutTransferLine);
        }
        // This stays inside the loop so that the name passed on is that of the channel just
        // checked.
        channel->addChannelNameToStatus(status);
    }
}

// ---- compile --------------------------------------------------------------------------------

void tAORefactorDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // A task without channels has no first channel to decide from.
    if (mChannels.empty()) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, kNoChannelsLine);
        return;
    }
    // Both environments are built and checked before any attribute or strategy is changed here.
    // They are needed only when a writer is configured at the end.
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    const nQRTL100::tEnvironmentID user(1, 0, status);
    if (status.code < 0) return;
    // Grounding a DAC needs a device that allows it.
    mGroundDAC.setGroundingAllowed(mAnalysis.first6192);
    // The strategy already holds the permission from first6192 when the channels receive it. That
    // value comes from analyzeChannels, which therefore has to run before this method.
    _attachGroundingStrategy(status);
    if (status.code < 0) return;
    // Nobody asked for 6287, so no channel uses it.
    if (!_anyChannelRequests(6287)) {
        for (const auto& channel : mChannels) {
            channel->attribute6287().setCoercedValue(0, status);
            channel->attribute6287().setState(nQEXP200::iAttribute::kStateUserSet);
        }
        // The analysis keeps its own copy of the value, which must follow what was just written to
        // the channels.
        mAnalysis.first6287 = 0;
    }
    if (status.code < 0) return;
    // This may change both the buffer size and first308, so it comes before every decision below
    // that reads them.
    _resetUnbufferedTiming(status);
    if (status.code < 0) return;
    const int32_t acquisition = mTiming->acquisitionType().getCoercedValue(status);
    mAnalysis.hardwareTimedSinglePoint =
        acquisition == tAORefactorTimingExpert::kHardwareTimedSinglePoint ? 1 : 0;
    // Taken before the default buffer size can be filled in further down. A continuous task that
    // receives that default is therefore still recorded here as having no buffer.
    mAnalysis.continuousWithoutBuffer =
        acquisition == tAORefactorTimingExpert::kContinuous && m6253.getCoercedValue(status) == 0
            ? 1
            : 0;
    // Settles 8971, the onboard size per channel, which the next check compares with the buffer
    // size.
    _decideOnboardBuffer(status);
    if (status.code < 0) return;
    const uint64_t n = mChannels.size();
    // Using only onboard memory needs the buffer to fit it.
    if (mAnalysis.hardwareTimedSinglePoint == 0 && mAnalysis.continuousWithoutBuffer == 0 &&
        mAnalysis.first6202 != 0 && m6253.getCoercedValue(status) > m8971.getCoercedValue(status)) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // The report items get a status of their own, so trouble in building the description does
        // not take the place of the error being reported. With 2 channels, a buffer of 1000 and an
        // onboard size of 512, the items show 2000 and 1024.
        nQSTAT100::tStatus2 local;
        addU64ReportItem(description, kItemOnboardTotal,
                         saturatingProduct(m8971.getCoercedValue(status), n), local);
        addU64ReportItem(description, kItemBufferTotal,
                         saturatingProduct(m6253.getCoercedValue(status), n), local);
        nQVELR100::setError(status, kErrBufferAboveOnboard, kSourceFile, kBufferAboveOnboardLine,
                            &description);
        return;
    }
    // A transfer asked for needs a buffer to transfer from.
    if (m6253.getCoercedValue(status) == 0 && !isRequested(m6253) &&
        mAnalysis.first308 != static_cast<uint32_t>(kProgrammedIO) && _anyChannelRequests(308))
        m6253.setCoercedValue(kDefaultBufferWithTransfer, status);
    // The buffer of all channels must fit 32 bits.
    const uint32_t bufferRequested = isRequested(m6253) ? 1 : 0;
    // The count is computed in 64 bits and checked before it is narrowed for computeTiming. With 4
    // channels of 2^30 samples the total is 2^32, one more than 32 bits can hold, and compile
    // stops; 3 such channels still fit.
    const uint64_t total = saturatingProduct(n, m6253.getCoercedValue(status));
    if (n > kU32Maximum || total > kU32Maximum) {
        nQVELR100::setError(status, kErrCountTooLarge, kSourceFile, kCountTooLargeLine);
        return;
    }
    if (status.code < 0) return;
    // Both are filled in by computeTiming, which must run before the choice of writer below
    // because that choice depends on them.
    uint32_t hardwareTimed = 0;
    uint32_t flag8608 = 0;
    mTiming->computeTiming(static_cast<uint32_t>(n), static_cast<uint32_t>(total), hardwareTimed,
                           flag8608, bufferRequested, status);
    if (status.code < 0) return;
    // A buffer needs hardware timing and goes to the model's default mechanism unless one was
    // asked for.
    if (mAnalysis.hardwareTimedSinglePoint == 0 && m6253.getCoercedValue(status) != 0) {
        if (hardwareTimed == 0) {
            nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription description;
            description.addConflictingU64Attribute(6253, m6253.getCoercedValue(status));
            description.addConflictingEnumAttribute(tAORefactorTimingExpert::kSampleTimingTypeID,
                                                    tAORefactorTimingExpert::kOnDemandTiming);
            nQVELR100::setError(status, kErrBufferWithoutTiming, kSourceFile,
                                kBufferWithoutTimingLine, &description);
            return;
        }
        if (!_anyChannelRequests(308)) {
            // The model stores an index, not a mechanism: 0 gives DMA, 1 interrupts and 2 USB
            // bulk. The bounds test sends any larger index to DMA, so it never reads past the
            // table.
            static constexpr int32_t kByIndex[] = {kDMA, kInterrupts, kUSBBulk};
            const uint32_t index = mModel->analogOutput->defaultTransferMechanism;
            mAnalysis.first308 =
                static_cast<uint32_t>(index < std::size(kByIndex) ? kByIndex[index] : kDMA);
        }
        // Runs after the mechanism is final and before the writer is configured. The unbuffered
        // branch keeps the same order.
        _configureBufferBehavior(hardwareTimed, status);
        _configureBufferedWriter(kernel, user, status);
    } else {
        _configureBufferBehavior(hardwareTimed, status);
        _configureUnbufferedWriter(hardwareTimed, flag8608, kernel, user, status);
    }
    if (status.code < 0) return;
    // Every channel takes the mechanism and condition decided.
    _writeBackTransfer(status);
    if (status.code < 0) return;
    // Reached only when every earlier step succeeded, so the timing settings are not committed for
    // a task whose writer or channels could not be set up.
    mTiming->commitTimingSettings(status);
}

// All channels share the one mGroundDAC member as the committal strategy of their attribute 304,
// so it has to live as long as they use it. On an error the channels already visited keep the
// strategy.
void tAORefactorDeviceExpert::_attachGroundingStrategy(nQSTAT100::tStatus2& status) {
    for (const auto& channel : mChannels) {
        auto* grounded = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(
            static_cast<nQOBJ100::tObject*>(channel->queryChannelAttributePtr(304, status)));
        // The status is tested before the pointer, so a failed lookup keeps its own error instead
        // of being reported as a wrong class.
        if (status.code < 0) return;
        if (grounded == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, kNotGroundableLine);
            return;
        }
        // The user's desired value is tested, not the coerced one. With 6192 at 0, a desired value
        // of 0 is accepted and any other is refused.
        if (mAnalysis.first6192 == 0 && grounded->getUserDesiredValue() != 0) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addPropertyAndEnumValue(304, 1);
            description.addPropertyAndEnumValue(6192, 0);
            nQVELR100::setError(status, kErrGroundingNotAllowed, kSourceFile,
                                kGroundingNotAllowedLine, &description);
            return;
        }
        grounded->setCommittalStrategy(&mGroundDAC);
    }
}

void tAORefactorDeviceExpert::_resetUnbufferedTiming(nQSTAT100::tStatus2& status) {
    const bool onDemand = mTiming->sampleTimingType().getCoercedValue(status) ==
                          tAORefactorTimingExpert::kOnDemandTiming;
    const bool singlePoint = mTiming->acquisitionType().getCoercedValue(status) ==
                             tAORefactorTimingExpert::kHardwareTimedSinglePoint;
    if (!onDemand && !singlePoint) return;
    // A buffer nobody asked for is not wanted by a task that writes one value at a time.
    if (m6253.getCoercedValue(status) == 0 || isRequested(m6253) || _anyChannelRequests(308))
        return;
    // The attribute's own default is handed back to it, which drops the current size. The strategy
    // is then called directly so that it learns of the change at once; an attribute without a
    // strategy is fine.
    const uint64_t defaultSize = m6253.getDefaultValue();
    m6253.setDefault(defaultSize, status);
    if (nQEXP200::iAttributeCommittalStrategy* strategy = m6253.getCommittalStrategy())
        strategy->commitAttribute(m6253, status);
    // Only the analysis changes here. The channels receive the mechanism from _writeBackTransfer
    // near the end of compile.
    mAnalysis.first308 = static_cast<uint32_t>(kProgrammedIO);
}

// Raises the error but does not stop the caller, which must return or test the status itself. The
// line argument tells the two refusing checks apart.
void tAORefactorDeviceExpert::_reportOnboardSizeNotAllowed(uint64_t requested,
                                                           const std::vector<uint64_t>& allowed,
                                                           uint32_t line,
                                                           nQSTAT100::tStatus2& status) const {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    description.addGUIDItem(mDevice);
    description.addPropertyIDItem(kItemAttributeID, 8971);
    addU64ReportItem(description, kItemRequestedValue, requested, local);
    addU64ListReportItem(kItemValidValues, allowed, description, local);
    nQVELR100::setError(status, kErrOnboardSizeNotAllowed, kSourceFile, line, &description);
}

// Settles 8971 in samples per channel, then hands the timing record the matching sizes in bytes.
// It divides by the number of channels, so it needs at least one; compile turns away an empty task
// first.
void tAORefactorDeviceExpert::_decideOnboardBuffer(nQSTAT100::tStatus2& status) {
    const uint64_t n = mChannels.size();
    const uint64_t bytesPerSample = mMemory.bytesPerSample;
    const uint64_t samples = mMemory.samples;
    // The division rounds down: 8192 samples over 3 channels give a share of 2730, and 2 samples
    // stay unused.
    const uint64_t share = samples / n;
    const nQVELRLP100::tModelPellunRecord* onboard = mModel->analogOutput->component;
    if (n > kU32Maximum) {
        nQVELR100::setError(status, kErrCountTooLarge, kSourceFile, kCountTooLargeLine);
        return;
    }
    // Both flags start as true and are only cleared below, wherever a size turns out not to divide
    // evenly among the channels.
    mMemory.divisibleA = 1;
    mMemory.divisibleB = 1;
    uint64_t chosenBytes = samples * bytesPerSample;
    // An onboard size the user set must be one the memory can take.
    if (isRequested(m8971) && status.code >= 0) {
        const uint64_t requested = m8971.getUserDesiredValue();
        // Without a component record there is no table of sizes, and the full share is the only
        // size accepted.
        if (onboard == nullptr) {
            if (requested != share)
                _reportOnboardSizeNotAllowed(requested, {share}, kOnboardSizeLine, status);
        } else {
            // The board takes its memory in powers of two from 64 bytes up to the whole.
            std::vector<uint64_t> sizes;
            // The two vectors run in parallel: an index found in sizes picks the block in bytes
            // from blocks.
            std::vector<uint64_t> blocks;
            try {
                for (uint64_t block = kSmallestOnboardBlock; block <= chosenBytes; block *= 2) {
                    blocks.push_back(block);
                    sizes.push_back(bytesPerSample != 0 ? block / bytesPerSample / n : 0);
                }
            } catch (const std::bad_alloc&) {
                nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
                return;
            }
            // Tested before the search, so that reaching the end of the table below can only mean
            // a request that the whole memory still covers.
            if (requested > share) {
                _reportOnboardSizeNotAllowed(requested, sizes, kOnboardSizeNotInTableLine, status);
                return;
            }
            // Picks the smallest size that holds the request. With 16384 bytes, 2 bytes per sample
            // and 3 channels the sizes run 10, 21, 42, 85, 170 and on to 2730; a request for 100
            // becomes 170, and chosenBytes becomes 1024.
            const auto entry = std::lower_bound(sizes.begin(), sizes.end(), requested);
            // Above the last entry but within the share: the whole memory is the entry after
            // the last one.
            if (entry == sizes.end()) {
                // Happens when the memory is not a power of two. For 6000 samples of 2 bytes on
                // one channel the last entry is 4096, so a request for 5000 gets 6000, and
                // chosenBytes stays at the whole 12000.
                m8971.setCoercedValue(share, status);
            } else {
                m8971.setCoercedValue(*entry, status);
                chosenBytes = blocks[static_cast<std::size_t>(entry - sizes.begin())];
            }
        }
    } else {
        // Else each channel's share of the memory, noting where it does not divide evenly.
        m8971.setCoercedValue(share, status);
        // With 8192 samples, 3 channels clear both flags, as 8192 and 4096 both leave a remainder,
        // while 4 channels leave both set.
        if (samples % n != 0) mMemory.divisibleA = 0;
        if ((samples / 2) % n != 0) mMemory.divisibleB = 0;
    }
    if (status.code < 0 || onboard == nullptr) return;
    // The timing's onboard memory figures.
    auto& record = mTiming->getSettingsManager().settings.record;
    if (record.dacIndexesAllocationFailed) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    const uint64_t onboardBytes =
        saturatingProduct(saturatingProduct(m8971.getCoercedValue(status), bytesPerSample), n);
    if (onboardBytes > kU32Maximum) {
        nQVELR100::setError(status, kErrCountTooLarge, kSourceFile, kOnboardBytesLine);
        return;
    }
    record.onBoardBufferSize = static_cast<uint32_t>(chosenBytes);
    // Rounding down in the table can leave part of the block unused: 170 samples of 2 bytes on 3
    // channels fill 1020 of 1024 bytes, so the flag is cleared.
    if (chosenBytes != onboardBytes) mMemory.divisibleA = 0;
    // Half the chosen memory, but no more than the component's large FIFO mark. For 1024 bytes and
    // a mark of at least 512 this is 512, which gives each of 3 channels 85 samples of 2 bytes.
    const uint64_t half = std::min<uint64_t>(chosenBytes / 2, onboard->largeFIFOMark);
    record.halfMemoryTransferBytes = static_cast<uint32_t>(half);
    mMemory.halfMemoryShare =
        bytesPerSample != 0 ? static_cast<uint32_t>(half / bytesPerSample / n) : 0;
    // The test for zero comes first because the remainder would otherwise divide by zero when
    // bytesPerSample is 0.
    if (n * bytesPerSample == 0 || half % (n * bytesPerSample) != 0) mMemory.divisibleB = 0;
    record.onBoardMemorySized = 1;
    const bool continuous =
        mTiming->acquisitionType().getCoercedValue(status) == tAORefactorTimingExpert::kContinuous;
    // The amount of data is known if the task ends or if it runs from onboard memory alone. The
    // latter counts the buffer, the former the samples per channel: 1000 samples of 2 bytes on 3
    // channels make 6000. Any other continuous task leaves the field as it was.
    if (!continuous || mAnalysis.first6202 != 0) {
        const uint64_t perChannel = mAnalysis.first6202 != 0
                                        ? m6253.getCoercedValue(status)
                                        : mTiming->samplesPerChannel().getCoercedValue(status);
        record.onBoardDataBytes =
            saturatingProduct(saturatingProduct(bytesPerSample, n), perChannel);
    }
}

// The casts undo the uint32_t form in which kAgreed read the two values. A failure stops the loop,
// so later channels keep their old values.
void tAORefactorDeviceExpert::_writeBackTransfer(nQSTAT100::tStatus2& status) {
    const auto mechanism = static_cast<int32_t>(mAnalysis.first308);
    const auto condition = static_cast<int32_t>(mAnalysis.first6204);
    for (const auto& channel : mChannels) {
        auto& transfer = channel->transferMechanism();
        coerceIfDifferent(transfer, mechanism, status);
        auto& request = channel->transferCondition();
        coerceIfDifferent(request, condition, status);
        if (status.code < 0) return;
    }
}

}  // namespace nQVELX100
