/*
 * Answers driver parameters from a map and asks the provider only when the map has no entry. The
 * lock is held from lookup through provider read to insertion, so threads missing the same key
 * read it one after another and the later ones find the entry. Only successful reads are kept, so
 * an absent value is asked for again each time. The build function creates the provider and the
 * cache and publishes the cache through a global pointer, which is cleared at unload.
 */
#include "includes/qrtbase/tDriverParametersCache.h"

#include <new>

#include "includes/qrtbase/impl/tRegistryDriverParametersDataProvider.h"
#include "package/tStaticObjects.h"

namespace nQRTBASE100 {

tDriverParametersCache::tDriverParametersCache(iGlobalDriverParametersDataProvider* provider)
    : mStatus(nQVELR100::nQGLORN_1_0::makeStatusRecord()), mProvider(provider) {
    // With a failed status record the lock stays uninitialized, and every lookup then answers
    // false.
    if (mStatus.code >= 0) {
        InitializeCriticalSection(&mLock.section);
        mLock.initialized = true;
    }
}

tDriverParametersCache::~tDriverParametersCache() {
    mValues.entries.clear();
    if (mLock.initialized) DeleteCriticalSection(&mLock.section);
}

bool tDriverParametersCache::getU32Parameter(const char* driverName, const char16_t* valueName,
                                             uint32_t* result, nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mLock.initialized || mProvider == nullptr) return false;
    EnterCriticalSection(&mLock.section);
    bool found = false;
    try {
        std::u16string key;
        // Driver "abck" and value "Gain" give the key "abck\Gain". The map compares exactly, so
        // "abcu" or "gain" gets an entry of its own even where the registry provider reaches the
        // same value.
        for (const char* c = driverName; c != nullptr && *c != '\0'; ++c)
            key.push_back(static_cast<unsigned char>(*c));
        key += u'\\';
        if (valueName != nullptr) key += valueName;
        const auto it = mValues.entries.find(key);
        // A null result goes to the provider even on a hit, leaving the refusal to it.
        if (it != mValues.entries.end() && result != nullptr) {
            *result = it->second;
            found = true;
        } else {
            found = mProvider->readU32Parameter(driverName, valueName, result, status);
            if (found) {
                // Caught here so that a failed insertion does not reach the outer handler, which
                // would read the provider a second time.
                try {
                    mValues.entries[key] = *result;
                } catch (const std::exception&) {
                    mValues.allocationFailed = true;  // answered, only not kept
                }
            }
        }
    } catch (const std::exception&) {
        // No key could be built: the cache is passed by.
        found = mProvider->readU32Parameter(driverName, valueName, result, status);
    }
    LeaveCriticalSection(&mLock.section);
    return found;
}

}  // namespace nQRTBASE100

namespace nQVELR100 {

namespace {
// Set while the static object lives.
nQRTBASE100::tDriverParametersCache* gCache = nullptr;
}  // namespace

void buildDriverParametersCache(tStaticObjectList& list) {
    // The provider comes first because the cache keeps a plain pointer to it.
    auto* provider = list.add<nQRTBASE100::tRegistryDriverParametersDataProvider>(
        HKEY_LOCAL_MACHINE, nQRTBASE100::kDriverParametersKeyPrefix,
        nQRTBASE100::kDriverParametersKeySuffix);
    gCache = list.add<nQRTBASE100::tDriverParametersCache>(provider);
    list.atUnload([] { gCache = nullptr; });
}

nQRTBASE100::tDriverParametersCache* driverParametersCache() { return gCache; }

}  // namespace nQVELR100
