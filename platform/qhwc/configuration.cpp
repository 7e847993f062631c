#include <mutex>
#include <new>
#include <utility>

#include "qhwc/capabilities.h"
#include "qhwc/iPhysicalChannelSupplier.h"
#include "qhwc/testing.h"

extern "C" HRESULT cfgdbGetConfiguration(const char16_t* hostOrNull, uint32_t kind, void** result);

namespace nQHWC100 {

nQOBJ100::tClassIDWord iPhysicalChannelSupplier::kClassIDWord =
    &iPhysicalChannelSupplier::kClassIDWord;

void* iPhysicalChannelSupplier::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iPhysicalChannelSupplier, nQOBJ100::tObject>(this, classID);
}

namespace {

struct tState {
    std::mutex guard;
    std::vector<testing::tInitializeCall> calls;
    uint64_t countdown = 0;
    int32_t code = 0;
    int64_t open = 0;
};

tState& state() {
    static tState s;
    return s;
}

void fail(nQSTAT100::tStatus2& status, int32_t code, const char* source) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qhwc", source, 0, nullptr);
}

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
    nQSTAT100::tStatus2 scratch;
    finalize(scratch);
}

void tQDCConfiguration::initialize(const char16_t* hostOrNull, uint32_t flags,
                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::lock_guard guard(state().guard);
    testing::tInitializeCall call{hostOrNull != nullptr, hostOrNull != nullptr ? hostOrNull : u"",
                                  flags, 0};
    if (state().countdown != 0 && --state().countdown == 0) {
        fail(status, state().code, "tQDCConfiguration");
    } else if (mDevices.mStore == nullptr) {
        void* configuration = nullptr;
        const HRESULT result =
            cfgdbGetConfiguration(hostOrNull, nCFGDB::kConfigurationKindHardware, &configuration);
        if (FAILED(result) || configuration == nullptr) {
            fail(status, FAILED(result) ? result : E_FAIL, "tQDCConfiguration");
        } else {
            mDevices.mStore = static_cast<nCFGDB::IcfgdbConfiguration*>(configuration);
            ++state().open;
        }
    }
    call.statusOnExit = status.code;
    try {
        state().calls.push_back(std::move(call));
    } catch (const std::bad_alloc&) {
    }
}

void tQDCConfiguration::finalize(nQSTAT100::tStatus2&) {
    if (mDevices.mStore == nullptr) return;
    mDevices.mStore->Release();
    mDevices.mStore = nullptr;
    std::lock_guard guard(state().guard);
    --state().open;
}

bool tQDCConfiguration::getCapabilityByCLSID(nCFGDB::IcfgdbObject& device,
                                             const nQOBJ100::tGUID& classID,
                                             nCFGDB::IcfgdbObject*& capability,
                                             nQSTAT100::tStatus2& status) {
    return nQHWC100::getCapabilityByCLSID(device, classID, capability, status);
}

uint32_t tDeviceConfiguration::getProductNumber(const nQOBJ100::tGUID& device,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (mStore == nullptr) {
        fail(status, E_FAIL, "tDeviceConfiguration");
        return 0;
    }
    nCFGDB::IcfgdbObject* object = nullptr;
    HRESULT result = mStore->getDeviceObject(device, &object);
    if (FAILED(result) || object == nullptr) {
        fail(status, FAILED(result) ? result : E_FAIL, "tDeviceConfiguration");
        return 0;
    }
    uint32_t number = 0;
    result = object->getU32Property(kProductNumberProperty, &number);
    object->Release();
    if (FAILED(result)) {
        fail(status, result, "tDeviceConfiguration");
        return 0;
    }
    return number;
}

// ---- tPhysicalChannelInfo ------------------------------------------------------------------

bool tPhysicalChannelInfo::setName(const tName& name) noexcept {
    tName copy(name);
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
    state().countdown = n;
    state().code = code;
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
    resetDeviceNames();
}

}  // namespace testing
}  // namespace nQHWC100
