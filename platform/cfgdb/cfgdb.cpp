/*
 * Plays the configuration store in memory behind C entry points that a user resolves by name, and
 * lets a test script their answers and read back what was asked. A lookup reaches
 * getConfiguration, which creates the host's configuration on first request, counts a reference
 * and records the call. The configuration then passes device queries and commits to the object
 * model, with its host as the key. One process-wide model under one mutex holds the state kept
 * here. The object model has its own mutex, taken second where both are needed, as in
 * heldReferences and reset.
 */
#include "cfgdb/cfgdb.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cfgdb/objectModel.h"
#include "cfgdb/testing.h"

namespace {

class tConfiguration final : public nCFGDB::IcfgdbConfiguration {
  public:
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Takes no lock here: host is set when the configuration is created, and the object model
    // locks for itself.
    HRESULT getDeviceObject(const nQOBJ100::tGUID& guid, nCFGDB::IcfgdbObject** object) override {
        return nCFGDB::detail::deviceObject(host, guid, object);
    }
    HRESULT commitChanges() override { return nCFGDB::detail::commit(host); }
    uint32_t references = 0;
    std::u16string host;
};

struct tModel {
    // Recursive because getConfiguration holds it while calling AddRef, which locks it again on
    // the same thread.
    std::recursive_mutex mutex;
    std::vector<int32_t> initializeCalls;
    int32_t initializeResult = 0;
    uint32_t finalizeCalls = 0;
    std::vector<nCFGDB::testing::tGetConfigurationCall> getCalls;
    // The result and the object are scripted separately, so a call can succeed without an object
    // or fail and still carry a counted one.
    HRESULT getResult = S_OK;
    bool getGivesObject = true;
    std::map<std::u16string, std::unique_ptr<tConfiguration>> configurations;
};

tModel& model() {
    static tModel instance;
    return instance;
}

uint32_t tConfiguration::AddRef() {
    std::lock_guard lock(model().mutex);
    return ++references;
}

uint32_t tConfiguration::Release() {
    std::lock_guard lock(model().mutex);
    // The model owns the object; a release below zero is a caller's fault and is ignored.
    if (references > 0) --references;
    return references;
}

// The caller must hold the mutex. Asking again for the same host gives the same object, so its
// reference count covers all lookups of that host.
tConfiguration* configurationLocked(tModel& m, const std::u16string& host) {
    auto& slot = m.configurations[host];
    if (!slot) {
        slot = std::make_unique<tConfiguration>();
        slot->host = host;
    }
    return slot.get();
}

HRESULT getConfiguration(const char16_t* hostOrNull, uint32_t kind, void** result) {
    tModel& m = model();
    std::lock_guard lock(m.mutex);
    try {
        const std::u16string host = hostOrNull == nullptr ? u"" : hostOrNull;
        if (result == nullptr) {
            // A call without an out pointer is still recorded, with E_FAIL in place of the
            // scripted result.
            m.getCalls.push_back({hostOrNull != nullptr, host, kind, E_FAIL, false});
            return E_FAIL;
        }
        *result = nullptr;
        if (m.getGivesObject) {
            tConfiguration* configuration = configurationLocked(m, host);
            configuration->AddRef();
            *result = static_cast<nCFGDB::IcfgdbConfiguration*>(configuration);
        }
        // Recording comes after the reference is counted, so if this throws, the handler below has
        // to give that reference back.
        m.getCalls.push_back({hostOrNull != nullptr, host, kind, m.getResult, *result != nullptr});
        return m.getResult;
    } catch (const std::exception&) {
        // A failed call hands out no reference.
        if (result != nullptr && *result != nullptr) {
            static_cast<nCFGDB::IcfgdbConfiguration*>(*result)->Release();
            *result = nullptr;
        }
        return E_FAIL;
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t cfgdbInitialize(int32_t flags) {
    tModel& m = model();
    std::lock_guard lock(m.mutex);
    try {
        // A call that cannot be recorded is dropped, which keeps the exception from crossing the C
        // boundary; the caller still gets the scripted result.
        m.initializeCalls.push_back(flags);
    } catch (const std::exception&) {
    }
    return m.initializeResult;
}

__attribute__((visibility("default"))) HRESULT cfgdbGetConfiguration(const char16_t* hostOrNull,
                                                                     uint32_t kind, void** result) {
    return getConfiguration(hostOrNull, kind, result);
}

__attribute__((visibility("default"))) HRESULT cfgdbGetConfigurationEx(const char16_t* hostOrNull,
                                                                       uint32_t kind,
                                                                       uint32_t /*options*/,
                                                                       void** result) {
    return getConfiguration(hostOrNull, kind, result);
}

__attribute__((visibility("default"))) HRESULT cfgdbFinalize() {
    tModel& m = model();
    std::lock_guard lock(m.mutex);
    ++m.finalizeCalls;
    return S_OK;
}

}  // extern "C"

namespace nCFGDB::testing {

// Asks the loader which file holds cfgdbInitialize and keeps the path through its last slash:
// "/a/b/lib.so" gives "/a/b/". Without a slash, rfind gives npos, npos + 1 wraps to 0 and the
// folder is empty.
std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&cfgdbInitialize), &info) == 0 || info.dli_fname == nullptr)
        return "";
    std::string path = info.dli_fname;
    return path.substr(0, path.rfind('/') + 1);
}

std::vector<int32_t> initializeCalls() {
    std::lock_guard lock(model().mutex);
    return model().initializeCalls;
}

void scriptInitializeResult(int32_t result) {
    std::lock_guard lock(model().mutex);
    model().initializeResult = result;
}

uint32_t finalizeCalls() {
    std::lock_guard lock(model().mutex);
    return model().finalizeCalls;
}

std::vector<tGetConfigurationCall> getConfigurationCalls() {
    std::lock_guard lock(model().mutex);
    return model().getCalls;
}

void scriptGetConfiguration(HRESULT result, bool withObject) {
    std::lock_guard lock(model().mutex);
    model().getResult = result;
    model().getGivesObject = withObject;
}

// Adds no reference: the pointer is borrowed and stays valid until reset.
IcfgdbConfiguration* configurationFor(const std::u16string& host) {
    std::lock_guard lock(model().mutex);
    return configurationLocked(model(), host);
}

// Sums configuration references with those on nodes, blobs and storages, so 0 means that every
// counted reference was released.
int64_t heldReferences() {
    std::lock_guard lock(model().mutex);
    int64_t held = 0;
    for (const auto& [host, configuration] : model().configurations)
        held += configuration->references;
    return held + nCFGDB::detail::objectModelReferences();
}

void reset() {
    tModel& m = model();
    std::lock_guard lock(m.mutex);
    m.initializeCalls.clear();
    m.initializeResult = 0;
    m.finalizeCalls = 0;
    m.getCalls.clear();
    m.getResult = S_OK;
    m.getGivesObject = true;
    // Destroys the configurations whatever their counts, so pointers obtained earlier must not be
    // used after a reset.
    m.configurations.clear();
    nCFGDB::detail::resetObjectModel();
}

}  // namespace nCFGDB::testing
