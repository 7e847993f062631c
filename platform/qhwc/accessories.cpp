// The accessories cabled to the devices, as the tests script them, and the configuration's
// storage.
#include <array>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"

namespace nQHWC100 {
namespace {

// One cable; holding both ids together keeps the two answered lists in step, entry by entry.
struct tCabling {
    nQOBJ100::tGUID accessory;
    nQOBJ100::tGUID connection;
};

struct tAccessoryState {
    std::mutex guard;
    std::map<std::array<uint8_t, 16>, std::vector<tCabling>> cabling;  // by device
    int32_t failureCode = 0;
    std::vector<nQOBJ100::tGUID> queries;
    uint64_t storageQueries = 0;
};

tAccessoryState& accessories() {
    static tAccessoryState s;
    return s;
}

// An error already in the status stays, while a success or a warning is replaced. Code 0 leaves
// the status alone.
void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qhwc", source, 0, nullptr);
}

}  // namespace

void tDeviceConfiguration::getConnectedAccessoriesForDevice(
    const nQOBJ100::tGUID& device, std::vector<nQOBJ100::tGUID>& accessoryList,
    std::vector<nQOBJ100::tGUID>& connectionList, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(accessories().guard);
    try {
        // Noted before the checks below, so refused queries show up too. Without memory the entry
        // is lost, but the query itself goes on.
        accessories().queries.push_back(device);
    } catch (const std::bad_alloc&) {
    }
    // Either pointer means the configuration is open: initialize sets the store, initialize2 the
    // storage.
    if (mStore == nullptr && mStorage == nullptr) {
        fail(status, E_FAIL, "tDeviceConfiguration");
        return;
    }
    if (accessories().failureCode != 0) {
        fail(status, accessories().failureCode, "tDeviceConfiguration");
        return;
    }
    try {
        // Both lists are built aside and swapped in at the end. If memory runs out halfway, the
        // caller's lists stay as they were instead of differing in length.
        std::vector<nQOBJ100::tGUID> foundAccessories;
        std::vector<nQOBJ100::tGUID> foundConnections;
        const auto found = accessories().cabling.find(device.bytes());
        // A device without cables is no error: both of the caller's lists come back empty.
        if (found != accessories().cabling.end()) {
            for (const tCabling& each : found->second) {
                foundAccessories.push_back(each.accessory);
                foundConnections.push_back(each.connection);
            }
        }
        accessoryList.swap(foundAccessories);
        connectionList.swap(foundConnections);
    } catch (const std::bad_alloc&) {
        fail(status, -50352, "tDeviceConfiguration");
    }
}

nCFGDB::IcfgdbStorage* tQDCConfiguration::getStorage(nQSTAT100::tStatus2& status) {
    {
        std::lock_guard guard(accessories().guard);
        // Counted before the status is looked at, so calls that answer null count as well.
        ++accessories().storageQueries;
    }
    if (status.code < 0 || mDevices.mStorage == nullptr) return nullptr;
    // The caller gets a reference of its own and has to release it. A configuration opened by
    // initialize alone has no storage and answers null with the status unchanged.
    mDevices.mStorage->AddRef();
    return mDevices.mStorage;
}

namespace testing {

void addConnectedAccessory(const nQOBJ100::tGUID& device, const nQOBJ100::tGUID& accessory,
                           const nQOBJ100::tGUID& connection) {
    std::lock_guard guard(accessories().guard);
    // The first cable of a device creates its entry; later ones are appended, duplicates included,
    // and are answered in that order.
    accessories().cabling[device.bytes()].push_back({accessory, connection});
}

void failConnectedAccessories(int32_t code) {
    std::lock_guard guard(accessories().guard);
    accessories().failureCode = code;
}

std::vector<nQOBJ100::tGUID> connectedAccessoryQueries() {
    std::lock_guard guard(accessories().guard);
    return accessories().queries;
}

uint64_t storageQueries() {
    std::lock_guard guard(accessories().guard);
    return accessories().storageQueries;
}

void resetAccessories() {
    std::lock_guard guard(accessories().guard);
    // The cabling goes as well, so a test has to script its accessories after the reset.
    accessories().cabling.clear();
    accessories().failureCode = 0;
    accessories().queries.clear();
    accessories().storageQueries = 0;
}

}  // namespace testing
}  // namespace nQHWC100
