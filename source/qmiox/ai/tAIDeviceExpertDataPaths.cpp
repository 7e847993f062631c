// The AI device expert's data paths: the reader's wait, the immediate, kernel-buffer and DMA
// paths with the settings each fills and commits, the withdrawal of the paths not taken, and
// the task's data terminal.
#include <algorithm>
#include <cmath>
#include <new>

#include "qhost/processUtility.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/convertToFixedPoint64x64.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

namespace {

using nQVELR100::nQGLORN_1_0::kItemAttributeID;
using nQVELR100::nQGLORN_1_0::kItemAttributeValue;
using nQVELR100::nQGLORN_1_0::kItemRequestedValue;
using tDescription = nQVELR100::nQGLORN_1_0::tGenericStatusDescription;
using tConflicts = nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;

// Mechanisms (6177).
constexpr int32_t kDMA = 10054;
// _giveBehavior and _giveSleepTime treat this mechanism exactly like kDMA; both lead to the DMA
// expert.
constexpr int32_t kDMAOther = 12590;
constexpr int32_t kInterrupts = 10204;
// Wait modes (8754) and the behaviours they give.
constexpr int32_t kWaitPoll = 12523;
constexpr int32_t kWaitYield = 12524;
constexpr int32_t kWaitBlock = 12525;
constexpr int32_t kWaitSleep = 12547;
// This is a behaviour for _giveBehavior, not a wait mode. Yield and block are passed to it as the
// literals 4 and 2 in applyWaitMode.
constexpr uint32_t kBehaviorSleep = 3;
// Conditions (6283).
constexpr int32_t kConditionEmpty = 10236;
constexpr int32_t kConditionHalfFull = 10237;
constexpr int32_t kConditionHalfFullOrEmpty = 10238;
constexpr int32_t kConditionNotEmpty = 10241;
constexpr int32_t kConditionOnboardOnly = 12546;
constexpr int32_t kConditionCustomThreshold = 12577;
constexpr int32_t kOverwrite = 10252;
constexpr int32_t kDoNotOverwrite = 10159;
constexpr int32_t kOnDemand = 10390;
constexpr uint32_t kOnboardStreamMode = 12579;
constexpr uint32_t kBusKindLimitedThreshold = 5;
// It has two roles: the return value of a fill that failed, and the linked primitive of a tap that
// follows nothing.
constexpr uint32_t kNoPrimitive = 0xFFFFFFFF;
// Counted in samples per channel, not bytes; fillDMAPath compares it with samplesPerChannel.
constexpr uint64_t kDefaultOnboardBuffer = 1000000;

constexpr uint32_t kItemChannelCount = 51;
constexpr uint32_t kItemBufferSize = 84;
constexpr uint32_t kItemWaitModes = 197;
constexpr uint32_t kItemSamplesFit = 263;
constexpr uint32_t kItemTimingAttributeID = 166;

// Takes the place of a null dataPath in the fill methods, so they can read its fields without
// testing the pointer at each use.
const nQVELRLP100::tModelAIDataPathRecord kNoDataPath{0, 4, 2, 0, nullptr, nullptr};

// a × b below the limit, without forming the product.
bool productBelow(uint64_t a, uint64_t b, uint64_t limit) {
    // The product is below the limit exactly when a is below limit / b rounded up. With a = 3 and
    // b = 4, a limit of 13 gives 3 + 1 = 4 and 3 < 4 holds, as 12 < 13; a limit of 12 gives 3 and
    // fails. A zero factor is settled first, which also keeps b = 0 out of the division.
    if (a == 0 || b == 0) return limit > 0;
    return a < limit / b + (limit % b != 0 ? 1 : 0);
}

// These codes are for the wait-for-next-sample-clock settings alone. The immediate tap numbers the
// same modes differently, for instance poll is 0 here and 2 there. An unknown mode is treated as
// poll.
int32_t wfnscCode(int32_t waitMode) {
    switch (waitMode) {
        case kWaitPoll:
            return 0;
        case kWaitYield:
            return 1;
        case kWaitBlock:
            return 2;
        case kWaitSleep:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

// ---- the reader's wait ------------------------------------------------------------------------

void tAIDeviceExpert::_giveBehavior(int32_t mechanism, uint32_t behavior,
                                    nQSTAT100::tStatus2& status) {
    // The mechanism decides who receives the behaviour: the user-mode stream's settings for
    // interrupts, the DMA expert for either DMA mechanism. Another mechanism, or DMA without an
    // expert, changes nothing and reports no error. Nothing is committed here; the stream's
    // settings go out when fillKernelBufferPath commits them.
    if (status.isFatal()) return;
    if (mechanism == kInterrupts)
        userModeStream.settings.setBehavior(behavior);
    else if ((mechanism == kDMA || mechanism == kDMAOther) && mDMAExpert)
        mDMAExpert->setWaitBehavior(behavior, status);
}

// Sets the sleep behaviour first and then the time, along the same route as _giveBehavior, so the
// receiver of one is also the receiver of the other. The time comes from the user's desired value
// of m8880, turned into milliseconds.
void tAIDeviceExpert::_giveSleepTime(int32_t mechanism, nQSTAT100::tStatus2& status) {
    _giveBehavior(mechanism, kBehaviorSleep, status);
    if (status.isFatal()) return;
    const uint32_t milliseconds = sleepTimeMilliseconds(m8880.getUserDesiredValue());
    if (mechanism == kInterrupts)
        userModeStream.settings.setSleepTime(milliseconds);
    else if ((mechanism == kDMA || mechanism == kDMAOther) && mDMAExpert)
        mDMAExpert->setSleepTimeMs(milliseconds, status);
}

// Settles m8754 against the kind of task. A buffered task may yield, block or sleep but not poll;
// an unbuffered one may do anything but sleep. If the attribute is at its default, a buffered task
// is made to sleep, while an unbuffered one is left to fillImmediatePath, which picks poll or
// yield.
void tAIDeviceExpert::applyWaitMode(uint32_t bufferMode, bool timed, int32_t mechanism,
                                    bool /*singlePoint*/, int32_t sampleTimingType,
                                    nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.isFatal()) return;
    // A buffer mode of 2 without timing still counts as unbuffered, so both conditions are needed.
    const bool buffered = timed && bufferMode == 2;
    if (m8754.getState() != nQEXP200::iAttribute::kStateDefault) {
        const int32_t mode = m8754.getCoercedValue(status);
        if (status.isFatal()) return;
        if (buffered) {
            // The behaviours given are 4 for yield, 2 for block and 3 for sleep. They are a
            // numbering of their own and must not be mixed with wfnscCode or the tap's
            // attribute8754Code.
            switch (mode) {
                case kWaitPoll: {
                    // The buffer size is read just for the error text. A failure to read it goes
                    // into scratch, so it cannot take the place of the error about the wait mode.
                    nQSTAT100::tStatus2 scratch;
                    tConflicts description;
                    description.addConflictingEnumAttribute(m8754.getID(), mode);
                    description.addConflictingEnumAttribute(4935, sampleTimingType);
                    description.addConflictingEnumAttribute(6177, mechanism);
                    description.addConflictingU64Attribute(m6252.getID(),
                                                           m6252.getCoercedValue(scratch));
                    nQVELR100::setError(status, kErrWaitModeWithBuffer, kSourceFile,
                                        kBufferedWaitModeLine, &description);
                    return;
                }
                case kWaitYield:
                    _giveBehavior(mechanism, 4, status);
                    return;
                case kWaitBlock:
                    _giveBehavior(mechanism, 2, status);
                    return;
                case kWaitSleep:
                    _giveSleepTime(mechanism, status);
                    return;
                default:
                    return;
            }
        }
        // Poll, yield and block need no work here for an unbuffered task; fillImmediatePath turns
        // them into the tap's code.
        if (mode != kWaitSleep) return;
        tDescription description;
        // Failures in building the report are gathered in local and merged after setError, so the
        // refusal itself reaches status first.
        nQSTAT100::tStatus2 local;
        addEnumValueReportItem(kItemRequestedValue, m8754.getID(), kWaitSleep, description, local);
        addEnumListReportItem(kItemWaitModes, m8754.getID(), {kWaitPoll, kWaitYield, kWaitBlock},
                              description, local);
        addPropertyIDReportItem(kItemAttributeID, 4935, description, local);
        addEnumValueReportItem(kItemAttributeValue, 4935, sampleTimingType, description, local);
        addPropertyIDReportItem(kItemAttributeID, 6177, description, local);
        addEnumValueReportItem(kItemAttributeValue, 6177, mechanism, description, local);
        addPropertyIDReportItem(kItemAttributeID, m6252.getID(), description, local);
        nQSTAT100::tStatus2 scratch;
        addU64ReportItem(description, kItemAttributeValue, m6252.getCoercedValue(scratch), local);
        nQVELR100::setError(status, kErrSleepWithoutBuffer, kSourceFile, kSleepWaitModeLine,
                            &description);
        nQVELR100::mergeStatus(status, local);
        return;
    }
    // The attribute is at its default from here on. An unbuffered task keeps it that way, because
    // fillImmediatePath tests for the default state to make its own choice.
    if (!buffered) return;
    _giveSleepTime(mechanism, status);
    // Writes the choice back, so that reading m8754 shows the wait the task really uses.
    coerceIfDifferent(m8754, kWaitSleep, status);
}

// ---- withdrawals and the terminal -------------------------------------------------------------

void tAIDeviceExpert::_withdrawDMATap(nQSTAT100::tStatus2& status) {
    // If the tap was never committed there is nothing to undo, and the DMA expert is not released
    // either. The tap goes before the expert because its settings name transfer primitives that
    // belong to the expert.
    if (status.isFatal() || dmaTap.committed == 0) return;
    dmaTap.remove(status);
    if (mDMAExpert) mDMAExpert->release(status);
}

// The interrupt tap and the user-mode stream both name the kernel-mode stream by its ID, so the
// stream they refer to is removed last. The DMA tap is not included; a path that replaces it must
// also call _withdrawDMATap.
void tAIDeviceExpert::withdrawBufferedSettings(nQSTAT100::tStatus2& status) {
    interruptTap.remove(status);
    userModeStream.remove(status);
    kernelModeStream.remove(status);
}

// Removes all four immediate taps, for use by the two buffered paths. fillImmediatePath does not
// call this, since it keeps one or two of the taps and removes others one by one.
void tAIDeviceExpert::withdrawImmediateSettings(nQSTAT100::tStatus2& status) {
    immediateTap.remove(status);
    immediateDMATap.remove(status);
    userImmediateTap.remove(status);
    userImmediateDMATap.remove(status);
}

void tAIDeviceExpert::setDataTerminal(const nQRTL100::tEnvironmentID& environment,
                                      uint32_t rawDataWidth, uint32_t primitiveID,
                                      nQMEX200::iStreamFlavor* flavor,
                                      nQSTAT100::tStatus2& status) {
    // mTerminalChanged is sticky: this method sets it but never clears it. While it is 1 the
    // comparison is skipped and the four values are written on each call; while it is 0, a call
    // with equal values leaves the terminal untouched. The flavor is compared by pointer, so
    // another object with equal content counts as a change.
    if (status.isFatal()) return;
    if (mTerminalChanged == 0 &&
        (!(mTerminal.getEnvironment() == environment) ||
         mTerminal.getRawDataWidth() != rawDataWidth || mTerminal.getPrimitiveID() != primitiveID ||
         mTerminal.getStreamFlavor() != flavor))
        mTerminalChanged = 1;
    if (mTerminalChanged == 0) return;
    mTerminal.setEnvironment(environment);
    mTerminal.setRawDataWidth(rawDataWidth);
    mTerminal.setPrimitiveID(primitiveID);
    mTerminal.setStreamFlavor(flavor);
}

// ---- the immediate path -----------------------------------------------------------------------

bool tAIDeviceExpert::_fillSinglePoint(nQVELR100::tAIImmediateTapSettings& primary,
                                       nQRTX220::iPrimitiveSettingsManager* runtime,
                                       nQSTAT100::tStatus2& status) {
    // Prepares the tap and the separate wait primitive for a single-point task, taking the wait
    // mode, rate and timeout from the timing expert. It returns false with a fatal status if an
    // attribute is missing, the user's poll cannot be met or a commit fails.
    primary.usesWaitForNextSampleClock = 1;
    // Overrides the modelValid that fillImmediatePath may have set to 1 just before, so this
    // method has to run after that step.
    primary.modelValid = 0;
    // The timing expert's attributes of the wait for the next sample clock.
    auto timingAttribute = [&](nQATTR100::tAttributeID id) -> nQOBJ100::tObject* {
        auto* attribute = mTimingExpert->queryTimingAttributePtr(id, status);
        return attribute != nullptr ? static_cast<nQOBJ100::tObject*>(attribute) : nullptr;
    };
    // The timing expert hands out attributes without their value type, so each is cast to the type
    // expected here. A pointer that ends up null is caught below before it is used.
    auto* waitMode = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(timingAttribute(8943));
    auto* rate = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(timingAttribute(8941));
    auto* timeout = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(timingAttribute(8942));
    // Tested before the null check, so a failed query keeps its own error and does not become
    // kErrWrongClass.
    if (status.isFatal()) return false;
    if (waitMode == nullptr || rate == nullptr || timeout == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return false;
    }
    // Raises the value to at least 10: 4 becomes 10 and 25 stays. It has to precede the read into
    // rateValue below, so that the tap and the wait settings both receive the raised value.
    if (rate->getCoercedValue(status) < 10) coerceIfDifferent(*rate, 10u, status);
    // A poll the hardware cannot follow is refused when the user asked for it, else it yields.
    const int32_t hardwareWait = waitMode->getCoercedValue(status);
    const int32_t requested = m8754.getCoercedValue(status);
    if (status.isFatal()) return false;
    if (requested == kWaitPoll && hardwareWait != kWaitPoll) {
        // The state tells a poll the user requested from one that merely stands in the attribute.
        // The first must not be changed silently, so it is refused.
        if (m8754.getState() == nQEXP200::iAttribute::kStateRequested) {
            tDescription description;
            nQSTAT100::tStatus2 local;
            addPropertyIDReportItem(kItemTimingAttributeID, waitMode->getID(), description, local);
            addEnumValueReportItem(kItemAttributeValue, waitMode->getID(), hardwareWait,
                                   description, local);
            addPropertyIDReportItem(kItemTimingAttributeID, m8754.getID(), description, local);
            addEnumValueReportItem(kItemAttributeValue, m8754.getID(), requested, description,
                                   local);
            nQVELR100::setError(status, kErrSinglePointWaitMode, kSourceFile,
                                kSinglePointWaitModeLine, &description);
            nQVELR100::mergeStatus(status, local);
            return false;
        }
        coerceIfDifferent(m8754, kWaitYield, status);
    }
    // The three values are read and checked together before being copied, so a failed read leaves
    // these fields of the tap and the wait settings as they were.
    const uint32_t rateValue = rate->getCoercedValue(status);
    const uint32_t timeoutValue = timeout->getCoercedValue(status);
    const uint32_t value8985 = m8985.getCoercedValue(status);
    if (status.isFatal()) return false;
    primary.attribute8941Value = rateValue;
    primary.attribute8985Flag = value8985 != 0 ? 1 : 0;
    primary.attribute8942Value = timeoutValue;
    auto& wait = waitForNextSampleClock.settings;
    // The code follows the timing expert's own wait mode, not the task's m8754. A task that yields
    // can therefore stand beside another mode here.
    wait.waitModeCode = wfnscCode(hardwareWait);
    // The tap and the wait primitive receive the same rate and timeout; a change to one copy must
    // be made to the other as well.
    wait.attribute8941Value = rateValue;
    wait.attribute8942Value = static_cast<int32_t>(timeoutValue);
    wait.deviceValue = mDeviceFlag;
    // Its expert is made once, at the first single-point fill.
    if (!mWaitForNextSampleClock) {
        try {
            mWaitForNextSampleClock = std::make_unique<tWaitForNextSampleClockExpert>();
        } catch (const std::bad_alloc&) {
            // The exception stops here and becomes a status code, which is how the rest of this
            // class reports failure.
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            return false;
        }
        mWaitForNextSampleClock->initialize(waitForNextSampleClock.primitiveID, runtime, status);
    }
    // Committed before the tap that relies on the wait, because fillImmediatePath commits its
    // primary tap later.
    waitForNextSampleClock.commit(status);
    return status.isNotFatal();
}

// Sets up one tap, plain or DMA, and where possible a second user-mode tap that becomes the
// reader. It returns the ID of the primitive the task reads from, or kNoPrimitive on an early
// failure. The order is: withdraw other paths, choose taps, fill settings, commit the reader, then
// the tap, then the FIFO, and last set the terminal.
uint32_t tAIDeviceExpert::fillImmediatePath(uint32_t value6284, uint32_t dmaFlag,
                                            uint32_t bytesPerScan, int32_t sampleTimingType,
                                            bool timed, bool singlePoint, const f64k& sampleRate,
                                            uint32_t linkedPrimitive, uint32_t linkKind,
                                            uint32_t& linkedDMA, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.isFatal()) return kNoPrimitive;
    // Environment 2 holds while the primary tap is itself the reader; it is replaced by
    // environment 1 further down when a user-mode tap reads.
    nQRTL100::tEnvironmentID environment(2, 0, status);
    // An immediate task keeps no buffered path.
    withdrawBufferedSettings(status);
    // A separate call, as withdrawBufferedSettings leaves the DMA tap alone.
    _withdrawDMATap(status);
    // A user-mode tap serves the reader only where the runtime is local.
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(
        static_cast<nQOBJ100::tObject*>(mFacade));
    // A facade that is not a settings manager gives a null runtime here, which counts as local.
    const bool userTapServes = runtime == nullptr || runtime->isRemoteRuntime(status) == 0;
    if (status.isFatal()) return kNoPrimitive;
    // The DMA or the plain tap, with its user-mode reader where one serves; the others go.
    tSettingsManager<nQVELR100::tAIImmediateTapSettings>* primary = nullptr;
    // Stays null when no user-mode tap serves; the code below uses that to tell whether the
    // primary tap is its own reader.
    tSettingsManager<nQVELR100::tAIImmediateTapSettings>* secondary = nullptr;
    if (dmaFlag != 0) {
        // DMA needs a timed task. By this point the buffered paths have been withdrawn, but the
        // immediate taps are still as they were.
        if (!timed) {
            nQVELR100::setError(status, kErrImmediateDMA, kSourceFile, kImmediateDMANotTimedLine);
            return kNoPrimitive;
        }
        primary = &immediateDMATap;
        if (userTapServes) secondary = &userImmediateDMATap;
        userImmediateTap.remove(status);
        immediateTap.remove(status);
    } else {
        primary = &immediateTap;
        // value6284 matters for the plain tap only; the DMA branch adds its user-mode reader
        // whenever one serves.
        if (value6284 != 0 && userTapServes)
            secondary = &userImmediateTap;
        else
            userImmediateTap.remove(status);
        userImmediateDMATap.remove(status);
        immediateDMATap.remove(status);
    }
    // Without a secondary tap, reader and tap are the same object. Writes to both must therefore
    // agree, as those to untimedFlag do.
    auto& reader = secondary != nullptr ? secondary->settings : primary->settings;
    auto& tap = primary->settings;
    // The model and its analogInput must exist. The front end, its ADC, the counters and the data
    // path may each be null and have fallbacks.
    const auto* ai = mModel->analogInput;
    const auto* adc = ai->frontEnd != nullptr ? ai->frontEnd->adc : nullptr;
    const auto* dataPath = ai->dataPath != nullptr ? ai->dataPath : &kNoDataPath;
    const bool scanning = adc != nullptr && adc->scanningFlag != 0;
    if (!timed) {
        tap.untimedFlag = 1;
        reader.untimedFlag = 1;
        if (!scanning) {
            const uint32_t extra = adc != nullptr ? adc->extraConversionsPerScan : 0;
            // Extra conversions take precedence over the counter's minimum: 2 extra give the
            // values 0 and 2. Without extras both last indices are the post-trigger minimum less
            // one, so a minimum of 2 gives 1, and a model without counters gives 0.
            if (extra > 0) {
                tap.modelValueA = 0;
                tap.modelValueB = extra;
            } else {
                const uint32_t last =
                    ai->counters != nullptr ? ai->counters->posttrigger.minimum - 1 : 0;
                tap.modelLastIndexA = last;
                tap.modelLastIndexB = last;
            }
        }
        // Set for a scanning converter too, although the model values above are then not filled.
        tap.modelValid = 1;
    } else {
        tap.untimedFlag = 0;
        reader.untimedFlag = 0;
        // The condition holds when one transfer is wider than one sample, for example 4 bytes
        // against 2.
        if (!scanning && dataPath->transferWidth > dataPath->bytesPerSample) tap.modelValid = 1;
    }
    // The sample period in 64.64 fixed point; an on-demand task has none.
    const double period = sampleTimingType == kOnDemand ? 0.0 : 1.0 / sampleRate.getValue(status);
    if (status.isFatal()) return kNoPrimitive;
    reader.samplePeriod = convertToFixedPoint64x64(period);
    // Only a single-point task waits for the next sample clock.
    if (singlePoint) {
        // A false return already has its error in status, so the fill stops before any tap is
        // committed.
        if (!_fillSinglePoint(tap, runtime, status)) return kNoPrimitive;
    } else {
        // The settings outlive this call, so the marks of an earlier single-point fill have to be
        // cleared.
        tap.usesWaitForNextSampleClock = 0;
        tap.attribute8985Flag = 0;
    }
    // The reader's wait: by default a single-point task polls and any other yields.
    if (m8754.getState() == nQEXP200::iAttribute::kStateDefault) {
        // The choice is written back to m8754, so that the attribute and the tap's code tell the
        // same story.
        coerceIfDifferent(m8754, singlePoint ? kWaitPoll : kWaitYield, status);
        tap.attribute8754Code = singlePoint ? 2 : 1;
    } else {
        switch (m8754.getCoercedValue(status)) {
            case kWaitPoll:
                tap.attribute8754Code = 2;
                break;
            case kWaitYield:
                tap.attribute8754Code = 1;
                break;
            case kWaitBlock:
                tap.attribute8754Code = 3;
                break;
            default:
                // Sleep has no code in this tap; applyWaitMode refuses it for an unbuffered task.
                tap.attribute8754Code = 0xFFFFFFFF;
                break;
        }
    }
    if (status.isFatal()) return kNoPrimitive;
    // The link to the primitive the tap follows; a changed link is told to the runtime.
    uint32_t linksModified = 0;
    // mLastLinkedPrimitiveID remembers the link across fills, so that commit is told of a change
    // just once. If it holds 7, a link to 7 leaves linksModified at 0, while a link to 9 sets it
    // to 1 and is remembered.
    if (linkKind == 2) {
        tap.linkedPrimitiveID = linkedPrimitive;
        tap.linkKind = 2;
        if (mLastLinkedPrimitiveID != linkedPrimitive) {
            mLastLinkedPrimitiveID = linkedPrimitive;
            linksModified = 1;
        }
        // Tells the caller whether the linked tap is the DMA one; without a link of kind 2 it
        // reports 0.
        linkedDMA = dmaFlag;
    } else {
        linkedDMA = 0;
    }
    // Losing the link also counts as a change, whatever the link kind. If the branch above has
    // already stored kNoPrimitive, the inner test fails and nothing is recorded twice.
    if (linkedPrimitive == kNoPrimitive) {
        if (mLastLinkedPrimitiveID != kNoPrimitive) {
            mLastLinkedPrimitiveID = kNoPrimitive;
            linksModified = 1;
        }
        tap.linkedPrimitiveID = kNoPrimitive;
    }
    // A user-mode reader is committed first and becomes the task's data reader.
    uint32_t readerID = primary->primitiveID;
    if (secondary != nullptr) {
        // The reader lives in this process, so the primary tap must be given this process's ID
        // before it is committed.
        tap.readerProcessID = tProcessUtility::getCurrentProcessId();
        secondary->settings.scanSizeInBytes = bytesPerScan;
        environment = nQRTL100::tEnvironmentID(1, 0, status);
        secondary->commit(status, 0);
        readerID = secondary->primitiveID;
    }
    tap.scanSizeInBytes = bytesPerScan;
    // linksModified goes to the primary tap alone, since that is the one whose link was set above.
    primary->commit(status, linksModified);
    // The immediate path asks nothing of the FIFO.
    deviceFIFO.settings.requestMode = 0;
    deviceFIFO.settings.requestSubMode = 0;
    deviceFIFO.settings.transferKind = 0;
    deviceFIFO.commit(status);
    // One scan is the terminal's raw data width. A fatal status from the commits makes this call
    // return at once, yet readerID is still returned, so the caller has to look at status and not
    // just at the ID.
    setDataTerminal(environment, bytesPerScan, readerID, mInputFlavor.get(), status);
    return readerID;
}

// ---- the kernel-buffer path -------------------------------------------------------------------

uint32_t tAIDeviceExpert::fillKernelBufferPath(const tAIBufferedPathFigures& figures,
                                               bool conditionSet, int32_t& condition,
                                               nQSTAT100::tStatus2& status) {
    // Builds the chain FIFO, interrupt tap, kernel-mode stream, user-mode stream, and returns the
    // ID of the last, from which the task reads. condition works both ways: it is the user's
    // choice when conditionSet is true, otherwise the choice made here is written into it.
    if (!_ready(status) || status.isFatal()) return kNoPrimitive;
    // The kernel-buffer path takes the place of the DMA and immediate paths.
    _withdrawDMATap(status);
    withdrawImmediateSettings(status);
    const auto* ai = mModel->analogInput;
    const auto* dataPath = ai->dataPath != nullptr ? ai->dataPath : &kNoDataPath;
    const auto* onboard = dataPath->component;
    // A sample size of 0 is taken as 1, because the value is a divisor several times below.
    const uint64_t bytesPerSample = dataPath->bytesPerSample != 0 ? dataPath->bytesPerSample : 1;
    const uint64_t bufferSize = m6252.getCoercedValue(status);
    if (status.isFatal()) return kNoPrimitive;
    // Half the memory in bytes, with one sample added before halving: 8190 bytes and 2-byte
    // samples give 8192 / 2 = 4096. The sum is formed in 64 bits so that it cannot wrap.
    const uint64_t halfMemory = (uint64_t{mOnboardMemoryBytes} + dataPath->bytesPerSample) / 2;
    // The condition and the FIFO's request mode: as the user set it (refused with onboard
    // memory), else not-empty where the buffer is small or the rate low, else half full.
    int32_t a = 0;
    int32_t b = 0;
    if (conditionSet) {
        if (onboard != nullptr) {
            tDescription description;
            nQSTAT100::tStatus2 local;
            description.addGUIDItem(mDevice);
            description.addNewline();
            addPropertyIDReportItem(kItemAttributeID, 6283, description, local);
            nQVELR100::setError(status, kErrConditionOnOnboardMemory, kSourceFile,
                                kOnboardConditionLine, &description);
            nQVELR100::mergeStatus(status, local);
            return kNoPrimitive;
        }
        switch (condition) {
            case kConditionEmpty:
                a = 2, b = 2;
                break;
            case kConditionHalfFull:
                a = 1, b = 1;
                break;
            case kConditionHalfFullOrEmpty:
                a = 1, b = 0;
                break;
            case kConditionOnboardOnly:
                a = 3, b = 0;
                break;
            default:
                // Leaves both at 0, the same pair the default choice uses for not-empty.
                break;  // 10241 and conditions without words of their own
        }
    } else {
        const uint64_t count = figures.channelCount;
        // The buffer is compared in samples over all channels. With 4096 bytes as half the memory
        // and 2-byte samples the mark is 2048: 100 per channel on 8 channels is 800, so not-empty
        // is chosen, while 1000 per channel is 8000 and is large enough. A smaller buffer would be
        // asked to take more at a half-full request than it can hold.
        bool notEmpty =
            (onboard != nullptr &&
             productBelow(bufferSize, count, onboard->largeFIFOMark / bytesPerSample)) ||
            productBelow(bufferSize, count, halfMemory / bytesPerSample);
        // The rate counts only for a task with a block multiple; without one it is not read at
        // this point. Exactly 1000 samples per second is still low.
        if (!notEmpty && figures.blockMultiple != 0) {
            const double rate = figures.sampleRate.getValue(status);
            if (status.isFatal()) return kNoPrimitive;
            notEmpty = rate <= 1000.0;
        }
        // Written back so that the caller learns which condition is in force.
        condition = notEmpty ? kConditionNotEmpty : kConditionHalfFull;
        a = b = notEmpty ? 0 : 1;
    }
    // The request threshold in samples, a whole number of transfer units.
    const uint64_t unit = dataPath->transferWidth / bytesPerSample;
    uint64_t threshold = 0;
    if (onboard != nullptr) {
        // A condition set by the user has already been refused with onboard memory, so a value of
        // 1 here comes from the default choice.
        threshold = (a == 1 ? onboard->largeFIFOMark : onboard->reservedBytes) / bytesPerSample;
    } else if (a == 1) {
        threshold = halfMemory / bytesPerSample;
        if (figures.blockMultiple != 0) {
            // Dividing shows that the product would pass 32 bits before it is formed, and the zero
            // test keeps the division valid.
            if (figures.channelCount != 0 &&
                figures.blockMultiple > 0xFFFFFFFFu / figures.channelCount) {
                nQVELR100::setCode(status, kErrAbove32Bits);
                return kNoPrimitive;
            }
            // Lowers the level to one block over all channels, so data is requested no later than
            // when a block is complete: 8 channels with a multiple of 16 turn 2048 into 128.
            threshold = std::min(threshold, figures.channelCount * figures.blockMultiple);
        }
        if (threshold > 512 && mModel->bus != nullptr &&
            mModel->bus->busKind == kBusKindLimitedThreshold)
            threshold = 512;
    } else {
        // Without onboard memory, each mode other than half full requests after a single transfer
        // unit.
        threshold = unit;
    }
    // Rounds down, so the level is never raised above the limits just applied: 129 with a unit of
    // 2 becomes 128.
    if (unit != 0) threshold -= threshold % unit;
    auto& fifo = deviceFIFO.settings;
    // Held at the 32-bit maximum, because a plain cast would wrap a large level to a small one.
    fifo.transferRequestSize = static_cast<uint32_t>(std::min<uint64_t>(threshold, 0xFFFFFFFF));
    fifo.requestMode = a;
    fifo.requestSubMode = b;
    fifo.transferKind = 1;
    // These two fields belong to the DMA path and would otherwise keep the values of an earlier
    // fillDMAPath.
    fifo.dmaRequestThreshold = 0;
    fifo.modelFIFOOption = 0;
    deviceFIFO.commit(status);
    // The user-mode stream; its buffer size must fit 32 bits.
    if (bufferSize > 0xFFFFFFFFu) {
        nQVELR100::setCode(status, kErrAbove32Bits);
        return kNoPrimitive;
    }
    const int32_t overwrite = m4625.getCoercedValue(status);
    const double rate = figures.sampleRate.getValue(status);
    if (status.isFatal()) return kNoPrimitive;
    auto& user = userModeStream.settings;
    // The kernel-mode stream's ID is used before that stream is committed, so the user-mode stream
    // can be committed first.
    user.setKernelPrimitiveID(kernelModeStream.primitiveID);
    user.setMainBufferSizeInSampleAggregates(static_cast<uint32_t>(bufferSize));
    user.setMirrorBufferSizeInSampleAggregates(0);
    user.setSampleAggregateSizeInBytes(figures.bytesPerScan);
    user.setAccessorDeployment(1);
    user.setIsContinuous(figures.continuous);
    user.setIsOverwritingInMainBufferAllowed(overwrite == kOverwrite ? 1 : 0);
    // A continuous task has no end, so its pretrigger count and total are given as 0, whatever the
    // figures hold.
    user.setPreReferenceTriggerSampleAggregates(
        figures.continuous != 0 ? 0 : figures.pretriggerSamples);
    user.setTotalSampleAggregatesToAcquire(figures.continuous != 0 ? 0 : figures.samplesPerChannel);
    user.setSampleAggregatesPerSecond(rate);
    // Must be asked before acceptChanges below. The answer is kept for the interrupt tap, which is
    // committed last.
    const uint32_t linksModified = user.requiresModifiedLinks();
    userModeStream.commit(status);
    if (status.isFatal()) return kNoPrimitive;
    // Changes are accepted only after a commit without a fatal status; on failure the method has
    // already returned and they remain outstanding.
    user.acceptChanges();
    kernelModeStream.settings.setAccessorDeployment(1);
    kernelModeStream.commit(status);
    if (status.isFatal()) return kNoPrimitive;
    kernelModeStream.settings.acceptChanges();
    // The interrupt tap moves the data from the FIFO into the kernel buffer.
    interruptTap.settings.kernelBufferPrimitiveID = kernelModeStream.primitiveID;
    interruptTap.settings.fifoPrimitiveID = deviceFIFO.primitiveID;
    interruptTap.commit(status, linksModified);
    // The task reads from the user-mode stream.
    if (status.isFatal()) return kNoPrimitive;
    // The flavor receives its stream mode before the terminal is given the flavor.
    if (mBufferInputFlavor != nullptr)
        mBufferInputFlavor->setStreamMode(figures.streamMode, status);
    const nQRTL100::tEnvironmentID user1(1, 0, status);
    setDataTerminal(user1, figures.bytesPerScan, userModeStream.primitiveID,
                    mBufferInputFlavorOwner.get(), status);
    return userModeStream.primitiveID;
}

// ---- the DMA path -----------------------------------------------------------------------------

uint32_t tAIDeviceExpert::fillDMAPath(const tAIBufferedPathFigures& figures, int32_t& condition,
                                      uint32_t& threshold, nQSTAT100::tStatus2& status) {
    // Configures the DMA expert, then the tap, then the FIFO, and returns the expert's stream ID.
    // Without an expert it returns kNoPrimitive and sets no error. condition and threshold work
    // both ways and come back with the values in force. Unlike the other two fills, this one does
    // not set the data terminal.
    if (!_ready(status) || status.isFatal() || !mDMAExpert) return kNoPrimitive;
    // The DMA path takes the place of the kernel-buffer and immediate paths.
    withdrawBufferedSettings(status);
    withdrawImmediateSettings(status);
    const auto* ai = mModel->analogInput;
    const auto* dataPath = ai->dataPath != nullptr ? ai->dataPath : &kNoDataPath;
    const auto* onboard = dataPath->component;
    const auto* options = ai->options;
    const uint32_t customThreshold = options != nullptr ? options->customThresholdFlag : 0;
    auto& dma = *mDMAExpert;
    const uint64_t bytesPerScan = figures.bytesPerScan;
    uint32_t streamMode = figures.streamMode;
    // Onboard-only transfer needs pretrigger samples and a task that fits the onboard memory.
    if (condition == kConditionOnboardOnly) {
        if (figures.pretriggerSamples == 0) {
            tDescription description;
            nQSTAT100::tStatus2 local;
            description.addGUIDItem(mDevice);
            description.addNewline();
            addPropertyIDReportItem(kItemAttributeID, 6283, description, local);
            addEnumValueReportItem(kItemRequestedValue, 6283, kConditionOnboardOnly, description,
                                   local);
            description.addNewline();
            addPropertyIDReportItem(kItemAttributeID, 5145, description, local);
            addEnumValueReportItem(kItemRequestedValue, 5145, 10230, description, local);
            nQVELR100::setError(status, kErrOnboardNeedsPretrigger, kSourceFile,
                                kOnboardNoPretriggerLine, &description);
            nQVELR100::mergeStatus(status, local);
            return kNoPrimitive;
        }
        // Above the memory without forming the product; no bytes per scan takes no memory.
        const uint64_t fits = bytesPerScan != 0 ? mOnboardMemoryBytes / bytesPerScan : 0;
        // The limit is the memory plus one, so an exact fit passes: 625 × 16 = 10000 is below
        // 10001, while 626 × 16 = 10016 is refused.
        if (bytesPerScan != 0 && !productBelow(figures.samplesPerChannel, bytesPerScan,
                                               uint64_t{mOnboardMemoryBytes} + 1)) {
            tDescription description;
            nQSTAT100::tStatus2 local;
            description.addGUIDItem(mDevice);
            description.addNewline();
            addPropertyIDReportItem(kItemAttributeID, 4880, description, local);
            addU64ReportItem(description, kItemRequestedValue, figures.samplesPerChannel, local);
            description.addNewline();
            addU32ReportItem(kItemChannelCount, figures.channelCount, description, local);
            description.addNewline();
            addU64ReportItem(description, kItemSamplesFit, fits, local);
            description.addNewline();
            addPropertyIDReportItem(kItemAttributeID, 6283, description, local);
            addEnumValueReportItem(kItemRequestedValue, 6283, kConditionOnboardOnly, description,
                                   local);
            nQVELR100::setError(status, kErrOnboardTooManySamples, kSourceFile,
                                kOnboardTooManySamplesLine, &description);
            nQVELR100::mergeStatus(status, local);
            return kNoPrimitive;
        }
        // The flag, the bulk transfer and the stream mode change together. The other branch sets
        // the first two back, as they would otherwise remain from an earlier onboard-only fill.
        dma.setConditionFlag(0, status);
        dmaTap.settings.bulkTransferFlag = 1;
        streamMode = kOnboardStreamMode;
    } else {
        dma.setConditionFlag(1, status);
        dmaTap.settings.bulkTransferFlag = 0;
    }
    dma.setDeviceGUID(mDevice, status);
    dma.setSampleAggregateSize(figures.bytesPerScan, status);
    dma.setIsContinuous(figures.continuous, status);
    // An unknown rate is skipped here and is no error, in contrast to the kernel-buffer path,
    // which needs the rate.
    if (figures.sampleRate.isKnown()) dma.setSampleRate(figures.sampleRate.value, status);
    dma.setPretriggerSamples(figures.pretriggerSamples, status);
    dma.setSamplesPerChannel(figures.samplesPerChannel, status);
    // The expert receives the condition as the caller gave it; the change to not-empty further
    // down concerns the FIFO and the caller.
    dma.setCondition(static_cast<uint32_t>(condition), status);
    dma.setStreamMode(streamMode, status);
    // The buffer must be a whole number of block multiples.
    const uint64_t bufferSize = m6252.getCoercedValue(status);
    if (status.isFatal()) return kNoPrimitive;
    if (figures.blockMultiple == 0) {
        // Both values are cleared, so that a multiple from an earlier task does not stay in the
        // expert.
        dma.setBlockMultiple(0, status);
        dma.setBlockMultipleEnabled(0, status);
    } else {
        // With a multiple of 256, a buffer of 1000 leaves 232 and is refused, while 1024 passes.
        if (bufferSize % figures.blockMultiple != 0) {
            tDescription description;
            nQSTAT100::tStatus2 local;
            addPropertyIDReportItem(kItemTimingAttributeID, 8980, description, local);
            addU64ReportItem(description, kItemRequestedValue, figures.blockMultiple, local);
            addU64ReportItem(description, kItemBufferSize, bufferSize, local);
            nQVELR100::setError(status, kErrBlockMultiple, kSourceFile, kBlockMultipleLine,
                                &description);
            nQVELR100::mergeStatus(status, local);
            return kNoPrimitive;
        }
        // A larger multiple is refused because the cast below would cut it off.
        if (figures.blockMultiple > 0xFFFFFFFFu) {
            nQVELR100::setCode(status, kErrAbove32Bits);
            return kNoPrimitive;
        }
        dma.setBlockMultiple(static_cast<uint32_t>(figures.blockMultiple), status);
        dma.setBlockMultipleEnabled(1, status);
    }
    // A size the user set; by default 1000000 samples where the rest of a finite task fits
    // onboard without overwriting.
    const int32_t overwrite = m4625.getCoercedValue(status);
    // The state is taken before finish, because the coercion afterwards must touch a default size
    // only and never one the user set.
    const bool defaultSize = m6252.getState() == nQEXP200::iAttribute::kStateDefault;
    if (!defaultSize) {
        if (bufferSize > 0xFFFFFFFFu) {
            nQVELR100::setCode(status, kErrAbove32Bits);
            return kNoPrimitive;
        }
        dma.setBufferSize(static_cast<uint32_t>(bufferSize), status);
    } else if (onboard != nullptr && figures.continuous == 0 && bytesPerScan != 0 &&
               figures.samplesPerChannel > kDefaultOnboardBuffer &&
               figures.samplesPerChannel - kDefaultOnboardBuffer <=
                   mOnboardMemoryBytes / bytesPerScan &&
               overwrite == kDoNotOverwrite) {
        // The test that the task exceeds 1000000 samples comes before the subtraction and keeps it
        // from wrapping. A task of 1500000 samples at 4 bytes per scan leaves 500000, so it
        // qualifies with at least 2000000 bytes of memory. If neither branch applies, no size is
        // set and the expert chooses one.
        dma.setBufferSize(static_cast<uint32_t>(kDefaultOnboardBuffer), status);
    }
    dma.setOverwriteAllowed(overwrite == kOverwrite ? 1 : 0, status);
    dma.setValue53(3, status);
    nQBUFD100::tDMAConfigParamBlock block(1);
    block.setU32Attribute(0x10001, onboard != nullptr ? 0x10004 : 0x10005);
    block.setU32Attribute(2, dataPath->transferWidth);
    block.setU32Attribute(3, 4);
    block.setU32Attribute(0, figures.bytesPerScan);
    dma.setConfigParamBlock(block, status);
    // Comes after all the expert's settings. The chosen buffer size and the primitive IDs below
    // are read only once this has run.
    dma.finish(status);
    // A default buffer size becomes the size the DMA expert chose.
    if (defaultSize) coerceIfDifferent(m6252, uint64_t{dma.getChosenBufferSize(status)}, status);
    if (status.isFatal()) return kNoPrimitive;
    auto& tap = dmaTap.settings;
    // In this path the tap is committed before the FIFO it names; the FIFO follows at the end,
    // when its request mode is known.
    tap.fifoPrimitiveID = deviceFIFO.primitiveID;
    tap.transferCoordinatorPrimitiveID = dma.getTransferPrimitiveID1(status);
    tap.bufferDMATapPrimitiveID = dma.getTransferPrimitiveID0(status);
    // Three things must hold together: the task is finite, a transfer is wider than a sample, and
    // the transfer is not onboard-only.
    tap.finiteTransferFlag = figures.continuous == 0 &&
                                     dataPath->transferWidth > dataPath->bytesPerSample &&
                                     condition != kConditionOnboardOnly
                                 ? 1
                                 : 0;
    dmaTap.commit(status);
    // The FIFO's request mode for the condition; without a custom threshold the half-full
    // conditions become not-empty.
    auto& fifo = deviceFIFO.settings;
    switch (condition) {
        case kConditionOnboardOnly:
            fifo.requestMode = 3;
            break;
        case kConditionCustomThreshold:
            fifo.requestMode = 4;
            break;
        case kConditionHalfFull:
        case kConditionHalfFullOrEmpty:
            // Both half-full conditions give mode 1, and because the sub-mode is 0 in this path
            // the FIFO does not tell them apart. When the model's flag is 0 they fall through to
            // not-empty.
            if (customThreshold != 0) {
                fifo.requestMode = 1;
                break;
            }
            [[fallthrough]];
        default:
            fifo.requestMode = 0;
            // Tells the caller what is in force. Conditions without a case of their own, such as
            // empty, also end up here.
            condition = kConditionNotEmpty;
            break;
    }
    fifo.requestSubMode = 0;
    fifo.transferKind = 2;
    // Despite its name the value counts units of 4 bytes. A threshold of 7 with 2-byte samples
    // gives 8 × 2 / 4 = 4. Widening before the addition keeps a threshold of 0xFFFFFFFF from
    // wrapping to 0.
    const uint64_t thresholdBytes = (uint64_t{threshold} + 1) * dataPath->bytesPerSample / 4;
    fifo.dmaRequestThreshold =
        static_cast<uint32_t>(std::min<uint64_t>(thresholdBytes, 0xFFFFFFFF));
    fifo.modelFIFOOption = customThreshold;
    // Turns the stored units back into samples, so the caller sees the level really set: 4 × 4 / 2
    // = 8 for the 7 above. A sample size of 0 leaves the caller's threshold as it was.
    if (dataPath->bytesPerSample != 0)
        threshold = static_cast<uint32_t>(std::min<uint64_t>(
            uint64_t{fifo.dmaRequestThreshold} * 4 / dataPath->bytesPerSample, 0xFFFFFFFF));
    deviceFIFO.commit(status);
    return dma.getStreamPrimitiveID(status);
}

}  // namespace nQVELX100
