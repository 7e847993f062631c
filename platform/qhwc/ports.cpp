// Ports, lines and physical channels of the devices, as the tests script them.
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"

namespace nQHWC100 {
namespace {

// The stand-in folds ASCII letters only; the plug-in's comparator is not its to call.
std::u16string folded(const std::u16string& text) {
    std::u16string out(text);
    for (char16_t& unit : out)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    return out;
}

// Builds one map key from device and name: the GUID's bytes, one unit each, then the separator and
// the folded name. "Port0" and "port0" thus end in the same "|port0", while the same port on
// another device gets another key. Setters and queries must both build their keys here, or lookups
// miss.
std::u16string keyOf(const nQOBJ100::tGUID& guid, const std::u16string& name) {
    std::u16string key;
    for (uint8_t byte : guid.bytes()) key.push_back(static_cast<char16_t>(byte));
    key.push_back(u'|');
    return key + folded(name);
}

struct tChannel {
    std::u16string name;
    uint32_t usageType;
};

// All scripted answers and the query journal, guarded by one mutex. A failureCode of 0 means no
// forced failure; unknownPortCode serves only the line count query.
struct tPortState {
    std::mutex guard;
    std::map<std::u16string, std::vector<std::u16string>> expansions;
    std::map<std::u16string, uint32_t> lineCounts;
    std::map<std::u16string, std::vector<tChannel>> channels;  // by the folded device name
    int32_t unknownPortCode = -50004;
    int32_t failureCode = 0;
    std::vector<testing::tPortQuery> queries;
};

tPortState& ports() {
    static tPortState s;
    return s;
}

void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qhwc", "tDeviceConfiguration", 0, nullptr);
}

// The caller must already hold the guard, which is not recursive, so it is not taken here. An
// entry that cannot be stored is dropped, leaving the outcome of the query itself unchanged.
void journal(const char* operation, const nQOBJ100::tGUID& device, const std::u16string& name,
             const std::vector<uint32_t>& usageTypes = {}, uint32_t flags = 0) {
    try {
        ports().queries.push_back({operation, device, name, usageTypes, flags});
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void tDeviceConfiguration::expandPortPhysicalChannel(const nQOBJ100::tGUID& device,
                                                     const tName& channel,
                                                     std::vector<tName>& lines,
                                                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(ports().guard);
    // Journaled before the checks below, so queries that go on to fail are listed too; those
    // entered with an error in the status are not.
    journal("expand", device, channel.str());
    // Either a store or a storage is enough; this failure takes precedence over the scripted one.
    if (mStore == nullptr && mStorage == nullptr) return fail(status, E_FAIL);
    if (ports().failureCode != 0) return fail(status, ports().failureCode);
    try {
        // The answer is built aside and swapped in at the end, so that a failure halfway leaves
        // the caller's list untouched.
        std::vector<tName> answer;
        const auto found = ports().expansions.find(keyOf(device, channel.str()));
        // A name without a script answers itself, whereas one scripted with an empty list answers
        // no lines at all.
        if (found == ports().expansions.end()) {
            answer.emplace_back(channel.str());
        } else {
            for (const std::u16string& line : found->second) answer.emplace_back(line);
        }
        // A name reports a failed copy through a flag as well, so each is checked before the list
        // is handed over; both routes give the same code.
        for (const tName& name : answer)
            if (name.isAllocationFailed()) return fail(status, -50352);
        lines.swap(answer);
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
    }
}

// A port scripted with 0 lines also returns 0, so only the status tells that answer from a
// failure.
uint32_t tDeviceConfiguration::getNumLinesInPort(const nQOBJ100::tGUID& device, const tName& port,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    std::lock_guard guard(ports().guard);
    journal("lines", device, port.str());
    if (mStore == nullptr && mStorage == nullptr) {
        fail(status, E_FAIL);
        return 0;
    }
    if (ports().failureCode != 0) {
        fail(status, ports().failureCode);
        return 0;
    }
    const auto found = ports().lineCounts.find(keyOf(device, port.str()));
    if (found == ports().lineCounts.end()) {
        fail(status, ports().unknownPortCode);
        return 0;
    }
    return found->second;
}

void tDeviceConfiguration::getFilteredDevicePhysicalChannelsFromUsageType(
    const tName& deviceName, const std::vector<uint32_t>& usageTypes, uint32_t flags,
    std::vector<tName>& names, std::vector<uint32_t>& types, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(ports().guard);
    // The flags are only journaled; they do not affect which channels are chosen. The zero GUID
    // stands in because this query goes by device name.
    journal("filtered", nQOBJ100::tGUID(), deviceName.str(), usageTypes, flags);
    if (mStore == nullptr && mStorage == nullptr) return fail(status, E_FAIL);
    if (ports().failureCode != 0) return fail(status, ports().failureCode);
    try {
        std::vector<tName> foundNames;
        std::vector<uint32_t> foundTypes;
        const auto device = ports().channels.find(folded(deviceName.str()));
        // A device without scripted channels is no error: both lists come back empty.
        if (device != ports().channels.end()) {
            // Channels form the outer loop, so the result follows the device's order, not that of
            // the requested types. With ai0 of type 1, port0 of type 2 and a request for {2, 1},
            // the names are ai0, port0 and the types 1, 2.
            for (const tChannel& channel : device->second) {
                for (uint32_t usage : usageTypes) {
                    if (usage != channel.usageType) continue;
                    foundNames.emplace_back(channel.name);
                    if (foundNames.back().isAllocationFailed()) return fail(status, -50352);
                    foundTypes.push_back(usage);
                    // One match is enough: a type requested twice must not list the channel twice.
                    break;
                }
            }
        }
        // Both lists are complete by now and change together, keeping each type at the index of
        // its name.
        names.swap(foundNames);
        types.swap(foundTypes);
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
    }
}

namespace testing {

// Replaces an earlier expansion of the same name, in whatever ASCII case it was given.
void setPortExpansion(const nQOBJ100::tGUID& device, std::u16string name,
                      std::vector<std::u16string> lines) {
    std::lock_guard guard(ports().guard);
    ports().expansions[keyOf(device, name)] = std::move(lines);
}

void setPortLineCount(const nQOBJ100::tGUID& device, std::u16string port, uint32_t lines) {
    std::lock_guard guard(ports().guard);
    ports().lineCounts[keyOf(device, port)] = lines;
}

void setUnknownPortCode(int32_t code) {
    std::lock_guard guard(ports().guard);
    ports().unknownPortCode = code;
}

// Appends, so the order of these calls is the order queries answer in, and repeated channels stay
// repeated.
void addDevicePhysicalChannel(std::u16string deviceName, std::u16string channel,
                              uint32_t usageType) {
    std::lock_guard guard(ports().guard);
    ports().channels[folded(deviceName)].push_back({std::move(channel), usageType});
}

void failPortQueries(int32_t code) {
    std::lock_guard guard(ports().guard);
    ports().failureCode = code;
}

std::vector<tPortQuery> portQueries() {
    std::lock_guard guard(ports().guard);
    return ports().queries;
}

// Restores the initial codes along with emptying the maps and the journal, so no scripted failure
// carries over.
void resetPorts() {
    std::lock_guard guard(ports().guard);
    ports().expansions.clear();
    ports().lineCounts.clear();
    ports().channels.clear();
    ports().unknownPortCode = -50004;
    ports().failureCode = 0;
    ports().queries.clear();
}

}  // namespace testing
}  // namespace nQHWC100
