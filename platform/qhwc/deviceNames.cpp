// Devices by the names users know them by, and the store's change detection.
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"

namespace nQHWC100 {

namespace {

// Resolves device names to GUIDs from a scripted list and records calls that enable change
// detection. The testing functions fill, read and reset one process-wide record, which the
// configuration methods consult under the same mutex. The accessor itself takes no lock, so every
// caller locks first. Names are scripted before the lookup that needs them.
struct tNames {
    std::mutex guard;
    std::vector<std::pair<std::u16string, nQOBJ100::tGUID>> devices;
    int32_t unknownCode = -50004;
    std::vector<int32_t> changeDetectionCalls;
};

tNames& names() {
    static tNames instance;
    return instance;
}

char16_t foldASCII(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// Lengths are compared first, so the loop stays within both strings and needs no terminator;
// "dev1" matches "DEV1", but not "Dev10".
bool sameName(const std::u16string& known, const char16_t* name, size_t length) {
    if (known.size() != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (foldASCII(known[i]) != foldASCII(name[i])) return false;
    return true;
}

// An error already in the status is kept, and a code of 0 records nothing.
void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qhwc", source, 0, nullptr);
}

}  // namespace

void tDeviceConfiguration::getDeviceGuidByDeviceIdentifier(
    const nQSTR100::tCaseInsensitiveBasicString<char16_t>& identifier, nQOBJ100::tGUID& device,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mStore == nullptr) return fail(status, E_FAIL, "tDeviceConfiguration");
    std::lock_guard guard(names().guard);
    // Entries are searched in the order added, so the first of two equal names wins.
    for (const auto& [name, guid] : names().devices) {
        if (sameName(name, identifier.data(), identifier.size())) {
            device = guid;
            return;
        }
    }
    fail(status, names().unknownCode, "tDeviceConfiguration");
}

void tQDCConfiguration::enableCFGDBChangeDetection(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // There is no return here: the call is still recorded below, with the failure as its status on
    // exit.
    if (mDevices.mStore == nullptr) fail(status, E_FAIL, "tQDCConfiguration");
    std::lock_guard guard(names().guard);
    try {
        names().changeDetectionCalls.push_back(status.code);
    } catch (const std::bad_alloc&) {
    }
}

namespace testing {

// Appends without looking for duplicates; an earlier entry with an equal name keeps answering.
void nameDevice(const nQOBJ100::tGUID& device, std::u16string name) {
    std::lock_guard guard(names().guard);
    names().devices.emplace_back(std::move(name), device);
}

void setUnknownDeviceNameCode(int32_t code) {
    std::lock_guard guard(names().guard);
    names().unknownCode = code;
}

std::vector<int32_t> changeDetectionCalls() {
    std::lock_guard guard(names().guard);
    return names().changeDetectionCalls;
}

void resetDeviceNames() {
    std::lock_guard guard(names().guard);
    names().devices.clear();
    names().unknownCode = -50004;
    names().changeDetectionCalls.clear();
}

}  // namespace testing
}  // namespace nQHWC100
