/*
 * Finds the configuration store's folder in the registry, loads its two libraries from there and
 * calls the store through resolved entry points. Control runs from initialize or get-configuration
 * to load, and from load to the registry read, each step guarded by a flag so that it runs once.
 * All of them share one client object behind gClient and its lock. The static object must be built
 * first; until then, and after unload, the functions answer as if there were no store.
 */
#include "qmior/cfgdbClient.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "package/tStaticObjects.h"
#include "win/criticalSection.h"
#include "win/library.h"
#include "win/registry.h"

namespace nQVELR100 {

namespace {

constexpr const char16_t* kExplorerKey = u"Software\\Kestrava\\Halden Explorer";
constexpr std::size_t kPathUnits = 260;
// The count stops here instead of growing on, so repeated initialize calls cannot wrap it to 0.
constexpr uint32_t kMaxInitializeCount = 1000000;
// The store's two libraries, found in the folder the registry names.
constexpr const char16_t* kStoreLibrary = u"libcfgdb.so";
constexpr const char16_t* kStoreUtilitiesLibrary = u"libcfgdbutils.so";

struct tCfgdbClient {
    tCfgdbClient() { InitializeCriticalSection(&lock); }
    ~tCfgdbClient() { DeleteCriticalSection(&lock); }
    tCfgdbClient(const tCfgdbClient&) = delete;
    tCfgdbClient& operator=(const tCfgdbClient&) = delete;

    // Leaves the lock alone, since the caller holds it while the rest of the state is cleared.
    void resetState() {
        installInfoRead = false;
        loadAttempted = false;
        initialized = false;
        initializeCount = 0;
        std::fill(std::begin(storePath), std::end(storePath), u'\0');
        store = nullptr;
        utilities = nullptr;
        getConfiguration = nullptr;
        getConfigurationEx = nullptr;
        initialize = nullptr;
        finalize = nullptr;
        u32ToString = nullptr;
        guidFromString = nullptr;
        guidToString = nullptr;
        free = nullptr;
    }

    // Public functions call each other while holding this lock, so it must allow the same thread
    // to enter again.
    CRITICAL_SECTION lock;
    bool installInfoRead = false;
    // Set before the attempt, so a failed load is not repeated.
    bool loadAttempted = false;
    bool initialized = false;
    uint32_t initializeCount = 0;
    char16_t storePath[kPathUnits] = {};
    HMODULE store = nullptr;
    HMODULE utilities = nullptr;
    nCFGDB::tGetConfiguration getConfiguration = nullptr;
    nCFGDB::tGetConfigurationEx getConfigurationEx = nullptr;
    nCFGDB::tInitialize initialize = nullptr;
    nCFGDB::tFinalize finalize = nullptr;
    nCFGDB::tU32ToString u32ToString = nullptr;
    nCFGDB::tGuidFromString guidFromString = nullptr;
    nCFGDB::tGuidToString guidToString = nullptr;
    nCFGDB::tFree free = nullptr;
};

// Set while the static object lives.
tCfgdbClient* gClient = nullptr;

// Leaves the lock on every way out of a scope, early returns and exceptions included.
class tLockGuard {
  public:
    explicit tLockGuard(tCfgdbClient& client) : mClient(client) {
        EnterCriticalSection(&mClient.lock);
    }
    ~tLockGuard() { LeaveCriticalSection(&mClient.lock); }
    tLockGuard(const tLockGuard&) = delete;
    tLockGuard& operator=(const tLockGuard&) = delete;

  private:
    tCfgdbClient& mClient;
};

// A wide value of at most 260 characters with its terminator. A value that fills the buffer
// without a terminator is treated as missing.
bool readPathValue(HKEY key, const char16_t* name, char16_t (&out)[kPathUnits]) {
    // Zero-filled, so a shorter value stored without a terminator still ends in one.
    char16_t buffer[kPathUnits] = {};
    // The size is in bytes: 260 units of 2 bytes make 520. A longer value makes the query fail,
    // and out stays untouched.
    uint32_t size = sizeof buffer;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(buffer), &size) !=
        ERROR_SUCCESS)
        return false;
    if (std::find(std::begin(buffer), std::end(buffer), u'\0') == std::end(buffer)) return false;
    std::copy(std::begin(buffer), std::end(buffer), std::begin(out));
    return true;
}

// A name the module does not export leaves the entry null, so callers test an entry before calling
// it.
template <class tEntry>
void resolve(HMODULE module, const char* name, tEntry& entry) {
    entry = reinterpret_cast<tEntry>(GetProcAddress(module, name));
}

}  // namespace

void buildCfgdbClientLock(tStaticObjectList& list) {
    gClient = list.add<tCfgdbClient>();
    // Clearing the pointer sends later calls into their null branches instead of to a client that
    // is gone.
    list.atUnload([] { gClient = nullptr; });
}

void cfgdbClientReadInstallInfo() {
    if (gClient == nullptr) return;
    tCfgdbClient& client = *gClient;
    tLockGuard guard(client);
    if (client.installInfoRead) return;
    // Set before the registry is opened: if the key is missing, the path stays empty and later
    // calls do not look again.
    client.installInfoRead = true;

    HKEY first{};
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kExplorerKey, 0, KEY_READ, &first) != ERROR_SUCCESS)
        return;
    char16_t store[kPathUnits] = {};
    // The self-registered path wins over the current one. Both are read from the default registry
    // view only, unlike the explorer path below.
    if (!readPathValue(first, u"SelfRegisteredCfgdbPath", store) &&
        !readPathValue(first, u"CurrentCfgdbPath", store))
        store[0] = u'\0';

    HKEY second{};
    const bool haveSecond = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kExplorerKey, 0,
                                          KEY_READ | KEY_WOW64_32KEY, &second) == ERROR_SUCCESS;
    // Tries one name in both views before the caller moves to the next name. A SelfRegisteredPath
    // found only in the 32-bit view therefore still beats a CurrentPath in the default view.
    const auto readEither = [&](const char16_t* name, char16_t(&out)[kPathUnits]) {
        return readPathValue(first, name, out) || (haveSecond && readPathValue(second, name, out));
    };
    char16_t explorer[kPathUnits] = {};
    if (!readEither(u"SelfRegisteredPath", explorer) && !readEither(u"CurrentPath", explorer))
        explorer[0] = u'\0';

    // The store's own path is preferred; the explorer path serves only when that is empty. If both
    // are empty, storePath becomes empty and the load stops there.
    const char16_t* chosen = store[0] == u'\0' ? explorer : store;
    // Copies all 260 units, which both source arrays have, so the terminator comes along.
    std::copy(chosen, chosen + kPathUnits, std::begin(client.storePath));
    RegCloseKey(first);
    if (haveSecond) RegCloseKey(second);
}

void cfgdbClientLoad() {
    if (gClient == nullptr) return;
    tCfgdbClient& client = *gClient;
    tLockGuard guard(client);
    if (client.initialized || client.loadAttempted) return;
    client.loadAttempted = true;
    // Enters the lock a second time on this thread; it returns at once if the registry was read
    // earlier.
    cfgdbClientReadInstallInfo();
    if (client.storePath[0] == u'\0') return;
    try {
        // Folder and library name are joined as they are, so the registry value has to end with
        // its own separator.
        const std::u16string folder(client.storePath);
        client.store = LoadLibraryExW((folder + kStoreLibrary).c_str(), nullptr,
                                      LOAD_WITH_ALTERED_SEARCH_PATH);
        client.utilities = LoadLibraryExW((folder + kStoreUtilitiesLibrary).c_str(), nullptr,
                                          LOAD_WITH_ALTERED_SEARCH_PATH);
    } catch (const std::exception&) {
        return;  // the names could not be built: as if the libraries were missing
    }
    // Entry points are resolved only when both libraries are there; with one missing, all of them
    // stay null.
    if (client.store == nullptr || client.utilities == nullptr) return;
    resolve(client.store, nCFGDB::kGetConfigurationName, client.getConfiguration);
    resolve(client.store, nCFGDB::kGetConfigurationExName, client.getConfigurationEx);
    resolve(client.store, nCFGDB::kInitializeName, client.initialize);
    resolve(client.store, nCFGDB::kFinalizeName, client.finalize);
    resolve(client.utilities, nCFGDB::kU32ToStringName, client.u32ToString);
    resolve(client.utilities, nCFGDB::kGuidFromStringName, client.guidFromString);
    resolve(client.utilities, nCFGDB::kGuidToStringName, client.guidToString);
    resolve(client.utilities, nCFGDB::kFreeName, client.free);
}

int32_t cfgdbClientInitialize() {
    if (gClient == nullptr) return 0;
    tCfgdbClient& client = *gClient;
    try {
        tLockGuard guard(client);
        // Later calls only raise the count and answer 0; the store's own initialize is not called
        // again.
        if (client.initialized) {
            if (client.initializeCount < kMaxInitializeCount) ++client.initializeCount;
            return 0;
        }
        cfgdbClientLoad();
        // Without a store the entry is null and the result is 0, yet the client still counts as
        // initialized, which also keeps later calls from loading.
        const int32_t result = client.initialize != nullptr ? client.initialize(0) : 0;
        client.initialized = true;
        client.initializeCount = 1;
        return result;
    } catch (...) {
        // The store failed in a way it cannot report; the lock is released and a later call
        // tries again.
        return E_FAIL;
    }
}

// Loads the libraries if needed but does not initialize the store; that is left to
// cfgdbClientInitialize.
nCFGDB::IcfgdbConfiguration* cfgdbClientGetConfiguration(uint32_t kind, const char16_t* host,
                                                         HRESULT* result) {
    nCFGDB::tGetConfiguration entry = nullptr;
    if (gClient != nullptr) {
        cfgdbClientLoad();
        // The lock covers only the copy of the entry pointer. The store call below runs without
        // it, so a slow host does not hold up other threads.
        tLockGuard guard(*gClient);
        entry = gClient->getConfiguration;
    }
    if (entry == nullptr) {
        if (result != nullptr) *result = E_FAIL;
        return nullptr;
    }
    void* object = nullptr;
    HRESULT answer = E_FAIL;
    try {
        answer = entry(host, kind, &object);
    } catch (...) {
        object = nullptr;
        answer = E_FAIL;
    }
    // A success without an object is turned into E_FAIL, so a caller that checks only the result
    // does not use a null pointer.
    if (SUCCEEDED(answer) && object == nullptr) answer = E_FAIL;
    if (result != nullptr) *result = answer;
    return static_cast<nCFGDB::IcfgdbConfiguration*>(object);
}

void resetCfgdbClientForTests() {
    if (gClient == nullptr) return;
    tLockGuard guard(*gClient);
    gClient->resetState();
}

uint32_t cfgdbClientInitializeCountForTests() {
    if (gClient == nullptr) return 0;
    tLockGuard guard(*gClient);
    return gClient->initializeCount;
}

// Points into the client's own buffer, so a reset empties the text a caller still holds.
const char16_t* cfgdbClientStorePathForTests() {
    return gClient == nullptr ? u"" : gClient->storePath;
}

}  // namespace nQVELR100
