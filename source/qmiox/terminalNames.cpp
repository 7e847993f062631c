/*
 * Keeps a table of terminal name strings and interprets the names a user gives. buildTerminalNames
 * fills the table from the literal texts and registers its release for unload; terminalName reads
 * an entry and copes with one that is null. For user names, splitTerminalName comes first: its
 * device and terminal parts are the input of the channel test, the device check and the
 * qualification. The last two leave the knowledge of devices to the terminal utilities.
 */
#include "qmiox/terminalNames.h"

#include <cmath>
#include <new>
#include <utility>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qhost/memory.h"
#include "qmior/status.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

// The enum value is the index into this array, so both must keep the same order: kTerminalDash is
// 3 and selects "-". A new name needs an entry in both places and a higher kTerminalNameCount.
const char16_t* const kTerminalNameTexts[kTerminalNameCount] = {
    u"100kHzTimebase",
    u"20MHzTimebase",
    u"80MHzTimebase",
    u"-",
    u"",
    u"High",
    u"Low",
    u"MasterTimebase",
    u"MasterTimebaseDiv200",
    u"Software",
    u"10MHzRefClock",
    u"None",
    u"PXI_Clk10",
    u"RefClock",
    u"RefClockRate",
    u"20MHzRefClock",
    u"FrequencyOutput",
    u"AIHoldComplete",
    u"ai/ConvertClock",
    u"ai/ConvertClockTimebase",
    u"ai/ReadClock",
    u"ai/ReadClockTimebase",
    u"ai/HoldCompleteEvent",
    u"ai/PauseTrigger",
    u"ai/ReferenceTrigger",
    u"ai/SafeStartTrigger",
    u"ai/SampleClock",
    u"ai/SampleClockTimebase",
    u"ai/SampleEnd",
    u"ai/SampleStop",
    u"ai/SampleStart",
    u"ai/SamplePulse",
    u"ai/ScanInProgress",
    u"SharedSampleClockTimebase",
    u"ai/StartTrigger",
    u"SyncPulse",
    u"DelayedSyncPulse",
    u"_external_channel",
    u"_cjtemp",
    u"_aignd_vs_aignd",
    u"_kondPxiTrig0",
    u"_kondPxiTrig1",
    u"PFI7",
    u"ao/PauseTrigger",
    u"ao/SampleClock",
    u"ao/SampleClockTimebase",
    u"ao/StartTrigger",
    u"di/SampleClock",
    u"ChangeDetectionEvent",
    u"do/SampleClock",
    u"AnalogComparisonEvent",
    u"PFI0",
    u"PFI0InputLockOut",
    u"PFI0OutputLockOut",
    u"APFI0",
    u"APFI1",
};

// Null from static initialization on, so a lookup before the table is built yields the empty name.
tTerminalNameTable kTerminalNames = {};

void createTerminalNames(tTerminalNameTable& names) {
    for (std::size_t i = 0; i < kTerminalNameCount; ++i) {
        // This status is dropped; a null block is what marks the failure.
        int32_t status = 0;
        void* block = _memNewUsingCRT(sizeof(tCIString), 0, status);
        // A text buffer that cannot be had leaves the string empty with its flag set.
        names[i] = block != nullptr ? ::new (block) tCIString(kTerminalNameTexts[i]) : nullptr;
    }
}

void destroyTerminalNames(tTerminalNameTable& names) {
    for (std::size_t i = kTerminalNameCount; i-- > 0;) {
        if (names[i] == nullptr) continue;
        // The string was constructed in place in raw storage, so its destructor is called
        // explicitly before the storage is released.
        names[i]->~tCIString();
        _memDelete(names[i]);
        // A second call then skips this entry, and a lookup no longer finds the freed string.
        names[i] = nullptr;
    }
}

const tCIString& terminalName(tTerminalName which) {
    // Static, because the function returns a reference that must outlive the call.
    static const tCIString kMissing;
    const tCIString* entry = which < kTerminalNameCount ? kTerminalNames[which] : nullptr;
    return entry != nullptr ? *entry : kMissing;
}

std::unique_ptr<tTerminalNameParts> splitTerminalName(tCIString name, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    try {
        auto parts = std::make_unique<tTerminalNameParts>();
        const auto slash = name.find(u'/');
        if (slash == tCIString::npos) {
            parts->terminal = std::move(name);
        } else {
            // Only the first slash splits: Dev1/ai/StartTrigger gives the device Dev1 and the
            // terminal ai/StartTrigger. With a leading slash the device is present but empty.
            parts->device = name.substr(0, slash);
            parts->terminal = name.substr(slash + 1);
        }
        return parts;
    } catch (const std::bad_alloc&) {
        // A null pair with a good status would be read by the caller: say why it is missing.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
}

bool isDeviceChannelName(const tTerminalNameParts& parts,
                         const nQVELRLP100::tDeviceModelRecord& model,
                         nQSTAT100::tStatus2& status) {
    const nQVELRLP100::tModelRoutingRecord* routing = model.routing;
    if (routing == nullptr) return false;
    const nQVELRLP100::tModelChannelList lists[] = {
        routing->aoChannels,      routing->aiChannels,    routing->secondAIChannels,
        routing->thirdAIChannels, routing->portsAndLines, routing->counters};
    for (nQVELRLP100::tModelChannelList list : lists) {
        // A model may leave a list null; a list that exists ends at a null entry.
        if (list == nullptr) continue;
        for (; *list != nullptr; ++list) {
            // An error also answers false, so the caller must look at the status to tell it from a
            // name that did not match.
            if (status.isFatal()) return false;
            if ((*list)->name != nullptr && parts.terminal == (*list)->name) return true;
        }
    }
    return false;
}

bool isTerminalOnDevice(const tTerminalNameParts& parts, nQOBJ100::tGUID device,
                        nQRTX220::iTerminalUtilities& utilities, nQSTAT100::tStatus2& status) {
    // Without a device part there is nothing to resolve, so this answer does not depend on the
    // status.
    if (!parts.device.has_value()) return true;
    // Dev1 and PFI0 are joined to /Dev1/PFI0 for the resolution.
    const tCIString qualified = u"/" + *parts.device + u"/" + parts.terminal;
    nQOBJ100::tGUID resolved;
    std::string localName;
    utilities.resolveTerminalDevice(qualified, device, resolved, localName, status);
    // A failed resolution answers no device: never the given one, not even the zero GUID.
    return status.isNotFatal() && resolved == device;
}

tCIString getQualifiedTerminalName(const tTerminalNameParts& parts, nQOBJ100::tGUID device,
                                   nQRTX220::iTerminalUtilities& utilities,
                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return tCIString();
    std::string narrow;
    // The device part of the name is not used: parts split from Dev2/PFI0 are still qualified with
    // the given device.
    narrowString(parts.terminal, narrow, status);
    std::u16string qualified;
    utilities.qualifyNarrowTerminalName(device, narrow, qualified, status);
    // Only the leading "/" goes: an empty or unqualified answer is never cut into.
    if (!qualified.empty() && qualified.front() == u'/') qualified.erase(0, 1);
    return tCIString(std::move(qualified));
}

bool isBeyondTolerance(double x, const tValueWithTolerance& reference) {
    // With a reference of 10 and a tolerance of 0.5, 10.4 is within and 10.5 is beyond. The
    // equality test keeps an exact match within a zero tolerance, and negating the distance test
    // is what puts a NaN beyond.
    return x != reference.value && !(std::fabs(x - reference.value) < reference.tolerance);
}

}  // namespace nQVELX100

namespace nQVELR100 {

void buildTerminalNames(tStaticObjectList& list) {
    nQVELX100::createTerminalNames(nQVELX100::kTerminalNames);
    // References that terminalName returned to table entries must not be used once this step has
    // run.
    list.atUnload([] { nQVELX100::destroyTerminalNames(nQVELX100::kTerminalNames); });
}

}  // namespace nQVELR100
