// The AI device expert's compile: the timing expert and the digitizer in their order, the
// transfer mechanism and buffer decided and checked, the data path, the timing and subsystem
// commits, and what the channels and 8970 learn afterwards.
#include <limits>
#include <utility>

#include "qexp/getDefaultContinuousBufferSize.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qsig/tAccessoryControlOperationSequence.h"

namespace nQVELX100 {

namespace {

using nQVELR100::nQGLORN_1_0::kItemAttributeID;
using tDescription = nQVELR100::nQGLORN_1_0::tGenericStatusDescription;
using tConflicts = nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;
using tSource = nQEXP200::tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>>;

// Mechanisms (6177).
constexpr int32_t kDMA = 10054;
constexpr int32_t kInterrupts = 10204;
constexpr int32_t kNoTransferBuffer = 10264;
constexpr int32_t kOnDemand = 10390;
// A value of 4864 that only fills the conflict report; whether the task is single point comes from
// the timing figures.
constexpr int32_t kSinglePointTiming = 12522;
// The two conditions are values of 6283, which the custom-threshold checks name in their reports.
constexpr int32_t kConditionOnboardOnly = 12546;
constexpr int32_t kConditionCustomThreshold = 12577;
constexpr int32_t kOverwrite = 10252;
constexpr int32_t kDoNotOverwrite = 10159;
constexpr uint64_t kUnknownRateBuffer = 10000;
// Floor of 34 samples for a default buffer only; a size given through 6252 is not raised to it.
constexpr uint64_t kSmallestBuffer = 0x22;
constexpr uint32_t kNoPrimitive = 0xFFFFFFFF;

constexpr uint32_t kItemChannelCount = 51;
constexpr uint32_t kItemTransferAttribute = 122;

constexpr uint32_t kBufferModeNone = 0;
constexpr uint32_t kBufferModeBuffered = 2;

void report(nQSTAT100::tStatus2& status, int32_t code, uint32_t line,
            nQSTAT100::tStatus2Description* description = nullptr) {
    nQVELR100::setError(status, code, tAIDeviceExpert::kSourceFile, line, description);
}

void reportAttribute(nQSTAT100::tStatus2& status, int32_t code, uint32_t line, uint32_t kind,
                     uint32_t attributeID) {
    // The description is built under a status of its own, so trouble while building it cannot pass
    // for the error being reported. It is merged only after the real code has been set.
    tDescription description;
    nQSTAT100::tStatus2 local;
    addPropertyIDReportItem(kind, attributeID, description, local);
    report(status, code, line, &description);
    nQVELR100::mergeStatus(status, local);
}

}  // namespace

// ---- compile ----------------------------------------------------------------------------------

void tAIDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    // Everything below uses the timing expert, the digitizer and the model without a null check,
    // so this test has to stay first.
    if (!_ready(status) || status.code < 0) return;
    // The channels an analog trigger takes its source from.
    tSource* start = nullptr;
    tSource* reference = nullptr;
    tSource* pause = nullptr;
    mTimingExpert->getAnalogTriggerSourceAttributes(&start, &reference, &pause, status);
    const std::size_t listed = mDigitizer->getChannelCount();
    // The count travels on as 32 bits. Without this test 4294967296 channels would be cast to 0
    // and look like an empty task.
    if (listed > 0xFFFFFFFFu) {
        nQVELR100::setCode(status, kErrAbove32Bits);
        return;
    }
    tAITransferValues values;
    values.channelCount = static_cast<uint32_t>(listed);
    f64k rate;
    double secondRate = 0.0;
    mTimingExpert->getSampleClockFigures(rate, secondRate, values.sampleTimingType,
                                         values.channelCount, status);
    // The channels compile, and give the analog trigger its source record.
    tAIDigitizerCompileFigures figures;
    tAIChannelSharedValues shared;
    // The terminal's name starts empty as ever, in storage kept from the last compile, and
    // goes back to it on every way out.
    shared.terminal = std::move(mSharedTerminalStorage);
    shared.terminal = u"";
    // Declared after the shared values and therefore destroyed before them, so the name is still
    // alive when the destructor moves it back. Swapping the two declarations would break that.
    struct tGiveBack {
        tAIChannelSharedValues::tName& lent;
        tAIChannelSharedValues::tName& storage;
        ~tGiveBack() { storage = std::move(lent); }
    } giveBack{shared.terminal, mSharedTerminalStorage};
    tAnalogTriggerSource record;
    // The digitizer gets the address of this pointer and may redirect it; computeTiming then takes
    // whatever it holds. The record itself lives only as long as this call.
    tAnalogTriggerSource* recordAddress = &record;
    if (status.code >= 0)
        mDigitizer->compile(figures, shared, start, reference, pause, &recordAddress, rate,
                            values.sampleTimingType == kOnDemand ? 1 : 0, status);
    // Has to follow the digitizer's compile, which fills in the filter, scan and group figures and
    // the trigger record used here. Its answer in values.timing drives the whole transfer
    // decision.
    mTimingExpert->computeTiming(figures.filterEnable, figures.channelCount, figures.scan,
                                 recordAddress, figures.channelsPerGroup, rate, secondRate,
                                 values.timing, status);
    // The transfer, from what the channels share.
    values.sampleRate = rate;
    values.secondRate = secondRate;
    values.mechanism = static_cast<int32_t>(shared.transferMechanism);
    // The request flags let decideTransfer tell a value some channel set from one it may choose
    // itself. With mechanismSet false, for example, the mechanism carried over here is replaced by
    // the default.
    values.mechanismSet = shared.transferMechanismRequested != 0;
    values.value6284 = shared.attribute6284;
    values.value6284Requested = shared.attribute6284Requested != 0;
    values.condition = static_cast<int32_t>(shared.transferCondition);
    values.conditionSet = shared.transferConditionRequested != 0;
    values.threshold = shared.fifoThreshold;
    values.thresholdSet = shared.fifoThresholdRequested != 0;
    // Works on values in place: the 6284 value and the linked DMA it settles are what the timing
    // commit below reads, so the commit cannot move ahead of it.
    if (status.code >= 0) decideTransfer(values, status);
    // The timing and subsystem settings; both do nothing on a failed status.
    mTimingExpert->commitTimingSettings(values.value6284, values.linkedDMA, status);
    commitSubsystemSettings(status);
    if (status.code < 0) return;
    f64k step;
    // A second rate of 250000 gives a step of 4 microseconds. Without a positive rate the step
    // stays as constructed, which also avoids dividing by zero.
    if (secondRate > 0.0) step = 1.0 / secondRate;
    mDigitizer->setChannelTimeOffsets(rate, step, status);
    // Empties the sequence but keeps the object, so hasAccessorySequence goes on answering true
    // after a recompile.
    if (mAccessorySequence) mAccessorySequence->clear(status);
    // A compile that returned earlier leaves the flag of the previous one in place.
    mSinglePointFlag = values.timing.singlePoint != 0 ? 1 : 0;
    // Without channels (or a sample size) there is nothing to divide the memory by: 8970
    // keeps what it had.
    const auto* dataPath = mModel->analogInput->dataPath;
    const uint32_t bytesPerSample = dataPath != nullptr ? dataPath->bytesPerSample : 0;
    // 8970 becomes the samples per channel that fit on board, rounded down at each division: 8192
    // bytes at 2 bytes per sample hold 4096 samples, which is 1024 for each of 4 channels and 1365
    // for each of 3.
    if (status.code >= 0 && values.channelCount != 0 && bytesPerSample != 0)
        coerceIfDifferent(
            m8970, uint64_t{mOnboardMemoryBytes / bytesPerSample / values.channelCount}, status);
}

void tAIDeviceExpert::commitSubsystemSettings(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The answer is checked before the settings are touched, so a failed question leaves the last
    // flag and commits nothing.
    const bool start = mTimingExpert->needsSubsystemStart(status);
    if (status.code < 0) return;
    subsystem.settings.timingFlag = start ? 1 : 0;
    subsystem.commit(status);
}

// ---- the transfer decision ------------------------------------------------------------------

int32_t tAIDeviceExpert::getDefaultTransferMechanism(bool timed, bool singlePoint,
                                                     nQSTAT100::tStatus2& status) {
    // decideTransfer refuses an untimed task of default buffer size with any other mechanism, so
    // this default keeps such a task from conflicting with itself.
    if (!timed) return kNoTransferBuffer;
    // A requested size of 0 means no buffer and has to win over the choice below: interrupts are
    // refused without a buffer, and DMA is too unless the model has unbufferedDMAFlag.
    if (status.code >= 0 && m6252.getState() == nQEXP200::iAttribute::kStateRequested) {
        const uint64_t size = m6252.getCoercedValue(status);
        if (status.code >= 0 && size == 0) return kNoTransferBuffer;
    }
    const auto* options = mModel->analogInput->options;
    if (!singlePoint)
        return mModel->bus != nullptr && mModel->bus->dmaWord != 0 ? kDMA : kInterrupts;
    // Single point is never given interrupts by default, because it runs without a buffer and
    // interrupts need one.
    return options != nullptr && options->singlePointDMAFlag != 0 ? kDMA : kNoTransferBuffer;
}

void tAIDeviceExpert::decideTransfer(tAITransferValues& v, nQSTAT100::tStatus2& status) {
    const auto* ai = mModel->analogInput;
    const auto* options = ai->options;
    const auto* dataPath = ai->dataPath;
    const bool singlePoint = v.timing.singlePoint != 0;
    const int32_t timingType = v.sampleTimingType;
    // Only the immediate path answers this, so it is cleared first and the buffered paths hand 0
    // to the timing commit.
    v.linkedDMA = 0;
    const bool timed = mTimingExpert->isTimedSampling(timingType);
    // Hardware-timed single point on an Ostrel board with paired channels needs them in pairs.
    if (status.code >= 0 && singlePoint && mModel->familyTag == nQVELRLP100::kFamilyTagOstrel &&
        ai->pairedChannelsFlag != 0 && v.channelCount % 2 != 0) {
        tDescription description;
        nQSTAT100::tStatus2 local;
        addU32ReportItem(kItemChannelCount, v.channelCount, description, local);
        // There is no return here; the status test after the default mechanism ends the decision.
        // 3 channels are refused, 4 pass.
        report(status, kErrOddPairedChannels, kOddPairedChannelsLine, &description);
        nQVELR100::mergeStatus(status, local);
    }
    // A value no channel requested is dropped, so the conflict checks on a nonzero 6284 fire only
    // for one that was asked for. The immediate path may still turn it on later.
    if (!v.value6284Requested) v.value6284 = 0;
    // Must be settled before the threshold checks, which compare the mechanism with DMA.
    if (!v.mechanismSet) v.mechanism = getDefaultTransferMechanism(timed, singlePoint, status);
    if (status.code < 0) return;
    // A custom FIFO threshold needs its condition, and the condition its threshold, over DMA.
    if (options != nullptr && options->customThresholdFlag != 0) {
        // Taken from the condition itself, whether or not a channel set it. The checks run in
        // order and the first one that fails is the only one reported.
        const bool customCondition = v.condition == kConditionCustomThreshold;
        if (v.thresholdSet && !v.conditionSet) {
            reportAttribute(status, kErrThresholdWithoutCondition, kThresholdWithoutConditionLine,
                            kItemTransferAttribute, 6283);
            return;
        }
        if (!v.thresholdSet && customCondition) {
            reportAttribute(status, kErrConditionWithoutThreshold, kConditionWithoutThresholdLine,
                            kItemTransferAttribute, 8972);
            return;
        }
        if (v.mechanism != kDMA && (v.thresholdSet || customCondition)) {
            reportAttribute(status, kErrThresholdWithoutDMA, kThresholdWithoutDMALine,
                            kItemAttributeID, 6177);
            return;
        }
    }
    // Mode and size start as unbuffered. A given size of 0 leaves them so and skips the conflicts
    // below, but still meets the checks for a task without a buffer.
    uint32_t bufferMode = kBufferModeNone;
    uint64_t size = 0;
    // Returns nothing, so the callers can write "return conflict(...)" to report and end the
    // decision in one statement. The description only has to live until report comes back.
    auto conflict = [&](int32_t code, uint32_t line, auto&& fill) {
        tConflicts description;
        fill(description);
        report(status, code, line, &description);
    };
    if (m6252.getState() != nQEXP200::iAttribute::kStateDefault) {
        // A size was given.
        size = m6252.getCoercedValue(status);
        if (status.code < 0) return;
        if (size > 0) {
            bufferMode = kBufferModeBuffered;
            // Puts the buffer size first in the report and lets the caller add the attribute it
            // clashes with. Since each refusal returns, the order of the checks decides which
            // clash the user sees.
            auto refuse = [&](int32_t code, uint32_t line, auto&& second) {
                conflict(code, line, [&](tConflicts& description) {
                    description.addConflictingU64Attribute(m6252.getID(), size);
                    second(description);
                });
            };
            if (v.value6284 != 0)
                return refuse(kErrBuffer6284, kBuffer6284Line, [&](tConflicts& d) {
                    d.addConflictingU32Attribute(6284, v.value6284);
                });
            if (!timed)
                return refuse(kErrBufferUntimed, kBufferUntimedLine, [&](tConflicts& d) {
                    d.addConflictingEnumAttribute(4935, timingType);
                });
            // Not only for a mechanism set by a channel: a single-point task defaults to no
            // transfer buffer on a model without singlePointDMAFlag and is refused here. With the
            // flag it defaults to DMA and meets the next check.
            if (v.mechanism == kNoTransferBuffer)
                return refuse(
                    kErrBufferWithoutTransfer, kBufferWithoutTransferLine,
                    [&](tConflicts& d) { d.addConflictingEnumAttribute(6177, kNoTransferBuffer); });
            if (singlePoint)
                return refuse(kErrBufferSinglePoint, kBufferSinglePointLine, [&](tConflicts& d) {
                    d.addConflictingEnumAttribute(4864, kSinglePointTiming);
                });
        }
    } else if (!timed) {
        // The default size.
        if (v.mechanism != kNoTransferBuffer)
            return conflict(kErrUntimedMechanism, kUntimedMechanismLine, [&](tConflicts& d) {
                d.addConflictingEnumAttribute(4935, timingType);
                d.addConflictingEnumAttribute(6177, v.mechanism);
            });
    } else if (v.mechanism == kNoTransferBuffer || singlePoint) {
        // Writes the 0 back so that 6252 shows what the task really uses. Interrupts set by a
        // channel on a single-point task pass here and are refused further down.
        coerceIfDifferent(m6252, uint64_t{0}, status);
        if (status.code < 0) return;
    } else {
        bufferMode = kBufferModeBuffered;
        const auto& samples = v.timing.samplesPerChannel;
        // A continuous task takes its size from the rate but never less than samplesPerChannel:
        // with an unknown rate and 25000 samples, 10000 is raised to 25000. A finite task takes
        // its sample count, so 5 samples end up as 34.
        if (v.timing.continuous != 0) {
            size = v.sampleRate.isKnown()
                       ? nQMEX200::getDefaultContinuousBufferSize(v.sampleRate.value)
                       : kUnknownRateBuffer;
            if (size < samples) size = samples;
        } else {
            size = samples;
        }
        if (size < kSmallestBuffer) size = kSmallestBuffer;
        coerceIfDifferent(m6252, size, status);
        if (status.code < 0) return;
        if (v.value6284 != 0)
            return conflict(kErrDefaultBuffer6284, kDefaultBuffer6284Line, [&](tConflicts& d) {
                d.addConflictingU32Attribute(6284, v.value6284);
                d.addConflictingEnumAttribute(6177, v.mechanism);
                d.addConflictingEnumAttribute(4935, timingType);
                // The size was chosen here and not given by the user, so the report carries a dash
                // instead of a number.
                d.addConflictingStringAttribute(m6252.getID(), u"-");
            });
    }
    // A task without a buffer can use neither interrupts nor, unless the model allows it, DMA.
    if (bufferMode == kBufferModeNone) {
        if (v.mechanism == kInterrupts)
            return conflict(kErrInterruptsWithoutBuffer, kInterruptsWithoutBufferLine,
                            [&](tConflicts& d) {
                                d.addConflictingEnumAttribute(6177, kInterrupts);
                                d.addConflictingU64Attribute(m6252.getID(), size);
                            });
        // A model without an options record counts as not allowing unbuffered DMA.
        if (v.mechanism == kDMA && (options == nullptr || options->unbufferedDMAFlag == 0)) {
            tDescription description;
            description.addGUIDItem(mDevice);
            report(status, kErrImmediateDMA, kDMAWithoutBufferLine, &description);
            return;
        }
    }
    // Needs the final buffer mode and mechanism, as does the scan size after it. A failure in
    // either is caught by the one status test that follows.
    applyWaitMode(bufferMode, timed, v.mechanism, singlePoint, timingType, status);
    const uint32_t bytesPerScan = mDigitizer->getBytesPerScan(
        bufferMode == kBufferModeBuffered ? 1 : 0, static_cast<uint32_t>(v.mechanism), status);
    if (status.code < 0) return;
    uint32_t reader = kNoPrimitive;
    const auto& timing = v.timing;
    // For the onboard default below, 8192 bytes at 8 bytes per scan hold 1024 scans: 1024 samples
    // per channel fit, 1025 do not. A scan size of 0 counts as fitting and avoids the division.
    if (bufferMode == kBufferModeBuffered) {
        // DMA of a pretriggered task that fits the onboard memory defaults to onboard only.
        if (!v.conditionSet && dataPath != nullptr && dataPath->component != nullptr &&
            timing.pretriggerSamples != 0 && v.mechanism == kDMA &&
            (bytesPerScan == 0 || timing.samplesPerChannel <= mOnboardMemoryBytes / bytesPerScan))
            v.condition = kConditionOnboardOnly;
        if (m4625.getState() == nQEXP200::iAttribute::kStateDefault) {
            // Depends on the condition, so it must come after the onboard default. A finite task
            // without pretrigger does not overwrite; with pretrigger it does unless the condition
            // is onboard only; a continuous task always does.
            const bool keep = timing.continuous == 0 && (timing.pretriggerSamples == 0 ||
                                                         v.condition == kConditionOnboardOnly);
            coerceIfDifferent(m4625, keep ? kDoNotOverwrite : kOverwrite, status);
            if (status.code < 0) return;
        }
        f64k rate = v.sampleRate;
        // The data path falls back on the second rate, whereas the default buffer size above looks
        // at the sample rate alone.
        if (!rate.isKnown()) rate = v.secondRate;
        tAIBufferedPathFigures figures;
        figures.channelCount = v.channelCount;
        figures.bytesPerScan = bytesPerScan;
        figures.sampleRate = rate;
        figures.continuous = timing.continuous;
        figures.pretriggerSamples = timing.pretriggerSamples;
        figures.samplesPerChannel = timing.samplesPerChannel;
        figures.streamMode = static_cast<uint32_t>(timing.streamMode);
        figures.blockMultiple = timing.blockMultiple;
        // No transfer buffer cannot arrive here, since both ways into buffered mode exclude it.
        // Both calls may change the condition, and the DMA path the threshold too.
        if (v.mechanism == kInterrupts)
            reader = fillKernelBufferPath(figures, v.conditionSet, v.condition, status);
        else
            reader = fillDMAPath(figures, v.condition, v.threshold, status);
    } else {
        // The immediate path; a pretrigger needs a buffer.
        if (!v.value6284Requested && options != nullptr && options->force6284Flag != 0 &&
            v.mechanism != kDMA)
            v.value6284 = 1;
        if (v.mechanism == kNoTransferBuffer && timing.pretriggerSamples != 0) {
            // 5145 is looked up only so that the report can show its value next to the mechanism.
            auto* found = mTimingExpert->queryTimingAttributePtr(5145, status);
            auto* attribute = found != nullptr
                                  ? nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(
                                        static_cast<nQOBJ100::tObject*>(found))
                                  : nullptr;
            if (status.code < 0) return;
            // Covers both an attribute that was not found and one that is not of the expected
            // integer type.
            if (attribute == nullptr) {
                nQVELR100::setCode(status, kErrTimingAttributeKind);
                return;
            }
            const int32_t value = attribute->getCoercedValue(status);
            if (status.code < 0) return;
            return conflict(kErrPretriggerWithoutBuffer, kPretriggerWithoutBufferLine,
                            [&](tConflicts& d) {
                                d.addConflictingEnumAttribute(5145, value);
                                d.addConflictingEnumAttribute(6177, kNoTransferBuffer);
                            });
        }
        reader = fillImmediatePath(v.value6284, v.mechanism == kDMA ? 1 : 0, bytesPerScan,
                                   timingType, timed, singlePoint, v.sampleRate,
                                   timing.linkedPrimitive, timing.linkKind, v.linkedDMA, status);
    }
    // A path that reported leaves the channels as they were.
    if (status.code < 0) return;
    // Comes after the data path because that may have changed the condition and the threshold; the
    // channels then hold the values in effect.
    mDigitizer->storeTransferSettings(v.mechanism, v.value6284, v.condition, v.threshold, status);
    // Each channel's input expression over the task's reader.
    uint32_t offset = 0;
    // Stops at the first channel that fails, leaving the later ones without a new expression.
    for (std::size_t i = 0; i < mDigitizer->getChannelCount() && status.code >= 0; ++i)
        mDigitizer->getChannel(i)->buildInputExpression(reader, offset, status);
}

}  // namespace nQVELX100
