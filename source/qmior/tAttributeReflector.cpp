/*
 * Answers attribute queries about one board by id, mostly from its model record. `initialize` has
 * to come first: it stores the record, opens the hardware configuration and, for the Dravik
 * engine, creates a separate counter-chip reflector. `getAttribute` then tries the board-wide ids
 * and after them the analog input, analog output, digital and counter groups, which pass a shared
 * `answered` flag along. A group takes an id by leaving that flag true, and an id that no group
 * takes ends as kErrNotAnswered. Lists in the model record end at a marker or come with a count,
 * and many of its pointers may be null, so the answers check them before use.
 */
#include "qmior/tAttributeReflector.h"

#include <algorithm>
#include <new>
#include <utility>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qexp/tValue.h"
#include "qmior/nString.h"
#include "qmior/status.h"
#include "qmior/tScaledValue.h"
#include "qmiorlp/tAIFrontEndIntervalConstraintAlgorithm.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAttributeReflector, nQDEV100::iDeviceAttributes)

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelChannelDescriptor;
using nQVELRLP100::tModelChannelList;
using tName = tAttributeReflector::tName;

constexpr const char* kSource = tAttributeReflector::kSourceFile;
constexpr int32_t kNotAnswered = tAttributeReflector::kErrNotAnswered;

// Framework values of the answers.
constexpr int32_t kTransferDMA = 10054;
constexpr int32_t kTransferInterrupts = 10204;
constexpr int32_t kTransferProgrammedIO = 10264;
constexpr int32_t kSampleModeFinite = 10178;
constexpr int32_t kSampleModeContinuous = 10123;
constexpr int32_t kSampleModeHardwareTimedSinglePoint = 12522;
constexpr int32_t kTerminalConfigurationRSE = 10083;

// Goes through setError, so an error already in the status stays. Callers rely on this and report
// a general error after a step that may have reported a more exact one. The line is handed in, so
// that the record names the place of the query and not this helper.
void report(nQSTAT100::tStatus2& status, int32_t code, uint32_t line) {
    setError(status, code, kSource, line);
}

// ---- answers -------------------------------------------------------------------------------

template <class T>
void assignValue(nQVAL100::iValue& value, T answer, nQSTAT100::tStatus2& status) {
    // T decides the type the value object receives, which is why the wrappers below name it
    // outright: a bool given to answerU32, as for id 10628, is answered as a u32 of 0 or 1.
    value.assign(nQVAL100::tValue<T>(std::move(answer)), status);
}
void answerU32(nQVAL100::iValue& value, uint32_t answer, nQSTAT100::tStatus2& status) {
    assignValue<uint32_t>(value, answer, status);
}
void answerI32(nQVAL100::iValue& value, int32_t answer, nQSTAT100::tStatus2& status) {
    assignValue<int32_t>(value, answer, status);
}
void answerF64(nQVAL100::iValue& value, double answer, nQSTAT100::tStatus2& status) {
    assignValue<double>(value, answer, status);
}
void answerNames(nQVAL100::iValue& value, std::vector<tName> answer, nQSTAT100::tStatus2& status) {
    assignValue<std::vector<tName>>(value, std::move(answer), status);
}

// Builds a list with `fill` and answers it; storage that cannot be had is -50352.
template <class T, class tFill>
void answerList(nQVAL100::iValue& value, nQSTAT100::tStatus2& status, uint32_t line, tFill&& fill) {
    // The list is built aside and assigned only at the end, so a fill that fails halfway leaves no
    // partial list in the value.
    std::vector<T> list;
    try {
        fill(list);
    } catch (const std::bad_alloc&) {
        report(status, kErrAllocationFailed, line);
        return;
    }
    // A fill can also fail without throwing, by reporting into the status it captured, as the
    // range lookups do.
    if (status.code < 0) return;
    assignValue<std::vector<T>>(value, std::move(list), status);
}

// ---- model data ----------------------------------------------------------------------------

bool isKnownEngine(const tDeviceModelRecord& model) {
    return model.engineTag == nQVELRLP100::kEngineTagZORA ||
           model.engineTag == nQVELRLP100::kEngineTagDravik;
}

bool hasRoutableRegistrar(const tDeviceModelRecord& model) {
    return model.routing != nullptr && model.routing->routableRegistrar != nullptr &&
           model.routing->routableRegistrar[0] != '\0';
}

// A terminated index list holds the index before its end marker.
bool listHolds(const int32_t* list, int32_t end, int32_t index) {
    if (list == nullptr) return false;
    // The end marker is tested before the entry is compared, so looking for the marker's own value
    // gives false.
    for (; *list != end; ++list)
        if (*list == index) return true;
    return false;
}

bool holdsUsage(const tModelChannelDescriptor& descriptor, uint32_t usage) {
    return listHolds(descriptor.usageTypes, nQVELRLP100::kChannelUsageListEnd,
                     static_cast<int32_t>(usage));
}

// The first entry with the name wins. Entries without a name are stepped over and do not end the
// list; only a null entry does.
const tModelChannelDescriptor* findByName(tModelChannelList list, const tName& name) {
    if (list == nullptr) return nullptr;
    for (; *list != nullptr; ++list)
        if ((*list)->name != nullptr && name.compare((*list)->name) == 0) return *list;
    return nullptr;
}

// The kind field is the evidence for the downcast, so it is tested first. Null passes through as
// null, which lets a lookup's result be given to this directly.
const nQVELRLP100::tModelAIChannelDescriptor* asAIChannel(const tModelChannelDescriptor* d) {
    return d != nullptr && d->kind == nQVELRLP100::kChannelKindAI
               ? static_cast<const nQVELRLP100::tModelAIChannelDescriptor*>(d)
               : nullptr;
}

// The port index of a digital descriptor (its first front-end code, `hardwarePort`): ports and
// lines both carry it first after the head.
bool digitalPortIndex(const tModelChannelDescriptor& d, uint32_t& index) {
    // On false the index is left as it was, so callers must look at the result before using it.
    if (d.kind != nQVELRLP100::kChannelKindDigital) return false;
    // Digital ports and lines share one kind; the line flag tells which of the two descriptor
    // types the entry really is.
    index = d.lineFlag != 0 ? static_cast<const nQVELRLP100::tModelLineDescriptor&>(d).hardwarePort
                            : static_cast<const nQVELRLP100::tModelPortDescriptor&>(d).hardwarePort;
    return true;
}

// Whether the port at the index is clocked-capable; an index past the table is not.
bool isClockedCapablePort(const tDeviceModelRecord& model, uint32_t index) {
    if (model.staticDIO == nullptr || model.staticDIO->ports == nullptr) return false;
    // The table ends at a null entry and has no count, so it is walked to the index instead of
    // being subscripted. With three ports, index 3 reaches the end and gives false.
    for (uint32_t i = 0; model.staticDIO->ports[i] != nullptr; ++i)
        if (i == index) return model.staticDIO->ports[i]->clockedCapable != 0;
    return false;
}

// The timebase rate divided by each divisor of the list, in list order.
std::vector<double> timebaseRates(const nQVELRLP100::tModelTimingRecord& timing) {
    // The divisor list ends at 0, so the terminator also keeps the division from ever seeing 0. A
    // rate of 20,000,000 with the divisors 1, 200, 0 gives 20,000,000 and 100,000.
    std::vector<double> rates;
    if (timing.timebaseDivisors == nullptr) return rates;
    for (const uint32_t* d = timing.timebaseDivisors; *d != 0; ++d)
        rates.push_back(timing.timebaseRate / *d);
    return rates;
}

bool hasDivisors(const nQVELRLP100::tModelTimingRecord* timing) {
    return timing != nullptr && timing->timebaseDivisors != nullptr &&
           timing->timebaseDivisors[0] != 0;
}

// The lowest timebase rate: the timebase rate, or off the newer generation the smallest of the
// divided rates.
double lowestTimebaseRate(const tDeviceModelRecord& model) {
    // Needs a timing record, which the callers check beforehand. With a rate of 20,000,000 and the
    // divisors 1 and 200 the result is 100,000, but on the Dravik engine it stays 20,000,000
    // because the divisors are not considered there.
    double m = model.timing->timebaseRate;
    if (model.engineTag != nQVELRLP100::kEngineTagDravik && model.timing->timebaseDivisors) {
        for (const uint32_t* d = model.timing->timebaseDivisors; *d != 0; ++d)
            m = std::min(m, model.timing->timebaseRate / *d);
    }
    return m;
}

std::vector<int32_t> sampleModes(bool hardwareTimedSinglePoint) {
    std::vector<int32_t> modes{kSampleModeFinite, kSampleModeContinuous};
    if (hardwareTimedSinglePoint) modes.push_back(kSampleModeHardwareTimedSinglePoint);
    return modes;
}

// ---- AI front end ----------------------------------------------------------------------------

const nQVELRLP100::tModelAIInputRecord* aiInput(const tDeviceModelRecord& model) {
    // Reads the analog input record without a check, so it may be used only for a model that has
    // one; a missing front end gives null.
    const auto* frontEnd = model.analogInput->frontEnd;
    return frontEnd != nullptr ? frontEnd->input : nullptr;
}

// An empty candidate table counts as a missing one. A non-null result therefore also proves that
// the input record exists, which aiRangesForUnit uses when it reads the input limits.
const nQVELRLP100::tModelAIRangeSet* candidateTable(const tDeviceModelRecord& model) {
    const auto* input = aiInput(model);
    if (input == nullptr || input->rangeSet == nullptr) return nullptr;
    const auto* rangeSet = input->rangeSet;
    return rangeSet->candidates != nullptr && rangeSet->candidates[0] != nullptr ? rangeSet
                                                                                 : nullptr;
}

// The candidate ranges the constraints admit for one channel, in table order.
std::vector<const tScaledRange*> admittedRanges(
    const nQVELRLP100::tModelAIRangeSet* rangeSet,
    const nQVELRLP100::tModelAIChannelDescriptor& channel, nQSTAT100::tStatus2& status) {
    nQVELRLP100::tAIFrontEndIntervalConstraintAlgorithm algorithm(rangeSet);
    // The channel's first and second front-end codes.
    algorithm.setConfiguration(4, channel.channelNumber, channel.secondChannelNumber,
                               nQVELRLP100::kTerminalConfigurationListEnd,
                               nQVELRLP100::kChannelUsageListEnd);
    algorithm.apply(status);
    // An empty result can mean a failure or a channel that no range fits, so callers have to look
    // at the status to tell them apart.
    if (status.code < 0) return {};
    return algorithm.getResult();
}

// The descriptor comes back with its general type, whatever its kind; a caller that needs the AI
// fields passes it through asAIChannel. A name found in no list is reported under the caller's
// line.
const tModelChannelDescriptor* findAIChannel(const tDeviceModelRecord& model, const tName& name,
                                             nQSTAT100::tStatus2& status, uint32_t line) {
    const tModelChannelDescriptor* found = nullptr;
    if (model.routing != nullptr) {
        // The lists in the order first, third, second.
        for (tModelChannelList list : {model.routing->aiChannels, model.routing->thirdAIChannels,
                                       model.routing->secondAIChannels}) {
            found = findByName(list, name);
            if (found != nullptr) break;
        }
    }
    if (found == nullptr) report(status, kNotAnswered, line);
    return found;
}

// Searches the first AI list only, the same one from which aiRangesForUnit gathers its ranges.
bool hasAIUsage(const tDeviceModelRecord& model, uint32_t usage) {
    if (model.routing == nullptr || model.routing->aiChannels == nullptr) return false;
    for (tModelChannelList d = model.routing->aiChannels; *d != nullptr; ++d)
        if (holdsUsage(**d, usage)) return true;
    return false;
}

// Unipolar ranges first, then bipolar ones, each group narrowest first; unit 1 clamped to the
// front end's input limits.
void aiRangesForUnit(const tDeviceModelRecord& model, int16_t unit, nQVAL100::iValue& value,
                     nQSTAT100::tStatus2& status) {
    const auto* rangeSet = candidateTable(model);
    // A missing table has an error code of its own here, while ids 9022 and 9023 answer an empty
    // list in the same case.
    if (rangeSet == nullptr)
        return report(status, tAttributeReflector::kErrNoCandidateRanges, __LINE__);
    const auto* input = aiInput(model);
    answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
        std::vector<const tScaledRange*> gathered;
        // The caller has already found a channel through hasAIUsage, so the routing record is
        // known to exist here.
        for (tModelChannelList d = model.routing->aiChannels; d != nullptr && *d != nullptr; ++d) {
            const auto* channel = asAIChannel(*d);
            if (channel == nullptr) continue;
            // Several channels can admit the same table entry. The entries are compared by
            // address, so each one is gathered once, in the order in which it is first met.
            for (const tScaledRange* range : admittedRanges(rangeSet, *channel, status))
                if (std::find(gathered.begin(), gathered.end(), range) == gathered.end())
                    gathered.push_back(range);
            // Leaves the fill with the error in the status; answerList sees it and assigns
            // nothing.
            if (status.code < 0) return;
        }
        // Ranges of other units are removed before the sort, so the comparison below works on
        // ranges of one unit only.
        std::erase_if(gathered, [unit](const tScaledRange* range) {
            return range == nullptr || range->maximum.unit != unit;
        });
        std::stable_sort(gathered.begin(), gathered.end(),
                         tRangePolarityLess{0.0, 1e-15, static_cast<uint32_t>(unit)});
        // The comparison yields the opposite of the wanted order, so the sorted list is turned
        // round.
        std::reverse(gathered.begin(), gathered.end());
        for (const tScaledRange* range : gathered) {
            double minimum = tScaledValue::toDouble(range->minimum);
            double maximum = tScaledValue::toDouble(range->maximum);
            // Clamping follows the sort, so the order is that of the full ranges. With input
            // limits of -5 and 5, a range of -10 to 10 is answered as -5, 5.
            if (unit == 1) {
                minimum = std::max(minimum, input->lowerInputLimit);
                maximum = std::min(maximum, input->upperInputLimit);
            }
            // The answer is a flat list in which each range takes two places, minimum first: two
            // ranges give four numbers.
            list.push_back(minimum);
            list.push_back(maximum);
        }
    });
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------

tAttributeReflector::tAttributeReflector() = default;

// The counter-chip reflector is released by hand because members would otherwise go only after
// this body, that is after the hardware is finalized. A destructor has no status to report into,
// so the outcome of finalize is dropped.
tAttributeReflector::~tAttributeReflector() {
    mCounterChip.reset();
    nQSTAT100::tStatus2 scratch;
    mHardware.finalize(scratch);
}

void tAttributeReflector::initialize(const std::string& hostName, nQOBJ100::tGUID device,
                                     const nQVELRLP100::tDeviceModelRecord* model,
                                     nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSource, __LINE__)) return;
    // Set by _open when only the counter-chip reflector could not be had. The caller still
    // receives that error in the status, but mInit records success, so later queries are let
    // through.
    bool withoutCounterChip = false;
    _open(hostName, device, model, withoutCounterChip, status);
    // Without the counter-chip reflector the other answers still stand.
    mInit.end(withoutCounterChip ? nQSTAT100::tStatus2() : status);
}

void tAttributeReflector::_open(const std::string& hostName, const nQOBJ100::tGUID& device,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                bool& withoutCounterChip, nQSTAT100::tStatus2& status) {
    // Every answer reads the record; without one there is nothing to answer from.
    if (model == nullptr) return report(status, kErrNullPointer, __LINE__);
    // The answers read the record through this pointer at query time.
    mModel = model;
    std::u16string host;
    toWideString(hostName, host, status);
    if (status.code < 0) return;
    mHardware.initialize(host.c_str(), 0, status);
    mDevice = device;
    // Other engines are finished here; their counter answers come from the model record.
    if (model->engineTag != nQVELRLP100::kEngineTagDravik || status.code < 0) return;

    // The object broker works with plain integer statuses, so its outcome is collected here and
    // carried over to the full status below.
    int32_t created = 0;
    // The class is looked up by name at run time, so it can be absent; a null class leads to the
    // same branch as a failed creation.
    const nQOBJ100::tClass* counterChipClass =
        nQOBJ100::tClass::forName(nQKELPR100::tAttributeReflector::kClassName, created);
    nQOBJ100::tObject* object =
        counterChipClass != nullptr ? counterChipClass->newInstance(created) : nullptr;
    auto* counterChip = nQOBJ100::checkedCast<nQKELPR100::tAttributeReflector>(object);
    // An object of another type must still be deleted by the class that created it, or it would be
    // left behind. Its deletion has a status of its own, so that kErrWrongClass is what remains as
    // the cause.
    if (object != nullptr && counterChip == nullptr) {
        int32_t deleted = 0;
        counterChipClass->deleteInstance(object, deleted);
        setCode(created, kErrWrongClass);
    }
    // Reached with no class, no instance or an instance of the wrong type.
    if (counterChip == nullptr) {
        // The first error wins, so the second report counts only where the broker gave no error. A
        // wrong class ends as -89000, while a null object with a code of 0 ends as -50150.
        if (created < 0) report(status, created, __LINE__);
        report(status, kErrNotSupported, __LINE__);
        withoutCounterChip = true;
        return;
    }
    // Ownership passes to the member together with the class that created the object.
    mCounterChip = nQVELX100::adoptBrokered(counterChip, *counterChipClass);
    // A failure here does not set withoutCounterChip, so it counts as a failure of the whole
    // initialization, unlike a reflector that could not be created.
    mCounterChip->initialize(model->productId, status);
}

// ---- dispatch ----------------------------------------------------------------------------------

void tAttributeReflector::getAttribute(uint32_t& id, const tName& qualifier,
                                       nQVAL100::iValue& value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mInit.get() == nQVELX100::tInitializationState::tState::kFresh)
        return report(status, kNotAnswered, __LINE__);  // no model record yet
    if (!mInit.check(status, kSource, __LINE__)) return;
    // True means the id belongs to the board-wide set, whether it was answered or refused, and the
    // groups are then not asked.
    if (_getOwnAttribute(id, value, status)) return;

    bool answered = false;
    // Each group returns at once when the flag is already true, and an error stops the groups
    // after it. Id 9027, for example, is unknown to the AI group, which resets the flag, and is
    // then taken by the AO group.
    if (status.code >= 0) _getAIAttribute(id, qualifier, value, answered, status);
    if (status.code >= 0) _getAOAttribute(id, qualifier, value, answered, status);
    if (status.code >= 0) _getDigitalAttribute(id, qualifier, value, answered, status);
    if (status.code >= 0) _getCounterAttribute(id, qualifier, value, answered, status);
    // If a group failed with an error of its own, this report changes nothing, since the first
    // error stays.
    if (!answered) report(status, kNotAnswered, __LINE__);
}

bool tAttributeReflector::_getOwnAttribute(uint32_t id, nQVAL100::iValue& value,
                                           nQSTAT100::tStatus2& status) {
    const tDeviceModelRecord& model = *mModel;
    const auto* timing = model.timing;
    // Three ways out: a return of true after an answer, a break to the refusal below when the
    // needed data is missing, and false only for an id that is not in this set.
    switch (id) {
        case 9020:
            // Every board has a bus record; one without is not answered.
            if (model.bus == nullptr) break;
            answerU32(value, model.bus->busCode, status);
            return true;
        case 10628:
            answerU32(value,
                      model.analogInput != nullptr && model.analogInput->analogTrigger != nullptr,
                      status);
            return true;
        case 10629:
            answerU32(value, isKnownEngine(model) && hasRoutableRegistrar(model), status);
            return true;
        case 10739:
            if (timing == nullptr) break;
            answerU32(value, timing->timebaseExportFlag, status);  // the master-timebase flag
            return true;
        case 10740: {
            if (timing == nullptr || timing->timebaseExportFlag == 0 ||
                timing->timebaseDivisors == nullptr || timing->masterTimebaseNames == nullptr)
                break;
            const std::u16string_view wanted = u"MasterTimebase";
            // Names and divisors are parallel lists, so both are walked together and the shorter
            // one ends the search. If the wanted name stands at index 1 and the divisors are 1 and
            // 200, a rate of 20,000,000 is answered as 100,000.
            for (uint32_t i = 0;
                 timing->timebaseDivisors[i] != 0 && timing->masterTimebaseNames[i] != nullptr;
                 ++i) {
                if (timing->masterTimebaseNames[i] != wanted) continue;  // case-sensitive
                answerF64(value, timing->timebaseRate / timing->timebaseDivisors[i], status);
                return true;
            }
            break;
        }
        case 10741:
            if (timing == nullptr) break;
            answerU32(value, timing->referenceClockFlag, status);
            return true;
        case 10742:
            // The reference rate is answered only when the flag that id 10741 returns is set;
            // without it the id is refused, not answered as 0.
            if (timing == nullptr || timing->referenceClockFlag == 0) break;
            answerF64(value, timing->referenceRate, status);
            return true;
        case 10743:
            if (timing == nullptr) break;
            answerU32(value, 0, status);
            return true;
        default:
            return false;
    }
    // An own id whose condition fails is not passed on.
    report(status, kNotAnswered, __LINE__);
    return true;
}

// ---- counter group -----------------------------------------------------------------------------

namespace {

// Ids outside this list never reach an engine-specific answer. The switch in answerZORACounter has
// a case for each of them, so a new counter id has to be added in both places to be answered on
// that engine.
constexpr uint32_t kCounterIds[] = {9035,  9036,  9506,  10634, 10635, 10654, 10655,
                                    10656, 10657, 10658, 12123, 12138, 12254, 12255};

bool isCounterId(uint32_t id) {
    return std::find(std::begin(kCounterIds), std::end(kCounterIds), id) != std::end(kCounterIds);
}

// The older generation's counter answers; false where the id is not answered.
bool answerZORACounter(const tDeviceModelRecord& model, uint32_t id, nQVAL100::iValue& value,
                       nQSTAT100::tStatus2& status) {
    // Ids 9506 and 12138 are fixed answers that stand without a routable registrar; the other
    // counter ids need one.
    if (id != 9506 && id != 12138 && !hasRoutableRegistrar(model)) return false;
    switch (id) {
        case 9035:
            if (!hasDivisors(model.timing)) return false;
            answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
                list = timebaseRates(*model.timing);
            });
            return true;
        case 9036:
        case 10655:
        case 10657:
            answerU32(value, 24, status);
            return true;
        case 9506:
            answerI32(value, 13590, status);
            return true;
        case 10634:
            answerList<int32_t>(value, status, __LINE__,
                                [](std::vector<int32_t>& list) { list = {12489}; });
            return true;
        case 10635:
            answerList<int32_t>(value, status, __LINE__, [](std::vector<int32_t>& list) {
                list = {12491, 12489};
            });
            return true;
        case 10654:
        case 12123:
            answerU32(value, 1, status);
            return true;
        case 10656:
        case 10658: {
            if (!hasDivisors(model.timing)) return false;
            // The fastest rate belongs to the smallest divisor, wherever it stands in the list:
            // 200 and 1 at a rate of 20,000,000 give 20,000,000. The check above guarantees at
            // least one divisor, so the starting 0 is not what gets answered.
            double fastest = 0.0;
            for (const uint32_t* d = model.timing->timebaseDivisors; *d != 0; ++d)
                fastest = std::max(fastest, model.timing->timebaseRate / *d);
            answerF64(value, fastest, status);
            return true;
        }
        case 12138:
            answerU32(value, 0, status);
            return true;
        case 12254:
            answerList<int32_t>(value, status, __LINE__,
                                [](std::vector<int32_t>& list) { list = sampleModes(true); });
            return true;
        case 12255:
            answerList<int32_t>(value, status, __LINE__, [](std::vector<int32_t>& list) {
                list = {kSampleModeHardwareTimedSinglePoint};
            });
            return true;
        default:
            return false;
    }
}

}  // namespace

void tAttributeReflector::_getCounterAttribute(uint32_t id, const tName& qualifier,
                                               nQVAL100::iValue& value, bool& answered,
                                               nQSTAT100::tStatus2& status) {
    if (answered) return;
    const tDeviceModelRecord& model = *mModel;
    // Handled ahead of the id list because it comes from the auxiliary record and does not depend
    // on the engine.
    if (id == 9042) {
        if (model.auxiliary == nullptr || model.auxiliary->auxiliaryValue == nullptr) return;
        answerF64(value, *model.auxiliary->auxiliaryValue, status);  // the third entry
        answered = true;
        return;
    }
    if (!isCounterId(id)) return;
    // A model with neither engine tag, or a Dravik model without its counter-chip reflector,
    // leaves the flag false and the id unanswered.
    if (model.engineTag == nQVELRLP100::kEngineTagZORA) {
        answered = answerZORACounter(model, id, value, status);
    } else if (model.engineTag == nQVELRLP100::kEngineTagDravik && mCounterChip != nullptr) {
        // The counter-chip reflector's own failure is not passed on, but a failed query is no
        // answer: the dispatch then reports the id as not answered.
        nQSTAT100::tStatus2 scratch;
        // The other reflector takes the id by non-const reference, so it is given a copy.
        uint32_t forwarded = id;
        mCounterChip->getAttribute(forwarded, qualifier, value, scratch);
        // A warning still counts as an answer; only a negative code does not.
        answered = scratch.code >= 0;
    }
}

// ---- AI group ----------------------------------------------------------------------------------

void tAttributeReflector::_getAIAttribute(uint32_t id, const tName& qualifier,
                                          nQVAL100::iValue& value, bool& answered,
                                          nQSTAT100::tStatus2& status) {
    // Without an analog input record none of these ids is taken, and the later groups are still
    // asked.
    if (answered || mModel->analogInput == nullptr) return;
    const tDeviceModelRecord& model = *mModel;
    const nQVELRLP100::tModelAIRecord& ai = *model.analogInput;
    const auto* timing = model.timing;
    const auto* frontEnd = ai.frontEnd;
    const auto* adc = frontEnd != nullptr ? frontEnd->adc : nullptr;
    const auto* input = aiInput(model);
    // The auxiliary record's first entry.
    const auto* rates = model.auxiliary != nullptr ? model.auxiliary->rates : nullptr;
    // The divisor-limit record.
    const auto* counters = ai.counters;

    // Timebase rate / divisor where both exist and the divisor is not 0.
    auto rateOver = [timing](uint32_t divisor, double& rate) {
        // On false the rate is left untouched, so callers use it only after a true result.
        if (timing == nullptr || divisor == 0) return false;
        rate = timing->timebaseRate / divisor;
        return true;
    };

    // Set in advance, so that a return inside the switch means the id is taken, even if with an
    // error or without a value, while a break leads to the reset at the end. A new case must
    // choose between the two with this in mind.
    answered = true;
    switch (id) {
        case 9016:
            if (rates == nullptr || rates->values == nullptr) break;
            answerList<double>(value, status, __LINE__, [rates](std::vector<double>& list) {
                // The list ends at an entry of exactly 0.0, so 0 cannot be one of its rates.
                for (const double* v = rates->values; *v != 0.0; ++v) list.push_back(*v);
            });
            return;
        case 9017:
            if (ai.dataPath == nullptr) break;
            answerF64(value, ai.dataPath->memorySize, status);  // the count record's count
            return;
        case 9018:
            answerU32(value, 1, status);
            return;
        case 9019:
            answerNames(value, {}, status);
            return;
        case 9021: {
            // The zero is assigned first and replaced only if a rate can be worked out, so the id
            // has a value even where the data is missing. A rate of 20,000,000 with a divisor of
            // 80 gives 250,000.
            answerF64(value, 0.0, status);
            double rate = 0.0;
            // The first rate divisor.
            if (frontEnd != nullptr && rateOver(frontEnd->fastestSamplePeriod, rate))
                answerF64(value, rate, status);
            return;
        }
        case 9022:
        case 9023: {
            const auto* channel = asAIChannel(findAIChannel(model, qualifier, status, __LINE__));
            if (channel == nullptr) {
                // Takes effect only when the name was found but is not an AI channel; for an
                // unknown name findAIChannel has already reported.
                report(status, kNotAnswered, __LINE__);
                return;
            }
            const auto* rangeSet = candidateTable(model);
            answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
                // Without a candidate table the answer is an empty list and not an error.
                if (rangeSet == nullptr) return;
                // Both ids walk the same ranges in the same order, so entry i of the maxima and
                // entry i of the minima describe one range.
                for (const tScaledRange* range : admittedRanges(rangeSet, *channel, status))
                    list.push_back(
                        tScaledValue::toDouble(id == 9022 ? range->maximum : range->minimum));
            });
            return;
        }
        case 9025:
            answerI32(value, 0, status);
            // The resolution is given only when the model has a timing record too; otherwise the 0
            // assigned above stays.
            if (timing != nullptr && adc != nullptr)
                answerI32(value, static_cast<int32_t>(adc->resolution), status);
            return;
        case 9026: {
            const tModelChannelDescriptor* channel =
                findAIChannel(model, qualifier, status, __LINE__);
            if (channel == nullptr) return;
            answerList<int32_t>(value, status, __LINE__, [channel](std::vector<int32_t>& list) {
                // This sequence fixes the order of the answer, whatever the order in the channel's
                // own list. The index is also the position in the code table: a channel holding 0
                // and 3 is answered with the code at 3, then the code at 0.
                for (int32_t index : {2, 3, 0, 1})
                    if (listHolds(channel->terminalConfigurations,
                                  nQVELRLP100::kTerminalConfigurationListEnd, index))
                        list.push_back(
                            static_cast<int32_t>(nQVELRLP100::kTerminalConfigurationCodes[index]));
            });
            return;
        }
        case 9038:
            if (rates == nullptr || rates->value == 0.0) break;
            answerF64(value, rates->value, status);
            return;
        case 9043:
            answerList<int32_t>(value, status, __LINE__, [&ai](std::vector<int32_t>& list) {
                // Without the flag record the answer is an empty list, so the id still counts as
                // taken.
                if (ai.options == nullptr) return;  // the flag record
                if (ai.options->enabledFlags[0] != 0) list.push_back(kTransferDMA);
                if (ai.options->enabledFlags[1] != 0) list.push_back(kTransferInterrupts);
                if (ai.options->enabledFlags[2] != 0) list.push_back(kTransferProgrammedIO);
            });
            return;
        case 9047:
            answerU32(value, 0, status);
            return;
        case 10630:
            if (!isKnownEngine(model)) break;
            // The flags are read from the last to the first, which puts the codes in ascending
            // order.
            answerList<int32_t>(value, status, __LINE__, [&ai](std::vector<int32_t>& list) {
                // The three mode flags are the last three words.
                if (ai.modeFlags[3] != 0) list.push_back(12489);
                if (ai.modeFlags[2] != 0) list.push_back(12490);
                if (ai.modeFlags[1] != 0) list.push_back(12491);
            });
            return;
        case 10636:
        case 10637: {
            // The first and second rate divisors. A divisor of 0 is missing data, never
            // divided by: handled without a value.
            double rate = 0.0;
            if (frontEnd != nullptr && rateOver(id == 10636 ? frontEnd->fastestSamplePeriod
                                                            : frontEnd->fastestConvertPeriod,
                                                rate))
                answerF64(value, rate, status);
            return;
        }
        case 10638: {
            // The lowest sample rate; missing data or a divisor of 0 leaves it without a value.
            if (counters == nullptr || timing == nullptr || counters->sampleDivisor.maximum == 0)
                return;
            // The slowest rate is the slowest timebase over the largest divisor: 100,000 over
            // 50,000 gives 2.
            const double a = lowestTimebaseRate(model) / counters->sampleDivisor.maximum;
            if (ai.channelCount <= 1) return answerF64(value, a, status);
            // The resolution entry's divisor.
            if (adc == nullptr || adc->maximumSampleDivisor == 0) return;
            // With several channels two lower limits apply, and the higher one is answered. The
            // second limit uses the undivided timebase: 20,000,000 over 4,000,000 is 5, so against
            // the 2 of the first limit the answer is 5.
            answerF64(value, std::max(a, timing->timebaseRate / adc->maximumSampleDivisor), status);
            return;
        }
        case 10639:
            answerU32(value, ai.channelCount > 1, status);
            return;
        case 10640:
        case 10641:
        case 10773:
        case 10774: {
            struct tUnit {
                uint32_t id;
                uint32_t usage;
                int16_t unit;
            };
            // Each row ties an id to the channel usage that must be present and to the unit its
            // ranges must have.
            constexpr tUnit kUnits[] = {
                {10640, 8, 1}, {10641, 0, 2}, {10773, 2, 5}, {10774, 10, -2}};
            // The search cannot miss, because the case labels above are exactly the ids of the
            // table; a label added without a row would dereference the end of it.
            const tUnit& u = *std::find_if(std::begin(kUnits), std::end(kUnits),
                                           [id](const tUnit& e) { return e.id == id; });
            // Besides refusing an id whose usage no channel has, this proves that the routing
            // record exists, which aiRangesForUnit relies on.
            if (!hasAIUsage(model, u.usage)) break;
            aiRangesForUnit(model, u.unit, value, status);
            return;
        }
        case 10644:
            answerList<int32_t>(value, status, __LINE__, [&model](std::vector<int32_t>& list) {
                // A code is listed as soon as one channel carries its bit. Channels with the flags
                // 1 and 2 combine to 3, which lists 10045 and 10050.
                uint32_t flags = 0;  // the channels' flags bytes (`variant`) OR-ed together
                if (model.routing != nullptr && model.routing->aiChannels != nullptr)
                    for (tModelChannelList d = model.routing->aiChannels; *d != nullptr; ++d)
                        if (const auto* channel = asAIChannel(*d)) flags |= channel->variant;
                if (flags & 2u) list.push_back(10045);
                if (flags & 1u) list.push_back(10050);
                if (flags & 4u) list.push_back(10066);
            });
            return;
        case 10645:
            // The interval description's value list: the cutoffs.
            if (input == nullptr || input->cutoffs == nullptr || input->cutoffCount == 0) break;
            answerList<double>(value, status, __LINE__, [input](std::vector<double>& list) {
                list.assign(input->cutoffs, input->cutoffs + input->cutoffCount);
            });
            return;
        case 12252:
            if (counters == nullptr) break;
            answerList<int32_t>(value, status, __LINE__, [&ai](std::vector<int32_t>& list) {
                list = sampleModes(ai.pairedChannelsFlag != 0);  // the flag for 12522
            });
            return;
        default:
            break;
    }
    // Reached only by a break: the id is unknown to this group or its data is missing, so the
    // later groups may still take it.
    answered = false;
}

// ---- AO group ----------------------------------------------------------------------------------

void tAttributeReflector::_getAOAttribute(uint32_t id, const tName& qualifier,
                                          nQVAL100::iValue& value, bool& answered,
                                          nQSTAT100::tStatus2& status) {
    if (answered || mModel->analogOutput == nullptr) return;
    const tDeviceModelRecord& model = *mModel;
    const nQVELRLP100::tModelAORecord& ao = *model.analogOutput;
    const auto* timing = model.timing;
    // The rate divisor; the mode count is the minimum and the largest divisor the maximum.
    const uint32_t rateDivisor = ao.updateDivisor.fastest;
    // Both the timebase and a non-zero divisor are needed. The cases below test this flag before
    // dividing, which keeps a null timing record and a division by 0 out of them.
    const bool hasRate = timing != nullptr && rateDivisor != 0;
    tModelChannelList aoChannels = model.routing != nullptr ? model.routing->aoChannels : nullptr;
    // The magnitude list (the reference values) and the second list (the offsets).
    const auto listOf = [](uint32_t count, const double* values) {
        // A null array gives an empty list even when the count is not 0.
        return values != nullptr ? std::vector<double>(values, values + count)
                                 : std::vector<double>();
    };

    // Works as in the AI group: a return keeps the id, a break gives it up.
    answered = true;
    switch (id) {
        case 9027:
            answerF64(value, ao.bufferSize, status);
            return;  // the AO count
        case 9028:
            answerList<int32_t>(value, status, __LINE__, [hasRate](std::vector<int32_t>& list) {
                // The first code is offered on every board with analog output, the second only
                // where an update rate can be worked out.
                list.push_back(10390);
                if (hasRate) list.push_back(10388);
            });
            return;
        case 9029:
            // Zero stands as the answer when no rate can be worked out, whereas id 10647 is given
            // up in that case.
            answerF64(value, 0.0, status);
            if (hasRate) answerF64(value, timing->timebaseRate / rateDivisor, status);
            return;
        case 9030:
            answerI32(value, static_cast<int32_t>(ao.resolution), status);
            return;
        case 9031:
            answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
                list = listOf(ao.offsetCount, ao.offsetValues);
            });
            return;
        case 9032:
            answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
                list = listOf(ao.referenceCount, ao.externalReference);
            });
            return;
        case 9039: {
            // The auxiliary record's second entry.
            const double* entry =
                model.auxiliary != nullptr ? model.auxiliary->olderLineValue : nullptr;
            // A value of exactly 0.0 is treated like a missing entry.
            if (entry == nullptr || *entry == 0.0) break;
            answerF64(value, *entry, status);
            return;
        }
        case 9044:
            answerList<int32_t>(value, status, __LINE__, [&](std::vector<int32_t>& list) {
                list.push_back(kTransferProgrammedIO);
                // A minimum of 0 ends the list after programmed I/O, so DMA is never listed
                // without interrupts. With a minimum of 1 and a DMA word of 0, the list is
                // programmed I/O and interrupts.
                if (ao.updateDivisor.minimum == 0) return;
                list.push_back(kTransferInterrupts);
                // The bus record's count.
                if (model.bus != nullptr && model.bus->dmaWord > 0) list.push_back(kTransferDMA);
            });
            return;
        case 9045:
        case 9046: {
            // Stays the answer when neither polarity flag is set. With both set, the bipolar
            // limits win because they are tested first.
            answerF64(value, 0.0, status);
            const bool upper = id == 9045;
            // The bipolar limits are the output limits.
            if (ao.bipolarFlag != 0)
                answerF64(value, upper ? ao.outputUpperLimit : ao.outputLowerLimit, status);
            else if (ao.unipolarFlag != 0)
                answerF64(value, upper ? ao.unipolarUpperLimit : ao.unipolarLowerLimit, status);
            return;
        }
        case 10631:
            if (!isKnownEngine(model) || !hasRoutableRegistrar(model)) break;
            answerList<int32_t>(value, status, __LINE__, [](std::vector<int32_t>& list) {
                list = {12491, 12489};
            });
            return;
        case 10646:
            answerU32(value, hasRate, status);
            return;
        case 10647:
            // A fixed divisor takes precedence over the fastest update divisor, which is used only
            // when the fixed one is 0.
            if (timing != nullptr && ao.fixedDivisor != 0)
                return answerF64(value, timing->timebaseRate / ao.fixedDivisor, status);
            if (!hasRate) break;
            answerF64(value, timing->timebaseRate / rateDivisor, status);
            return;
        case 10648:
            if (timing == nullptr || ao.updateDivisor.maximum == 0) break;
            // The slowest update rate, taken from the slowest timebase and the largest divisor.
            answerF64(value, lowestTimebaseRate(model) / ao.updateDivisor.maximum, status);
            return;
        case 10651: {
            bool hasUsage = false;
            for (tModelChannelList d = aoChannels; d != nullptr && *d != nullptr; ++d)
                hasUsage = hasUsage || holdsUsage(**d, 15);
            // All three are needed: a channel with the usage, a count and the values. Otherwise
            // the id is given up, not answered with an empty list.
            if (!hasUsage || ao.referenceCount == 0 || ao.externalReference == nullptr) break;
            answerList<double>(value, status, __LINE__, [&](std::vector<double>& list) {
                const auto magnitudes = listOf(ao.referenceCount, ao.externalReference);
                // The unipolar pairs come first. Magnitudes of 5 and 10 with both flags set give
                // 0, 5, 0, 10, -5, 5, -10, 10.
                if (ao.unipolarFlag != 0)
                    for (double v : magnitudes) list.insert(list.end(), {0.0, v});
                if (ao.bipolarFlag != 0)
                    for (double v : magnitudes) list.insert(list.end(), {-v, v});
            });
            return;
        }
        case 10659:
            // The flag stays true on this return, but the error in the status already keeps the
            // later groups from being asked.
            if (findByName(aoChannels, qualifier) == nullptr)
                return report(status, kNotAnswered, __LINE__);
            answerList<int32_t>(value, status, __LINE__, [](std::vector<int32_t>& list) {
                list = {kTerminalConfigurationRSE};
            });
            return;
        case 12253:
            if (!hasRate) break;
            answerList<int32_t>(value, status, __LINE__, [&ao](std::vector<int32_t>& list) {
                list = sampleModes(ao.hardwareTimedSinglePointFlag != 0);  // the flag for 12522
            });
            return;
        default:
            break;
    }
    answered = false;
}

// ---- digital group -----------------------------------------------------------------------------

void tAttributeReflector::_getDigitalPortIndex(uint32_t usage, const tName& channel,
                                               uint32_t& index, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return;
    const tModelChannelDescriptor* found =
        mModel->routing != nullptr ? findByName(mModel->routing->portsAndLines, channel) : nullptr;
    // Looked up into a local, so the caller's index changes only on success.
    uint32_t port = 0;
    // The name has to exist, carry the wanted usage and be a digital entry; the three failures are
    // reported alike.
    if (found == nullptr || !holdsUsage(*found, usage) || !digitalPortIndex(*found, port))
        return report(status, kNotAnswered, __LINE__);
    index = port;
}

bool tAttributeReflector::_isClockedPortChannel(uint32_t usage, const tName& channel,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    uint32_t index = 0;
    _getDigitalPortIndex(usage, channel, index, status);
    // The second try uses a scratch status, so that a failed expansion leaves the first lookup's
    // error as the outcome.
    if (status.code < 0) {
        // A range of lines the model does not list may stand for lines it does.
        nQSTAT100::tStatus2 scratch;
        std::vector<tName> lines;
        mHardware.getDeviceConfiguration().expandPortPhysicalChannel(mDevice, channel, lines,
                                                                     scratch);
        // Only the first line of an expanded range is looked up, so its port decides for the whole
        // range. With one line or none the original name is tried again. If the expansion failed,
        // the scratch status already holds an error and the lookup returns at once.
        _getDigitalPortIndex(usage, lines.size() > 1 ? lines.front() : channel, index, scratch);
        // Only the lookup's own not-answered error is withdrawn. It has to go, because the caller
        // would otherwise still see a failure after the second try succeeded.
        if (scratch.code >= 0 && status.code == kNotAnswered) status.clear();
    }
    // The status is tested first because the index is still 0 after a failed lookup and would name
    // the first port.
    return status.code >= 0 && isClockedCapablePort(*mModel, index);
}

bool tAttributeReflector::_hasClockedPortForUsage(uint32_t usage,
                                                  nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    // Separates two negative outcomes: no entry with the usage at all is an error, while entries
    // that exist without being clocked-capable give a plain false.
    bool held = false;
    tModelChannelList list = mModel->routing != nullptr ? mModel->routing->portsAndLines : nullptr;
    for (; list != nullptr && *list != nullptr; ++list) {
        uint32_t index = 0;
        if (!holdsUsage(**list, usage) || !digitalPortIndex(**list, index)) continue;
        held = true;
        // One capable port is enough, so the walk stops at the first.
        if (isClockedCapablePort(*mModel, index)) return true;
    }
    if (!held) report(status, kNotAnswered, __LINE__);
    return false;
}

uint32_t tAttributeReflector::_getPortLineCount(uint32_t usage, const tName& port,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    nQHWC100::tDeviceConfiguration& devices = mHardware.getDeviceConfiguration();
    const uint32_t lines = devices.getNumLinesInPort(mDevice, port, status);
    if (status.code < 0) return 0;
    // A port with fewer than two lines is refused as not answered, not reported as a count of 0 or
    // 1.
    if (lines < 2) {
        report(status, kNotAnswered, __LINE__);
        return 0;
    }
    const tName device = devices.getDeviceIdentifier(mDevice, status);
    if (status.code < 0) return 0;
    // The usage is an index into the code table here; the configuration filters by the code, not
    // by the index.
    const std::vector<uint32_t> usageTypes{nQVELRLP100::kChannelUsageCodes[usage]};
    std::vector<tName> names;
    std::vector<uint32_t> types;
    devices.getFilteredDevicePhysicalChannelsFromUsageType(device, usageTypes, 1, names, types,
                                                           status);
    if (status.code < 0) return 0;
    // The names are compared in full, device first, so the bare port name is put behind the
    // device's identifier and a slash.
    const tName full = device + u"/" + port;
    // The string type marks a failed allocation instead of throwing. Checking it before the
    // comparison keeps a lack of memory from being reported as an unknown port.
    if (device.isAllocationFailed() || full.isAllocationFailed()) {
        report(status, kErrAllocationFailed, __LINE__);
        return 0;
    }
    // The line count is given out only if the port is among the channels with the wanted usage;
    // the count alone does not prove that.
    for (const tName& name : names)
        if (name == full) return lines;
    report(status, kNotAnswered, __LINE__);
    return 0;
}

void tAttributeReflector::_getDigitalAttribute(uint32_t id, const tName& qualifier,
                                               nQVAL100::iValue& value, bool& answered,
                                               nQSTAT100::tStatus2& status) {
    // Without a static digital record the whole group is skipped, including the ids below that
    // read only the auxiliary record.
    if (answered || mModel->staticDIO == nullptr) return;
    const tDeviceModelRecord& model = *mModel;
    // The auxiliary record's fourth entry.
    const auto* limits = model.auxiliary != nullptr ? model.auxiliary->limits : nullptr;
    const auto* cdio = model.clockedDIO;
    // The ids listed here ask about input; every other id gets the output usage, which matters
    // only in the cases that use it.
    const bool input = id == 10649 || id == 10660 || id == 10661 || id == 10662 || id == 12256;
    const uint32_t usage = input ? kDigitalInputUsage : kDigitalOutputUsage;

    answered = true;
    switch (id) {
        case 9033:
        case 9034:
        case 9050:
        case 9040:
        case 9041:
            if (limits == nullptr) break;
            // Its u32 words are `leadingWords` and `flag`, its f64s `first` and `second`.
            if (id == 9040 || id == 9041)
                return answerF64(value, id == 9040 ? limits->first : limits->second, status);
            answerU32(value,
                      id == 9033   ? limits->leadingWords[0]
                      : id == 9034 ? limits->leadingWords[1]
                                   : limits->flag,
                      status);
            return;
        case 10649:
        case 10650: {
            const bool clocked = _hasClockedPortForUsage(usage, status);
            // Returns with the flag still true, so the error from the port search stays the
            // outcome. A model that merely has no clocked-capable port goes to the break below.
            if (status.code < 0) return;
            if (!clocked || cdio == nullptr) break;
            // The first and second rate.
            answerF64(value, input ? cdio->maximumInputRate : cdio->maximumOutputRate, status);
            return;
        }
        case 10660:
        case 10663: {
            const uint32_t lines = _getPortLineCount(usage, qualifier, status);
            answerU32(value, lines, status);
            return;
        }
        case 10661:
        case 10664:
        case 10662: {
            bool clocked = _isClockedPortChannel(usage, qualifier, status);
            // This id needs the Dravik engine on top of a clocked-capable port; elsewhere it is
            // answered as 0, not refused.
            if (id == 10662) clocked = clocked && model.engineTag == nQVELRLP100::kEngineTagDravik;
            answerU32(value, clocked, status);
            return;
        }
        case 12256:
        case 12257: {
            const bool clocked = _isClockedPortChannel(usage, qualifier, status);
            if (status.code < 0) return;
            // A known channel on a port that is not clocked-capable has no sample modes, so the id
            // is given up and ends as not answered.
            if (!clocked) break;
            answerList<int32_t>(value, status, __LINE__, [cdio](std::vector<int32_t>& list) {
                // The clocked-digital record's flag for 12522.
                list = sampleModes(cdio != nullptr && cdio->hardwareTimedSinglePointFlag != 0);
            });
            return;
        }
        case 12362:
        case 12363:
            answerU32(value, 0, status);
            return;
        default:
            break;
    }
    // The counter group comes next and sees the id only if the flag is false.
    answered = false;
}

// ---- registration ------------------------------------------------------------------------------

void registerAttributeReflectorClass(tStaticObjectList& list) {
    list.registerClass<tAttributeReflector>("nQVELR100::tAttributeReflector");
}

}  // namespace nQVELR100
