/*
 * Drives one task on a simulated board in the calling order of the framework and prints what each
 * stage produced. runTask finds the model, brings the board up and hands it to a tTask, which
 * matches the requested channels against the plug-in's channel list and creates the one device
 * expert that serves them, then a channel expert for each. The requested attributes are set before
 * the channels and timing are analyzed and compiled. Attributes, settings objects, control lists
 * and data terminals are printed once those calls have succeeded; a failure before that point ends
 * the run with an exit code. The stages share the experts, the runtime facade and the channel
 * names that tTask holds.
 */
#include "hostTask.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "cfgdb/testing.h"
#include "hostAttributes.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iItemAdder.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/iTimingExpert.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qexp/tTerminal.h"
#include "qexp/testing.h"
#include "qhwc/iPhysicalChannelSupplier.h"
#include "qhwc/tQDCConfiguration.h"
#include "qobj/tClass.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/testing.h"
#include "settingsFields.h"

namespace nQVELHOST {
namespace {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// A requested rate goes to this id when an expert of the task answers for it, and to kFrequencyID
// otherwise; run() makes that choice.
constexpr nQATTR100::tAttributeID kSampleClockRateID = 4932;
constexpr nQATTR100::tAttributeID kFrequencyID = 4472;
// A requested sample count is set under this id, with no second id to fall back on.
constexpr nQATTR100::tAttributeID kSamplesPerChannelID = 4880;
// Attribute ids the host looks for on each expert.
constexpr nQATTR100::tAttributeID kLastProbedID = 0x7FFF;

}  // namespace

// The board's physical channels, as the plug-in's supplier gives them to the hardware
// configuration.
nQEXP200::iDeviceExpertAccessor* accessorOf(nQOBJ100::tObject* expert) {
    auto* accessor = nQOBJ100::checkedCast<nQEXP200::iDeviceExpertAccessor>(expert);
    // The C++ type of the object decides when the registry's cast finds nothing; a null expert
    // stays null here.
    if (accessor == nullptr) accessor = dynamic_cast<nQEXP200::iDeviceExpertAccessor*>(expert);
    return accessor;
}

bool supplyChannels(std::vector<nQHWC100::tPhysicalChannelInfo>& channels) {
    // Owns the supplier until the function returns, so typed below must not be kept beyond it.
    tOwned supplier;
    for (const char* name :
         {"nQVELX100::tMIOPhysicalChannelSupplier", "nQVELX100::tPhysicalChannelSupplier"})
        if (!supplier) supplier = newByName(name);
    // Covers both failures at once: neither class name could be created, or the object made does
    // not implement the supplier interface.
    auto* typed = nQOBJ100::checkedCast<nQHWC100::iPhysicalChannelSupplier>(supplier.get());
    if (typed == nullptr) {
        usageError("the plug-in offers no physical-channel supplier");
        return false;
    }
    nQSTAT100::tStatus2 status;
    nQHWC100::tQDCConfiguration configuration;
    configuration.initialize(nullptr, 0, status);
    typed->supply(tSimulatedBoard::guid(), channels, configuration, status);
    // Finalizing gets a status of its own, so that its outcome cannot change the one from supply,
    // which is judged afterwards. It also runs when supply failed, so that each initialize is
    // paired with a finalize.
    nQSTAT100::tStatus2 finalizing;
    configuration.finalize(finalizing);
    if (status.isFatal()) {
        usageError("the physical channels could not be supplied: " + statusLine(status));
        return false;
    }
    return true;
}

namespace {

// ---- the task ------------------------------------------------------------------------------

template <class T>
class tCollector : public nQEXP200::iItemAdder<T> {
  public:
    // Keeps a copy of each item, so the collected list can be read after the expert's call has
    // returned. The status is left untouched.
    void add(const T& item, nQSTAT100::tStatus2&) override { items.push_back(item); }
    std::vector<T> items;
};

// An attribute found on one of the task's experts.
struct tFound {
    std::string owner;  // "device", "timing" or the channel's name
    // Borrowed from the expert that answered; valid no longer than that expert.
    nQEXP200::iAttribute* attribute;
};

// One task from the creation of its experts to the printed report. It owns the device expert and
// the channel configurations, and reaches the accessor, timing and channel experts through plain
// pointers that it never deletes. The request and the model are held by reference, so both must
// outlive the object.
class tTask {
  public:
    tTask(const nHOST::tModule& module, const tTaskRequest& request, const tModelRow& model,
          nCFGDB::testing::tObjectID device)
        : mKinds(module), mRequest(request), mModel(model), mStoreObject(device) {}
    // Disables the channels in the reverse order of their creation, by the same names they were
    // created under. The body runs before any member is destroyed, so the device expert is still
    // there to take the calls. A run that failed halfway has recorded just the channels that were
    // created, and these alone are disabled.
    ~tTask() {
        nQSTAT100::tStatus2 status;
        for (auto it = mChannelNames.rbegin(); it != mChannelNames.rend(); ++it)
            if (mDevice != nullptr) mDevice->disableChannel(tName(widen(*it)), status);
    }

    int run();

  private:
    int _createExperts(const std::vector<nQHWC100::tPhysicalChannelInfo>& supplied);
    std::vector<tFound> _find(nQATTR100::tAttributeID id);
    int _apply(const std::string& idText, const std::string& value);
    // The device expert's part that implements the interface (asked as the framework asks),
    // or the device expert itself; null when neither does.
    template <class T>
    T* _interface() {
        // The query's status is dropped: a part that cannot be had shows as a null pointer, and
        // then the device expert itself is asked.
        nQSTAT100::tStatus2 status;
        T* part = mAccessor != nullptr ? nQOBJ100::checkedCast<T>(mAccessor->queryExpertInterface(
                                             T::getInterfaceClass(), status))
                                       : nullptr;
        return part != nullptr ? part : nQOBJ100::checkedCast<T>(mObject.get());
    }
    void _printAttributes();
    void _printSettings();
    void _printLists();
    void _printTerminals();

    tAttributeKinds mKinds;
    const tTaskRequest& mRequest;
    const tModelRow& mModel;
    nCFGDB::testing::tObjectID mStoreObject;
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    // Held through pointers so that a configuration keeps its address when the vector grows; the
    // iterators given to createChannel point at these objects.
    std::vector<std::unique_ptr<nQEXP200::tPhysicalChannelConfiguration>> mConfigurations;
    // Members are destroyed in reverse order, so the device expert goes before the configurations
    // and the facade declared above it, both of which it was given. Keep it below them.
    tOwned mObject;
    // This pointer and the next two are views obtained through mObject and end with it.
    nQEXP200::iDeviceExpert* mDevice = nullptr;
    nQEXP200::iDeviceExpertAccessor* mAccessor = nullptr;
    nQEXP200::iTimingExpert* mTiming = nullptr;
    // Runs parallel to mChannels: index i is the same channel in both, which _find relies on to
    // name the owner of an attribute.
    std::vector<std::string> mChannelNames;
    std::vector<nQEXP200::iChannelExpert*> mChannels;
};

// Channels used when the request names none. Any task other than the first three gets the
// frequency output, so a new kind of task needs a line of its own here.
std::vector<std::string> defaultChannels(const std::string& task) {
    if (task == "ai") return {"ai0"};
    if (task == "ao") return {"ao0"};
    if (task == "dio") return {"port0/line0:3"};
    return {"freqout"};
}

// Physical channel names match without regard to the case of ASCII letters.
bool sameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are shifted to lower case, so "Port0/Line0" equals "port0/line0", while a
        // letter outside ASCII has to match exactly.
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// "port0/line0:3" names its lines from "port0/line0".
std::string firstOf(const std::string& channel) { return channel.substr(0, channel.find(':')); }

// Works in two passes. The first checks every requested channel and settles on a single expert
// name, so a wrong channel is refused before any expert exists; the second creates the channel
// experts on the device expert. Answers 0 when the task is ready for its attributes, or else the
// exit code after a message.
int tTask::_createExperts(const std::vector<nQHWC100::tPhysicalChannelInfo>& supplied) {
    std::vector<std::string> channels =
        mRequest.channels.empty() ? defaultChannels(mRequest.task) : mRequest.channels;
    std::string expertName;
    for (const std::string& channel : channels) {
        // The first supplied entry with a matching name wins. A range is looked up by its first
        // line alone: "port0/line0:3" is searched as "port0/line0", and its remaining lines are
        // not checked here.
        const nQHWC100::tPhysicalChannelInfo* found = nullptr;
        for (const auto& info : supplied)
            if (found == nullptr && sameName(info.getName().str(), widen(firstOf(channel))))
                found = &info;
        // A channel can be on the board and still name no expert; such a channel cannot carry a
        // task and is refused like an unknown one.
        if (found == nullptr || found->getExpert().empty()) {
            usageError(mModel.model + " has no physical channel '" + channel + "' for a task");
            return kExitUsage;
        }
        // expertName is empty just for the first channel, so that one sets the expert and each
        // later channel has to name the same.
        if (!expertName.empty() && expertName != found->getExpert()) {
            usageError("'" + channel + "' is served by " + found->getExpert() + ", not by " +
                       expertName + ": one task, one device expert");
            return kExitUsage;
        }
        expertName = found->getExpert();
    }
    mObject = newByName(expertName);
    mDevice = nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(mObject.get());
    mAccessor = accessorOf(mObject.get());
    if (mDevice == nullptr) {
        usageError("the plug-in has no device expert " + expertName);
        return kExitFailed;
    }
    std::printf("device expert: %s\n", expertName.c_str());

    nQSTAT100::tStatus2 status;
    // Has to come before the timing expert is queried and any channel is created, since both are
    // asked of an initialized device expert.
    mDevice->initialize(
        mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mStoreObject)), status);
    if (status.isFatal()) {
        std::printf("initialize failed: %s\n", statusLine(status).c_str());
        printReportItems(status);
        return kExitFailed;
    }
    if (mAccessor != nullptr) {
        mTiming = nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(
            mAccessor->queryExpertInterface(nQEXP200::iTimingExpert::getInterfaceClass(), status));
        if (mTiming != nullptr) {
            int32_t classStatus = 0;
            // Goes through tObject to reach the class record, whose name identifies the
            // implementation the plug-in chose behind the interface.
            nQOBJ100::tClass* cls = static_cast<nQOBJ100::tObject*>(mTiming)->getClass(classStatus);
            std::printf("timing expert: %s\n", cls != nullptr ? cls->getName() : "(unnamed)");
        }
    }
    for (const std::string& channel : channels) {
        // For an ai task on "ai0" the expert is created as "Dev1/ai0" while its configuration
        // lists "ai0"; for a dio task on "port0/line0:3" both carry "Dev1/port0/line0:3".
        const std::string name = "Dev1/" + channel;
        // The analog experts know the board's channels by their own names, the digital and
        // counter experts by the device-qualified ones.
        const bool analog = mRequest.task == "ai" || mRequest.task == "ao";
        mConfigurations.push_back(std::make_unique<nQEXP200::tPhysicalChannelConfiguration>(
            std::vector<tName>{tName(widen(analog ? channel : name))}, true, tName(),
            tSimulatedBoard::guid()));
        const nQEXP200::tPhysicalChannelConfigurationItr where(mConfigurations.back().get());
        nQEXP200::iChannelExpert* expert =
            mDevice->createChannel(tName(widen(name)), where, status);
        if (expert == nullptr || status.isFatal()) {
            std::printf("createChannel %s failed: %s\n", name.c_str(), statusLine(status).c_str());
            printReportItems(status);
            return kExitFailed;
        }
        std::printf("channel: %s\n", name.c_str());
        // The framework's task knows its channels by name: the experts look each other up
        // through it.
        mFacade.addChannel(tName(widen(name)), *expert);
        // Recorded only after the creation succeeded, because the destructor disables every name
        // in this list.
        mChannelNames.push_back(name);
        mChannels.push_back(expert);
    }
    return 0;
}

// Asks the device expert, its attribute provider, the timing expert and each channel in that
// order, and collects every distinct attribute that answers to the id. One id can yield several
// results, for example one per channel. The result is empty when nobody knows the id; the statuses
// of the lookups are dropped, as a miss is an ordinary answer here.
std::vector<tFound> tTask::_find(nQATTR100::tAttributeID id) {
    std::vector<tFound> found;
    std::set<nQEXP200::iAttribute*> seen;
    auto keep = [&](const std::string& owner, nQEXP200::iAttribute* attribute) {
        // Different experts may hand out the same attribute object. The set keeps the first
        // sighting, so the owner shown is the first one asked.
        if (attribute != nullptr && seen.insert(attribute).second)
            found.push_back({owner, attribute});
    };
    nQSTAT100::tStatus2 status;
    if (mAccessor != nullptr) keep("device", mAccessor->queryDeviceAttributePtr(id, status));
    // Cleared before each further lookup, so that a miss at one expert is not passed on to the
    // next.
    status = nQSTAT100::tStatus2();
    if (auto* provider = dynamic_cast<nQEXP200::iAttributeProvider*>(mObject.get()))
        keep("device", provider->getAttributePtr(id, status));
    status = nQSTAT100::tStatus2();
    if (mTiming != nullptr) keep("timing", mTiming->queryTimingAttributePtr(id, status));
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        status = nQSTAT100::tStatus2();
        keep(mChannelNames[i], mChannels[i]->queryChannelAttributePtr(id, status));
    }
    return found;
}

// Sets one attribute on every expert that has it and answers 0, or an exit code after one message.
// It stops at the first refusal; values already set on earlier experts stay set, which is harmless
// to the caller because run() gives up at once.
int tTask::_apply(const std::string& idText, const std::string& value) {
    char* end = nullptr;
    // Base 0 lets the id be written in decimal or hexadecimal: "4880" and "0x1310" are the same
    // id. A leading 0 alone means octal, so "010" is 8.
    const unsigned long id = std::strtoul(idText.c_str(), &end, 0);
    // The empty text needs its own test, because the conversion then stops at the terminating zero
    // as it does after a valid number. Trailing characters, as in "12x", leave end on the "x".
    if (idText.empty() || *end != '\0' || id > UINT32_MAX) {
        usageError("'" + idText + "' is not an attribute id");
        return kExitUsage;
    }
    const std::vector<tFound> found = _find(static_cast<nQATTR100::tAttributeID>(id));
    if (found.empty()) {
        usageError("unknown attribute id " + idText + " for a " + mRequest.task + " task on " +
                   mModel.model);
        return kExitUsage;
    }
    for (const tFound& where : found) {
        const auto view = mKinds.viewOf(*where.attribute);
        if (!view) {
            usageError("attribute " + idText + " has a value type the host cannot set");
            return kExitUsage;
        }
        nQSTAT100::tStatus2 status;
        // A false answer means the text does not fit the value type; a fatal status, tested next,
        // means the attribute refused a value that was readable.
        if (!view->setFromText(value, status)) {
            usageError("'" + value + "' is not a value of attribute " + idText + " (" +
                       view->typeName() + ")");
            return kExitUsage;
        }
        if (status.isFatal()) {
            usageError("attribute " + idText + " does not take '" + value +
                       "': " + statusLine(status));
            return kExitUsage;
        }
        std::printf("set %s attribute %s = %s\n", where.owner.c_str(), idText.c_str(),
                    value.c_str());
    }
    return 0;
}

// Has no list of attributes to go by, so it tries every id from 1 to 32767 on all experts and
// prints those whose coerced value moved away from the default.
void tTask::_printAttributes() {
    std::printf("coerced attributes that differ from their defaults:\n");
    std::set<nQEXP200::iAttribute*> printed;
    for (nQATTR100::tAttributeID id = 1; id <= kLastProbedID; ++id)
        for (const tFound& where : _find(id)) {
            // Kept across all ids, unlike the set inside _find: an attribute that answers to two
            // ids is printed once, under the lower one.
            if (!printed.insert(where.attribute).second) continue;
            const auto view = mKinds.viewOf(*where.attribute);
            if (!view || !view->coercedDiffersFromDefault()) continue;
            std::printf("  %-8s %5u (%s) = %s (default %s)\n", where.owner.c_str(), id,
                        view->typeName(), view->coercedText().c_str(), view->defaultText().c_str());
        }
}

// Prints what the experts left in the runtime facade: each settings object with its place, its
// links and its fields by name.
void tTask::_printSettings() {
    const auto& runtime = mFacade.runtime();
    std::map<uint32_t, uint32_t> links;
    // Later updates overwrite earlier ones, so a settings object shows the links of its last
    // update; one that was never updated has no entry and prints "as added".
    for (const auto& call : runtime.calls())
        if (call.call == nQRTX220::testing::tCall::kUpdate)
            links[call.primitiveID] = call.linksModified;
    std::printf("settings objects in the task's runtime (%zu):\n", runtime.addedSettings().size());
    for (const auto& [id, added] : runtime.addedSettings()) {
        const auto& snapshot = added.snapshot;
        std::printf(
            "  #%u %s\n    supervisor %s, environment %u/%u%s%s, links %s\n", id,
            snapshot.className.c_str(), added.supervisor.c_str(), added.environment.kind,
            added.environment.number, added.environment.host.empty() ? "" : " on ",
            added.environment.host.c_str(),
            links.count(id) != 0 ? (links[id] != 0 ? "modified" : "unchanged") : "as added");
        const tNamedFields named = nameFields(snapshot.className, snapshot.tape);
        for (const auto& field : named.fields)
            std::printf("      %s = %s\n", field.name.c_str(), field.text.c_str());
        for (const auto& name : named.missing)
            std::printf("      %s: not on the tape\n", name.c_str());
    }
}

// Asks for the four control lists through one table of member pointers, prints each, and then
// sends the commit list to the runtime. An operation appears as its primitive and code, so
// primitive 7 with code 2 prints as {7, 2}.
void tTask::_printLists() {
    nQSTAT100::tStatus2 status;
    auto* provider = _interface<nQEXP200::iControlProviderExpert>();
    if (provider == nullptr) {
        std::printf("control lists: the device expert offers none\n");
        return;
    }
    using tList = void (nQEXP200::iControlProviderExpert::*)(
        nQEXP200::iControlProviderExpert::tAdder&, nQSTAT100::tStatus2&);
    const std::pair<const char*, tList> lists[] = {
        {"commit", &nQEXP200::iControlProviderExpert::addCommitOperations},
        {"start", &nQEXP200::iControlProviderExpert::addStartOperations},
        {"stop", &nQEXP200::iControlProviderExpert::addStopOperations},
        {"uncommit", &nQEXP200::iControlProviderExpert::addUncommitOperations}};
    std::vector<nQRTL100::tControlOperation> commit;
    for (const auto& [name, list] : lists) {
        tCollector<nQRTL100::tControlOperation> adder;
        // Fresh for each list, so a failure in one is printed beside that list and does not reach
        // the next.
        nQSTAT100::tStatus2 listed;
        (provider->*list)(adder, listed);
        std::string text;
        for (const auto& operation : adder.items)
            text += " {" + std::to_string(operation.primitiveID) + ", " +
                    std::to_string(operation.code) + "}";
        std::printf("%s list:%s%s\n", name, text.empty() ? " (empty)" : text.c_str(),
                    listed.isFatal() ? (" " + statusLine(listed)).c_str() : "");
        // Saved here and sent only after the loop, so that all four lists are read before any
        // operation is executed.
        if (std::string(name) == "commit") commit = adder.items;
    }
    // Committing sends the commit list through the task's runtime.
    nQSTAT100::tStatus2 committing;
    // Sent in the order in which the experts added them, with one status running through the whole
    // sequence.
    for (const auto& operation : commit)
        mFacade.executeControl(operation, nullptr, nullptr, committing);
    std::printf("commit: %zu control operation%s sent through the task's runtime, %s\n",
                commit.size(), commit.size() == 1 ? "" : "s", statusLine(committing).c_str());
}

void tTask::_printTerminals() {
    nQSTAT100::tStatus2 status;
    auto* provider = _interface<nQMEX200::iTerminalProviderExpert>();
    if (provider == nullptr) {
        std::printf("data terminal: none (the task moves no data through a stream)\n");
        return;
    }
    tCollector<nQMEX200::tTerminal> adder;
    uint32_t provided = 0;
    provider->addTerminals(adder, provided, status);
    // A fatal status is printed only when no terminal was collected; otherwise the terminals
    // themselves are the report.
    if (adder.items.empty())
        std::printf("data terminal: none offered%s\n",
                    status.isFatal() ? (", " + statusLine(status)).c_str() : "");
    for (const auto& terminal : adder.items)
        std::printf(
            "data terminal: primitive %u, raw data width %u bytes, environment %u/%u, "
            "stream flavour %s, masking %u\n",
            terminal.getPrimitiveID(), terminal.getRawDataWidth(),
            terminal.getEnvironment().getKind(), terminal.getEnvironment().getNumber(),
            terminal.getStreamFlavor() != nullptr ? "set" : "none", terminal.getMaskingEnabled());
}

// The order is fixed: supplied channels, experts, attributes, analysis, report. Attributes have to
// be in place before analyzeChannels, and the report reads what compile left behind.
int tTask::run() {
    std::vector<nQHWC100::tPhysicalChannelInfo> supplied;
    if (!supplyChannels(supplied)) return kExitFailed;
    if (const int code = _createExperts(supplied)) return code;
    if (mRequest.rate) {
        // The sample clock id is probed first; when no expert has it, the rate is meant as a
        // frequency. If that id is unknown too, _apply reports it and the run ends.
        const nQATTR100::tAttributeID id =
            _find(kSampleClockRateID).empty() ? kFrequencyID : kSampleClockRateID;
        if (const int code = _apply(std::to_string(id), *mRequest.rate)) return code;
    }
    if (mRequest.samples)
        if (const int code = _apply(std::to_string(kSamplesPerChannelID), *mRequest.samples))
            return code;
    // Applied last and in the order given, so an explicit attribute replaces a value set through
    // the rate or sample count under the same id.
    for (const auto& [id, value] : mRequest.attributes)
        if (const int code = _apply(id, value)) return code;

    nQSTAT100::tStatus2 status;
    // Each call runs only if the one before left no fatal status; warnings let the sequence go on
    // and show in the verify line.
    mDevice->analyzeChannels(status);
    if (status.isNotFatal()) mDevice->analyzeTiming(status);
    if (status.isNotFatal()) mDevice->compile(status);
    if (status.isFatal()) {
        std::printf("verify failed: %s\n", statusLine(status).c_str());
        printReportItems(status);
        return kExitFailed;
    }
    std::printf("verify: %s\n", statusLine(status).c_str());
    _printAttributes();
    _printSettings();
    _printLists();
    _printTerminals();
    return 0;
}

}  // namespace

// The model row points into the local table, and the task refers to both the row and the request,
// so the table has to stay alive for the whole run.
int runTask(const nHOST::tModule& module, const tTaskRequest& request) {
    const std::vector<tModelRow> models = readModelTable(module);
    const tModelRow* model = findModel(models, request.model);
    if (model == nullptr) return kExitUsage;
    tSimulatedBoard board(*model);
    if (!board.bringUp()) return kExitFailed;
    std::printf("task: %s\n", request.task.c_str());
    // Declared after the board and therefore destroyed before it: the channels are disabled while
    // the simulated board still exists.
    tTask task(module, request, *model, board.storeObject());
    return task.run();
}

}  // namespace nQVELHOST
