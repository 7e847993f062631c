/*
 * Opens configurations over the hardware store or over a given storage, and answers device queries
 * from them. initialize or initialize2 sets one of the two pointers in mDevices, the device
 * queries fail with E_FAIL while both are null, and finalize releases them. Product numbers come
 * from the store, while device identifiers come from a table the tests fill. That table, the call
 * journals and the injected failures live in one state behind one lock.
 */
#include <array>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "qhwc/capabilities.h"
#include "qhwc/iParentPhysicalChannelMapper.h"
#include "qhwc/iPhysicalChannelSupplier.h"
#include "qhwc/testing.h"

extern "C" HRESULT cfgdbGetConfiguration(const char16_t* hostOrNull, uint32_t kind, void** result);

namespace nQHWC100 {
namespace testing {
void resetPorts();
}

// The word holds its own address, which no other object shares, so each class has a distinct id
// without a central list of numbers.
nQOBJ100::tClassIDWord iParentPhysicalChannelMapper::kClassIDWord =
    &iParentPhysicalChannelMapper::kClassIDWord;

void* iParentPhysicalChannelMapper::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iParentPhysicalChannelMapper, nQOBJ100::tObject>(this,
                                                                                      classID);
}

nQOBJ100::tClassIDWord iPhysicalChannelSupplier::kClassIDWord =
    &iPhysicalChannelSupplier::kClassIDWord;

void* iPhysicalChannelSupplier::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iPhysicalChannelSupplier, nQOBJ100::tObject>(this, classID);
}

namespace {

struct tState {
    std::mutex guard;
    std::vector<testing::tInitializeCall> calls;
    // 0 means no failure is planned. With 2, the first call lowers it to 1 and passes, the second
    // reaches 0 and fails, and later calls pass again.
    uint64_t countdown = 0;
    int32_t code = 0;
    // reset leaves this count alone, because a configuration still open then lowers it later in
    // finalize.
    int64_t open = 0;
    uint64_t initialize2Calls = 0;
    uint64_t initialize2Countdown = 0;
    int32_t initialize2Code = 0;
    std::map<std::array<uint8_t, 16>, std::u16string> identifiers;
    int32_t unknownIdentifierCode = -50004;
    std::vector<nQOBJ100::tGUID> identifierQueries;
};

const std::array<uint8_t, 16>& keyOf(const nQOBJ100::tGUID& guid) { return guid.bytes(); }

tState& state() {
    static tState s;
    return s;
}

// The first error wins, and a code of 0 changes nothing, so an injected code of 0 is no failure.
void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qhwc", source, 0, nullptr);
}

// Copies first and swaps after, so the target keeps its old value when memory runs out. Catching
// the exception here lets the noexcept setters answer false instead of ending the process.
template <class T>
bool assign(T& into, const T& from) noexcept {
    try {
        T copy(from);
        into.swap(copy);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

// ---- tQDCConfiguration ---------------------------------------------------------------------

tQDCConfiguration::~tQDCConfiguration() {
    // A destructor has no caller to report to, so the status is thrown away. After an explicit
    // finalize this second one does nothing.
    nQSTAT100::tStatus2 scratch;
    finalize(scratch);
}

void tQDCConfiguration::initialize(const char16_t* hostOrNull, uint32_t flags,
                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Held during the store call as well. std::mutex is not recursive, so nothing that call
    // reaches may take this lock again.
    std::lock_guard guard(state().guard);
    // A null host and an empty one both store an empty text; the first field tells them apart.
    testing::tInitializeCall call{hostOrNull != nullptr, hostOrNull != nullptr ? hostOrNull : u"",
                                  flags, 0};
    // Comes before the opening, so a planned failure opens nothing, and it strikes even when a
    // store is already held. Without one, a repeated call keeps the store it has.
    if (state().countdown != 0 && --state().countdown == 0) {
        fail(status, state().code, "tQDCConfiguration");
    } else if (mDevices.mStore == nullptr) {
        void* configuration = nullptr;
        const HRESULT result =
            cfgdbGetConfiguration(hostOrNull, nCFGDB::kConfigurationKindHardware, &configuration);
        if (FAILED(result) || configuration == nullptr) {
            // A call that succeeds without answering an object counts as a failure too, with
            // E_FAIL as it has no error code of its own.
            fail(status, FAILED(result) ? result : E_FAIL, "tQDCConfiguration");
        } else {
            mDevices.mStore = static_cast<nCFGDB::IcfgdbConfiguration*>(configuration);
            ++state().open;
        }
    }
    // Filled in last, so the journal shows how the call ended, injected failures included.
    call.statusOnExit = status.code;
    try {
        state().calls.push_back(std::move(call));
    } catch (const std::bad_alloc&) {
    }
}

void tQDCConfiguration::initialize2(nCFGDB::IcfgdbStorage* storage, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(state().guard);
    // Counted before the argument is checked, so failed calls are included; only those that arrive
    // with an error are not.
    ++state().initialize2Calls;
    if (state().initialize2Countdown != 0 && --state().initialize2Countdown == 0) {
        fail(status, state().initialize2Code, "tQDCConfiguration");
        return;
    }
    // Stands after the countdown, so a call with a null storage still uses up one step of a
    // planned failure.
    if (storage == nullptr) {
        fail(status, nCFGDB::kCfgdbInvalidArgument, "tQDCConfiguration");
        return;
    }
    // Already open: the call keeps what it has, takes no reference and leaves the status alone.
    if (mDevices.mStore != nullptr || mDevices.mStorage != nullptr) return;
    // The object takes its own reference beside the caller's; finalize gives it back.
    storage->AddRef();
    mDevices.mStorage = storage;
    ++state().open;
}

void tQDCConfiguration::finalize(nQSTAT100::tStatus2&) {
    // Makes a repeated call harmless: without it the open count would drop twice for one
    // configuration.
    if (mDevices.mStore == nullptr && mDevices.mStorage == nullptr) return;
    if (mDevices.mStore != nullptr) mDevices.mStore->Release();
    if (mDevices.mStorage != nullptr) mDevices.mStorage->Release();
    mDevices.mStore = nullptr;
    mDevices.mStorage = nullptr;
    // Taken only after the releases, so they run without the lock held.
    std::lock_guard guard(state().guard);
    --state().open;
}

bool tQDCConfiguration::getCapabilityByCLSID(nCFGDB::IcfgdbObject& device,
                                             const nQOBJ100::tGUID& classID,
                                             nCFGDB::IcfgdbObject*& capability,
                                             nQSTAT100::tStatus2& status) {
    // The qualified name picks the free function; a bare one would find this member again and
    // recurse without end.
    return nQHWC100::getCapabilityByCLSID(device, classID, capability, status);
}

uint32_t tDeviceConfiguration::getProductNumber(const nQOBJ100::tGUID& device,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (mStore == nullptr && mStorage == nullptr) {
        fail(status, E_FAIL, "tDeviceConfiguration");
        return 0;
    }
    // Opened over a storage, the device is found among its connection objects.
    nCFGDB::IcfgdbObject* object = nullptr;
    // The store goes first when both are there.
    HRESULT result = mStore != nullptr ? mStore->getDeviceObject(device, &object)
                                       : mStorage->getConnectionObject(device, &object);
    if (FAILED(result) || object == nullptr) {
        fail(status, FAILED(result) ? result : E_FAIL, "tDeviceConfiguration");
        return 0;
    }
    uint32_t number = 0;
    result = object->getU32Property(kProductNumberProperty, &number);
    // Released before the result is looked at, so the failing path gives the object back too.
    object->Release();
    if (FAILED(result)) {
        fail(status, result, "tDeviceConfiguration");
        return 0;
    }
    return number;
}

nQSTR100::tCaseInsensitiveBasicString<char16_t> tDeviceConfiguration::getDeviceIdentifier(
    const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status) {
    nQSTR100::tCaseInsensitiveBasicString<char16_t> identifier;
    if (status.code < 0) return identifier;
    std::lock_guard guard(state().guard);
    try {
        // Noted before the open check, so queries on a closed configuration are on record.
        state().identifierQueries.push_back(device);
    } catch (const std::bad_alloc&) {
    }
    if (mStore == nullptr && mStorage == nullptr) {
        fail(status, E_FAIL, "tDeviceConfiguration");
        return identifier;
    }
    try {
        const auto found = state().identifiers.find(keyOf(device));
        // An unscripted device gets the code set for unknown ones, -50004 by default, and an empty
        // identifier.
        if (found == state().identifiers.end()) {
            fail(status, state().unknownIdentifierCode, "tDeviceConfiguration");
            return identifier;
        }
        identifier = nQSTR100::tCaseInsensitiveBasicString<char16_t>(found->second);
    } catch (const std::bad_alloc&) {
        // No exception leaves the stand-in: the lookup key or the copy had no storage.
        fail(status, -50352, "tDeviceConfiguration");
    }
    return identifier;
}

void tDeviceConfiguration::getDeviceGuidByDeviceIdentifier(
    const nQSTR100::tCaseInsensitiveBasicString<char16_t>& identifier, nQOBJ100::tGUID& device,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mStore == nullptr && mStorage == nullptr) {
        fail(status, E_FAIL, "tDeviceConfiguration");
        return;
    }
    // ASCII letters fold; the plug-in's comparator is not the stand-in's to call.
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const std::u16string& wanted = identifier.str();
    std::lock_guard guard(state().guard);
    // The map is sorted by GUID bytes, so of two devices with the same name the one with the lower
    // bytes is answered.
    for (const auto& [key, name] : state().identifiers) {
        // Equal lengths are required first, which keeps the index into wanted in range below.
        if (name.size() != wanted.size() || key.size() != 16) continue;
        bool same = true;
        // 'd' (100) folds to 68 on both sides, so dev1 finds DEV1; other characters have to be
        // identical.
        for (size_t i = 0; same && i < name.size(); ++i) same = fold(name[i]) == fold(wanted[i]);
        if (!same) continue;
        uint8_t bytes[16];
        for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(key[i]);
        device = nQOBJ100::tGUID(bytes);
        return;
    }
    // No name matched: the caller's device is left as it was.
    fail(status, state().unknownIdentifierCode, "tDeviceConfiguration");
}

// ---- tPhysicalChannelInfo ------------------------------------------------------------------

bool tPhysicalChannelInfo::setName(const tName& name) noexcept {
    tName copy(name);
    // A failed copy shows in a flag rather than an exception. Testing it before the move keeps the
    // old name in place.
    if (copy.isAllocationFailed()) return false;
    mName = std::move(copy);
    return true;
}

bool tPhysicalChannelInfo::setSupportedTerminalConfigurationTypes(
    const std::vector<uint32_t>& types) noexcept {
    return assign(mTerminalConfigurations, types);
}

bool tPhysicalChannelInfo::setExpert(const std::string& className) noexcept {
    return assign(mExpert, className);
}

bool tPhysicalChannelInfo::setUsageTypes(const std::vector<uint32_t>& types) noexcept {
    return assign(mUsageTypes, types);
}

bool tPhysicalChannelInfo::setExpansionList(const std::vector<tName>& names) noexcept {
    return assign(mExpansionList, names);
}

bool tPhysicalChannelInfo::setAliases(const std::vector<tName>& aliases) noexcept {
    return assign(mAliases, aliases);
}

// ---- test controls -------------------------------------------------------------------------

namespace testing {

std::vector<tInitializeCall> initializeCalls() {
    std::lock_guard guard(state().guard);
    return state().calls;
}

void failNthInitialize(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    // Replaces an earlier plan, counting from the next call; 0 cancels it.
    state().countdown = n;
    state().code = code;
}

uint64_t initialize2Calls() {
    std::lock_guard guard(state().guard);
    return state().initialize2Calls;
}

void failNthInitialize2(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().initialize2Countdown = n;
    state().initialize2Code = code;
}

void setDeviceIdentifier(const nQOBJ100::tGUID& device, std::u16string identifier) {
    std::lock_guard guard(state().guard);
    // A second identifier for the same device replaces the first.
    state().identifiers[keyOf(device)] = std::move(identifier);
}

void setUnknownDeviceIdentifierCode(int32_t code) {
    std::lock_guard guard(state().guard);
    state().unknownIdentifierCode = code;
}

std::vector<nQOBJ100::tGUID> deviceIdentifierQueries() {
    std::lock_guard guard(state().guard);
    return state().identifierQueries;
}

int64_t openConfigurations() {
    std::lock_guard guard(state().guard);
    return state().open;
}

void reset() {
    std::lock_guard guard(state().guard);
    state().calls.clear();
    state().countdown = 0;
    state().code = 0;
    state().initialize2Calls = 0;
    state().initialize2Countdown = 0;
    state().initialize2Code = 0;
    state().identifiers.clear();
    // Has to match the initial value in tState, or tests after a reset would see another default
    // than the first one.
    state().unknownIdentifierCode = -50004;
    state().identifierQueries.clear();
    // These run with the state lock held, and the last two take locks of their own, so none of
    // them may come back for this one.
    resetPorts();
    resetChangeDetection();
    resetAccessories();
}

}  // namespace testing
}  // namespace nQHWC100
