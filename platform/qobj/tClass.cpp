/*
 * Keeps the process-wide registry of classes that can be found by name or by id word. A
 * tClassImplementation enters itself on construction and removes itself on destruction. Lookups
 * hand out the tClass embedded in it, whose newInstance and deleteInstance call the registered
 * functions and count the results. One lock guards the registry and the counts, but it is not held
 * while a creator or destroyer runs.
 */
#include "qobj/tClass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "qobj/testing.h"

namespace nQOBJ100 {
namespace {

struct tCounts {
    uint64_t created = 0;
    uint64_t deleted = 0;
};

struct tBroker {
    // Recursive, so a thread that already holds it can enter the broker again.
    std::recursive_mutex lock;
    std::vector<tClassImplementation*> byName;  // registration order
    // Found by name without a copy of it, so a lookup cannot fail for want of memory.
    std::map<std::string, tClassImplementation*, std::less<>> names;
    std::map<const void*, tClassImplementation*> ids;
    // Keyed by class name and not touched by unregistration, so the counts of a class outlast its
    // implementation.
    std::map<std::string, tCounts> counts;
    int64_t live = 0;
};

tBroker& broker() {
    static tBroker* instance = new tBroker;  // outlives every registration at exit
    return *instance;
}

}  // namespace

tClassImplementation::tClassImplementation(const char* name, tCreator creator, tDestroyer destroyer,
                                           const void* classIDWord, tVisibility visibility)
    : mName(name != nullptr ? name : ""),
      mCreator(creator),
      mDestroyer(destroyer),
      mClassIDWord(classIDWord),
      mClass(this),
      mByName(visibility == kByName) {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    if (mByName) {
        if (mName.empty() || b.names.count(mName) != 0) {
            mRegistrationStatus = testing::kDuplicateClassName;
            // Cleared so that the destructor does not erase the entry of the class that owns the
            // name. The early return also leaves the id word unregistered.
            mByName = false;
            return;
        }
        b.names[mName] = this;
        b.byName.push_back(this);
    }
    // The first class to register an id word keeps it. A later one with the same word stays
    // reachable by name, but not through forClassIDWord.
    if (classIDWord != nullptr && b.ids.count(classIDWord) == 0) b.ids[classIDWord] = this;
}

tClassImplementation::~tClassImplementation() {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    if (mByName) {
        b.names.erase(mName);
        b.byName.erase(std::remove(b.byName.begin(), b.byName.end(), this), b.byName.end());
    }
    auto it = b.ids.find(mClassIDWord);
    // The word may belong to another implementation that registered it first, so the entry goes
    // only if it is this one's.
    if (it != b.ids.end() && it->second == this) b.ids.erase(it);
}

tClass* tClass::forName(const char* name, int32_t& status) {
    if (status < 0) return nullptr;
    auto& b = broker();
    std::lock_guard guard(b.lock);
    // A null name is treated like an unknown one and ends in kUnknownClassName.
    auto it = name != nullptr ? b.names.find(std::string_view(name)) : b.names.end();
    if (it == b.names.end()) {
        status = testing::kUnknownClassName;
        return nullptr;
    }
    // The tClass is a member of its implementation, so the pointer is valid only while that
    // registration exists.
    return &it->second->mClass;
}

tClass* tClass::forClassIDWord(const void* classIDWord) {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    auto it = b.ids.find(classIDWord);
    return it == b.ids.end() ? nullptr : &it->second->mClass;
}

tObject* tClass::newInstance(int32_t& status) const {
    // An interface registered without a creator gives null here and leaves the status unchanged.
    if (status < 0 || mImplementation->mCreator == nullptr) return nullptr;
    tObject* object = mImplementation->mCreator(status);
    if (object != nullptr) {
        auto& b = broker();
        std::lock_guard guard(b.lock);
        ++b.live;
        try {
            ++b.counts[mImplementation->mName].created;
        } catch (const std::bad_alloc&) {
            // The journal misses one count; the caller's object is good.
        }
    }
    return object;
}

void tClass::deleteInstance(tObject* object, int32_t& status) const {
    if (mImplementation->mDestroyer == nullptr) return;
    // Decided before the destroyer runs, because that call may change the status. A null object or
    // an earlier failure is passed on but not counted.
    const bool counted = object != nullptr && status >= 0;
    mImplementation->mDestroyer(object, status);
    if (counted) {
        auto& b = broker();
        std::lock_guard guard(b.lock);
        --b.live;
        try {
            ++b.counts[mImplementation->mName].deleted;
        } catch (const std::bad_alloc&) {
        }
    }
}

const char* tClass::getName() const { return mImplementation->mName.c_str(); }

const void* tClass::getClassIDWord() const { return mImplementation->mClassIDWord; }

bool tClass::isSameClass(const tClass& other) const {
    return mImplementation != nullptr && mImplementation == other.mImplementation;
}

namespace testing {
// Lists names in registration order. Refused classes and those registered by id word only do not
// appear.
std::vector<std::string> registeredNames() {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    std::vector<std::string> names;
    for (auto* implementation : b.byName) names.push_back(implementation->getName());
    return names;
}
uint64_t createdCount(const std::string& name) {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    auto it = b.counts.find(name);
    return it == b.counts.end() ? 0 : it->second.created;
}
uint64_t deletedCount(const std::string& name) {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    auto it = b.counts.find(name);
    return it == b.counts.end() ? 0 : it->second.deleted;
}
int64_t liveInstances() {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    return b.live;
}
// Clears only the counts; the registered classes stay usable.
void reset() {
    auto& b = broker();
    std::lock_guard guard(b.lock);
    b.counts.clear();
    b.live = 0;
}
}  // namespace testing

}  // namespace nQOBJ100
