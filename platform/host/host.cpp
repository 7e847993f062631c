/*
 * Loads a shared library, sends its DllMain the attach and detach reasons, and closes it again.
 * The handle and the entry are set together and cleared together, so a non-null handle alone means
 * that a module is loaded. Calls of the entry go through one helper, which records the answers in
 * order, those of a refused attach included.
 */
#include "host/host.h"

#include <dlfcn.h>

namespace nHOST {
namespace {
using tEntry = int32_t (*)(void*, uint32_t, void*);
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
constexpr uint32_t kThreadAttach = 2;
constexpr uint32_t kThreadDetach = 3;
}  // namespace

tModule::~tModule() {
    if (mHandle != nullptr) unload();
}

int32_t tModule::_callEntry(uint32_t reason) {
    const int32_t answer = reinterpret_cast<tEntry>(mEntry)(mHandle, reason, nullptr);
    mAnswers.emplace_back(reason, answer);
    return answer;
}

bool tModule::load(const std::string& path, const std::function<void(tModule&)>& beforeAttach) {
    if (mHandle != nullptr) {
        mError = "a module is already loaded";
        return false;
    }
    mError.clear();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        mError = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
        return false;
    }
    void* entry = dlsym(handle, "DllMain");
    if (entry == nullptr) {
        // The members are still null here, so the same object can try another load.
        mError = path + " has no module entry DllMain";
        dlclose(handle);
        return false;
    }
    mHandle = handle;
    mEntry = entry;
    // Handle and entry are already set, so the callback can look symbols up before the module's
    // attach code runs.
    if (beforeAttach) beforeAttach(*this);
    if (_callEntry(kProcessAttach) == 0) {
        mError = path + " refused to load (process attach answered FALSE)";
        // The detach must come before dlclose, while the entry's code is still mapped. Its answer
        // is recorded but does not change the result.
        _callEntry(kProcessDetach);
        dlclose(mHandle);
        mHandle = nullptr;
        mEntry = nullptr;
        return false;
    }
    return true;
}

bool tModule::unload() {
    if (mHandle == nullptr) return false;
    const bool answer = _callEntry(kProcessDetach) != 0;
    dlclose(mHandle);
    mHandle = nullptr;
    mEntry = nullptr;
    return answer;
}

bool tModule::attachThread() { return mHandle != nullptr && _callEntry(kThreadAttach) != 0; }
bool tModule::detachThread() { return mHandle != nullptr && _callEntry(kThreadDetach) != 0; }

void* tModule::lookup(const char* symbol) const {
    return mHandle != nullptr ? dlsym(mHandle, symbol) : nullptr;
}

}  // namespace nHOST
