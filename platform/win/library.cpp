/*
 * Loads libraries and looks up entries, either in tables registered by tests or through dlopen and
 * dlsym. A virtual library's handle is simply the address of its table, so GetProcAddress first
 * checks whether a handle is one of those and otherwise passes it to dlsym. One mutex guards the
 * tables, the scripted failures and the journals of loads and lookups.
 */
#include "win/library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/internalState.h"
#include "win/testing.h"

namespace {

struct tVirtualLibrary {
    std::map<std::string, void*> entries;
};

struct tLibraries {
    std::mutex mutex;
    std::map<std::u16string, std::unique_ptr<tVirtualLibrary>> virtualLibraries;
    std::vector<std::u16string> failing;
    std::vector<nWIN::testing::tLibraryLoad> loads;
    std::vector<nWIN::testing::tEntryLookup> lookups;
};

tLibraries& libraries() {
    static tLibraries instance;
    return instance;
}

// Compares addresses without dereferencing module, so a handle from dlopen can be passed in too.
tVirtualLibrary* virtualLibrary(tLibraries& l, HMODULE module) {
    for (auto& [path, library] : l.virtualLibraries)
        if (library.get() == module) return library.get();
    return nullptr;
}

}  // namespace

HMODULE LoadLibraryExW(const char16_t* path, void* /*file*/, uint32_t flags) {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    try {
        // A null path is treated and journalled as an empty one.
        const std::u16string wide = path == nullptr ? u"" : path;
        HMODULE module = nullptr;
        bool failing = false;
        for (const auto& p : l.failing) failing = failing || p == wide;
        const bool relative = wide.empty() || wide[0] != u'/';
        // Scripted failures and the absolute-path rule come first, so they apply to virtual
        // libraries as well.
        if (!failing && !(relative && (flags & LOAD_WITH_ALTERED_SEARCH_PATH) != 0)) {
            const auto v = l.virtualLibraries.find(wide);
            // A virtual library takes precedence over a real file at the same path.
            if (v != l.virtualLibraries.end()) {
                module = v->second.get();
            } else {
                std::string narrow;
                // An empty path must not get as far as dlopen.
                if (!wide.empty() && nWIN::detail::utf16ToUtf8(wide.data(), wide.size(), narrow))
                    module = dlopen(narrow.c_str(), RTLD_NOW | RTLD_LOCAL);
            }
        }
        l.loads.push_back({wide, flags, module != nullptr});
        return module;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void* GetProcAddress(HMODULE module, const char* name) {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    try {
        void* entry = nullptr;
        if (module != nullptr && name != nullptr) {
            if (tVirtualLibrary* v = virtualLibrary(l, module)) {
                // A name absent from a virtual library answers null; there is no fallback to
                // dlsym.
                const auto it = v->entries.find(name);
                if (it != v->entries.end()) entry = it->second;
            } else {
                entry = dlsym(module, name);
            }
        }
        l.lookups.push_back({name == nullptr ? "" : name, entry != nullptr});
        return entry;
    } catch (const std::exception&) {
        return nullptr;
    }
}

namespace nWIN::detail {
// Destroys the virtual libraries, so handles to them must not be used afterwards. Real libraries
// stay loaded.
void resetLibraries() {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    l.virtualLibraries.clear();
    l.failing.clear();
    l.loads.clear();
    l.lookups.clear();
}
}  // namespace nWIN::detail

namespace nWIN::testing {

void registerVirtualLibrary(const std::u16string& path, std::map<std::string, void*> entries) {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    auto library = std::make_unique<tVirtualLibrary>();
    library->entries = std::move(entries);
    // Registering a path again destroys the former table, and with it the handle given out for it.
    l.virtualLibraries[path] = std::move(library);
}

void failLibraryLoad(const std::u16string& path) {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    // Matched by exact text, and repeats do no harm. The entry stays until the next reset.
    l.failing.push_back(path);
}

std::vector<tLibraryLoad> libraryLoads() {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    return l.loads;
}

std::vector<tEntryLookup> entryLookups() {
    tLibraries& l = libraries();
    std::lock_guard lock(l.mutex);
    return l.lookups;
}

}  // namespace nWIN::testing
