// The digitizer's compile: the task's channels into the scanning front end's entries and the
// convert period, the checks of the analog trigger sources and of the channels as a whole.
#include <cmath>
#include <new>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/stringUtilities.h"
#include "qmiox/tAnalogTriggerSubExpert.h"

namespace nQVELX100 {

namespace {

using tEntry = nQVELR100::tAIScanningFrontEndSettings::tChannelEntry;
using tSourceAttribute = nQEXP200::tAttribute<tAIDigitizerSubExpert::tName>;

constexpr uint32_t kItemValidNames = 42;
// Sent in place of the valid names when a reference or pause source is refused because of the
// number of channels.
constexpr uint32_t kItemChannelCount = 51;
constexpr char16_t kExternalChannel[] = u"_external_channel";
// Bit 31 of the front end's constraint flags: an auto-zero conversion takes a slot of its own.
constexpr uint64_t kAutoZeroSlotBit = 1ull << 31;

// The source's value after its retrieval strategy; false when the source is absent.
bool namesChannel(tSourceAttribute* source, const tAIDigitizerSubExpert::tName& channel,
                  nQSTAT100::tStatus2& status) {
    // An absent source matches no channel, so compile can pass all three triggers here without
    // testing them for null first.
    if (source == nullptr) return false;
    const auto& value = source->getCoercedValue(status);
    // The status is tested before the comparison, so a value from a failed retrieval does not
    // count as a match.
    return status.isNotFatal() && value == channel;
}

// The scan-list entry of one channel from its compile record: the zero range and the initial
// excitation stand in where the channel has none.
void fillEntry(tEntry& entry, const tAIChannelCompileRecord& record, bool lastGroup) {
    entry.lastEntry = lastGroup ? 1 : 0;
    entry.reserved = 0;
    entry.channelSetting = record.attribute104;
    entry.inputRange = record.inputRange != nullptr ? *record.inputRange : kZeroInputRange;
    entry.negativeInput = static_cast<int32_t>(record.negativeInputCode);
    entry.positiveInput = static_cast<int32_t>(record.positiveInputCode);
    entry.couplingCode = static_cast<int32_t>(record.couplingCode);
    // The names differ on the two sides: channelIndex takes thirdInputCode, filterIndex takes
    // filterCode and channelKindCode takes autoZeroCode. Follow this mapping when a field is added
    // or moved.
    entry.channelIndex = record.thirdInputCode;
    entry.filterIndex = record.filterCode;
    entry.channelKindCode = record.autoZeroCode;
    entry.reserved2 = 0;
    entry.bridgeConfigurationCode = static_cast<int32_t>(record.bridgeConfigurationCode);
    entry.bridgeValue = record.shuntValue;
    entry.bridgeFlag = record.shuntFlag;
    const nQVELRLP100::tAIExcitationRecord& excitation =
        record.excitation != nullptr ? *record.excitation : nQVELRLP100::kInitialExcitationRecord;
    entry.excitationKind = static_cast<int32_t>(excitation.kind);
    entry.excitationValue = excitation.value;
    entry.measurementKind = static_cast<int32_t>(record.measurementTypeCode);
    entry.resistanceSetting = static_cast<int32_t>(record.resistanceConfiguration);
    entry.extraValues.clear();
}

}  // namespace

// Turns the front end's fastest convert period from timebase ticks into nanoseconds, rounded up so
// that rounding does not ask for a faster rate than the model allows. For example, 3 ticks at 80
// MHz are 37.5 ns and give 38. A model that lacks the needed records gives 0.
uint32_t computeConvertPeriod(const nQVELRLP100::tDeviceModelRecord& model) {
    const auto* ai = model.analogInput;
    // The negated comparison rejects a NaN rate as well as zero and negative ones, so the division
    // below has a positive divisor.
    if (ai == nullptr || ai->frontEnd == nullptr || model.timing == nullptr ||
        !(model.timing->timebaseRate > 0.0))
        return 0;
    const double period = std::ceil(static_cast<double>(ai->frontEnd->fastestConvertPeriod) * 1e9 /
                                    model.timing->timebaseRate);
    // Clamped before the cast, because converting a double beyond the range of uint32_t is
    // undefined behaviour.
    if (period > 4294967295.0) return 0xFFFFFFFF;
    // Negated for the same reason as the rate test: NaN fails the comparison and becomes 0, as a
    // negative period does.
    if (!(period >= 0.0)) return 0;
    return static_cast<uint32_t>(period);
}

void tAIDigitizerSubExpert::getScanningTimingFigures(uint32_t, tAIScanFigures& figures,
                                                     nQSTAT100::tStatus2& status) {
    // On a fatal status the caller's figures stay as they were; otherwise they go back to their
    // default values whatever the channel count.
    if (status.isFatal()) return;
    figures = tAIScanFigures();
}

// With 1, each channel is a converter group of its own, so compile makes one entry per channel.
// The result must not be 0, since compile divides by it.
uint32_t tAIDigitizerSubExpert::getChannelsPerConverter(nQSTAT100::tStatus2&) { return 1; }

// Builds the list of names that _reportTriggerSource shows to the user: channel names in task
// order, then the model's dedicated trigger terminals.
void tAIDigitizerSubExpert::collectValidTriggerSourceNames(std::vector<std::u16string>& names,
                                                           nQSTAT100::tStatus2& status) {
    // Cleared before the status test, so a call that returns early leaves an empty list and not an
    // old one.
    names.clear();
    if (status.isFatal()) return;
    for (const auto& channel : mChannels) {
        try {
            names.push_back(channel->getChannelName().str());
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kValidChannelNameLine);
            return;
        }
        // While scanning, only the first channel is a valid start source, so the list stops there.
        // This mirrors the foundAt test in verifyTriggerSourceChannels.
        if (mScanningFlag != 0) break;
    }
    const auto* trigger = mModel != nullptr && mModel->analogInput != nullptr
                              ? mModel->analogInput->analogTrigger
                              : nullptr;
    if (trigger == nullptr || trigger->dedicatedSourceTerminals == nullptr) return;
    // The terminal table has no count; a null pointer ends it.
    for (const char* const* terminal = trigger->dedicatedSourceTerminals; *terminal != nullptr;
         ++terminal) {
        try {
            std::u16string wide;
            widenString(*terminal, wide, status);
            if (status.isFatal()) return;
            names.push_back(std::move(wide));
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kValidTerminalNameLine);
            return;
        }
    }
}

// Sets the given error with the source's attribute ID and value attached, plus either the valid
// names or the channel count, depending on the code.
void tAIDigitizerSubExpert::_reportTriggerSource(int32_t code, tSourceAttribute& source,
                                                 uint32_t channelCount,
                                                 nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    // The details are gathered under a separate status, and the trigger error is set before that
    // status is merged. Trouble while building the description therefore does not come ahead of
    // the error being reported.
    nQSTAT100::tStatus2 local;
    addPropertyIDReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, source.getID(), description,
                            local);
    addWStringReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeValue,
                         source.getCoercedValue(local).str(), description, local);
    // These two errors are cured by naming another source, so the valid names help. The others
    // depend on how many channels there are, so the count is given.
    if (code == kErrTriggerSourceNotInTask || code == kErrStartSourceNotFirst) {
        std::vector<std::u16string> names;
        collectValidTriggerSourceNames(names, local);
        addWStringListReportItem(kItemValidNames, names, description, local);
    } else {
        addU32ReportItem(kItemChannelCount, channelCount, description, local);
    }
    nQVELR100::setError(status, code, kSourceFile, kTriggerSourceLine, &description);
    nQVELR100::mergeStatus(status, local);
}

// Finds the channel position of each trigger source in one pass, then applies the rules in a fixed
// order and reports the first one broken.
void tAIDigitizerSubExpert::verifyTriggerSourceChannels(tSourceAttribute* startSource,
                                                        tSourceAttribute* referenceSource,
                                                        tSourceAttribute* pauseSource,
                                                        uint32_t channelCount,
                                                        nQSTAT100::tStatus2& status) {
    // Without channels every named source would look missing. That case is left to compile, which
    // reports kErrNoInput for it.
    if (status.isFatal() || channelCount == 0) return;
    tSourceAttribute* const sources[3] = {startSource, referenceSource, pauseSource};
    // An absent source starts as found, so the search and the error loop below both pass over it.
    bool found[3] = {startSource == nullptr, referenceSource == nullptr, pauseSource == nullptr};
    uint32_t foundAt[3] = {0, 0, 0};
    uint32_t index = 0;
    for (const auto& channel : mChannels) {
        if (found[0] && found[1] && found[2]) break;
        for (int s = 0; s < 3; ++s) {
            // The first matching channel settles the position; later channels with the same name
            // do not move it.
            if (found[s] || !namesChannel(sources[s], channel->getChannelName(), status)) continue;
            found[s] = true;
            foundAt[s] = index;
        }
        ++index;
    }
    // A failed retrieval makes namesChannel return false, which would look like a missing source,
    // so the original failure is kept and nothing is added.
    if (status.isFatal()) return;
    for (int s = 0; s < 3; ++s) {
        if (found[s]) continue;
        _reportTriggerSource(kErrTriggerSourceNotInTask, *sources[s], channelCount, status);
        return;
    }
    // Without the scanning flag a source may be any channel of the task; the rules below on
    // position and count apply while scanning.
    if (mScanningFlag == 0) return;
    // A start source on the third channel has foundAt 2 and is refused. With the start source on
    // the first of two channels and a reference source present, the next test reports the
    // reference source instead.
    if (startSource != nullptr && foundAt[0] != 0)
        _reportTriggerSource(kErrStartSourceNotFirst, *startSource, channelCount, status);
    else if (referenceSource != nullptr && channelCount >= 2)
        _reportTriggerSource(kErrReferenceSourceWithChannels, *referenceSource, channelCount,
                             status);
    else if (pauseSource != nullptr && channelCount >= 2)
        _reportTriggerSource(kErrPauseSourceWithChannels, *pauseSource, channelCount, status);
}

// Reports the terminal that the channels left in the shared values, together with the channel
// count that makes it invalid.
void tAIDigitizerSubExpert::_reportExternalChannel(const tName& terminal, uint32_t channelCount,
                                                   nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    addPropertyIDReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, kTerminalReferenceID,
                            description, local);
    addWStringReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeValue, terminal.str(), description,
                         local);
    addU32ReportItem(kItemChannelCount, channelCount, description, local);
    nQVELR100::setError(status, kErrExternalChannelWithOthers, kSourceFile, kExternalChannelLine,
                        &description);
    nQVELR100::mergeStatus(status, local);
}

// Verifies the trigger sources, compiles each channel into a fresh record, turns those records
// into front end entries and commits the hardware settings last. The shared values must be reset
// before the loop, because compileChannel gets the same struct for each channel.
void tAIDigitizerSubExpert::compile(tAIDigitizerCompileFigures& figures,
                                    tAIChannelSharedValues& shared, tSourceAttribute* startSource,
                                    tSourceAttribute* referenceSource,
                                    tSourceAttribute* pauseSource,
                                    tAnalogTriggerSource** triggerSource, const f64k&, uint32_t,
                                    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // Cleared on each run, so requests left by an earlier compile do not reach this one.
    shared.transferMechanismRequested = 0;
    shared.attribute6284Requested = 0;
    shared.transferConditionRequested = 0;
    shared.filterEnableRequested = 0;
    shared.filterEnable = 0;
    // Tested before the narrowing cast, which would otherwise silently drop the upper bits of the
    // size.
    if (mChannels.size() > 0xFFFFFFFFu) {
        nQVELR100::setCode(status, kErrTooManyChannels);
        return;
    }
    const auto count = static_cast<uint32_t>(mChannels.size());
    figures.channelCount = count;
    getScanningTimingFigures(count, figures.scan, status);
    // Both calls return at once on a fatal status, so the single test after the group size is read
    // covers them all.
    verifyTriggerSourceChannels(startSource, referenceSource, pauseSource, count, status);
    const uint32_t group = getChannelsPerConverter(status);
    if (status.isFatal()) return;
    // A trigger source record only where a trigger names a source channel.
    figures.channelsPerGroup = group;
    const bool anySource =
        startSource != nullptr || referenceSource != nullptr || pauseSource != nullptr;
    // The caller's record is dropped when no trigger names a source. The null record then keeps
    // isSource false for all channels.
    if (!anySource && triggerSource != nullptr) *triggerSource = nullptr;
    tAnalogTriggerSource* record = triggerSource != nullptr ? *triggerSource : nullptr;
    shared.firstChannel = 1;
    shared.excitation = &nQVELRLP100::kInitialExcitationRecord;
    shared.terminal.clear();
    // This string type records an allocation failure in a flag, so it has to be asked for
    // explicitly.
    if (shared.terminal.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kTerminalReferenceLine);
        return;
    }
    auto& frontEnd = mScanningFrontEnd.settings;
    // Entries of an earlier compile must go first, or addChannel would add the new ones to the old
    // scan list.
    frontEnd.clearChannels(status);
    // With 8 channels in groups of 2 this is 3, which index 6 reaches. With no channels the
    // unsigned subtraction wraps, but the loop does not run.
    const uint32_t lastGroup = count / group - 1;  // only compared while channels remain
    // Each channel compiles; the first of each converter group makes the front end's entry.
    bool hasInput = false;
    bool autoZeroSlot = false;
    uint32_t index = 0;
    for (const auto& channel : mChannels) {
        const tName& name = channel->getChannelName();
        const bool isSource = record != nullptr && (namesChannel(startSource, name, status) ||
                                                    namesChannel(referenceSource, name, status) ||
                                                    namesChannel(pauseSource, name, status));
        // A fresh record per channel: a value one channel's sub-experts leave alone must not
        // carry the previous channel's.
        tAIChannelCompileRecord compiled;
        // After a fatal status the remaining channels are no longer compiled and keep their
        // default record, while the loop itself runs on.
        if (status.isNotFatal()) {
            if (isSource)
                channel->compileChannel(compiled, shared, &record->scaler, &record->range,
                                        &record->channelNumber, &record->coupling,
                                        &record->rangeKey, status);
            else
                channel->compileChannel(compiled, shared, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, status);
        }
        if (channel->getNoInputFlag() != 1) hasInput = true;
        // The record holds a plain pointer to a channel owned by mChannels, so it must not be used
        // after that channel is gone.
        if (isSource) record->channel = channel.get();
        // One such channel is enough; the flag adds a single slot below however many channels set
        // it.
        if (compiled.autoZeroCode == 2) autoZeroSlot = true;
        if (index % group == 0 && status.isNotFatal()) {
            try {
                tEntry entry;
                fillEntry(entry, compiled, index / group == lastGroup);
                frontEnd.addChannel(entry, status);
            } catch (const std::bad_alloc&) {
                nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            }
        }
        // Advances for failed channels too, which keeps the positions within the groups aligned.
        ++index;
    }
    // A task needs a channel with an input.
    if (!hasInput && status.isNotFatal())
        nQVELR100::setError(status, kErrNoInput, kSourceFile, kNoInputLine);
    // The external channel is accepted alone on this generation; a second channel in the task
    // makes it an error.
    if (mModel != nullptr && mModel->generationTag == nQVELRLP100::kGenerationTagYld &&
        shared.terminal.compare(kExternalChannel) == 0 && count > 1)
        _reportExternalChannel(shared.terminal, count, status);
    // The filter-rate form needs a rate that no front end carries.
    if (status.isNotFatal() && mModel != nullptr)
        frontEnd.intervalNanoseconds = computeConvertPeriod(*mModel);
    // An auto-zero slot takes one more conversion per scan.
    const auto* input = mFrontEnd != nullptr ? mFrontEnd->input : nullptr;
    // The count set near the start is raised here, so 4 channels give 5 conversions. This needs
    // both the model's constraint bit and a channel that asked for auto-zero.
    if (input != nullptr && (input->autoZeroCapability & kAutoZeroSlotBit) != 0 && autoZeroSlot)
        ++figures.channelCount;
    // Copied after the loop, because compileChannel can change the shared value for any channel.
    figures.filterEnable = shared.filterEnable;
    // Commits come after the entries and the interval are written, since the front end commits
    // what its settings hold at this point.
    mScanningFrontEnd.commit(status);
    mADC.commit(status);
}

}  // namespace nQVELX100
