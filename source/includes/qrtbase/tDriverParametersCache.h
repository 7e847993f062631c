// A cache of driver parameters over one provider, guarded by its own critical section.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "includes/qrtbase/iGlobalDriverParametersDataProvider.h"
#include "qmior/tStatusRecord.h"
#include "win/criticalSection.h"

namespace nQRTBASE100 {

class tDriverParametersCache {
  public:
    explicit tDriverParametersCache(iGlobalDriverParametersDataProvider* provider);
    ~tDriverParametersCache();
    tDriverParametersCache(const tDriverParametersCache&) = delete;
    tDriverParametersCache& operator=(const tDriverParametersCache&) = delete;

    // A value read through the provider once and kept; the provider's answers otherwise.
    bool getU32Parameter(const char* driverName, const char16_t* valueName, uint32_t* result,
                         nQSTAT100::tStatus2& status);

    const nQVELR100::nQGLORN_1_0::tStatusRecord& getStatus() const { return mStatus; }
    bool isLockInitialized() const { return mLock.initialized; }
    iGlobalDriverParametersDataProvider* getProvider() const { return mProvider; }
    bool isAllocationFailed() const { return mValues.allocationFailed; }

  private:
    struct tLock {
        CRITICAL_SECTION section;
        bool initialized = false;
    };
    struct tValues {
        std::map<std::u16string, uint32_t> entries;
        bool allocationFailed = false;
    };

    nQVELR100::nQGLORN_1_0::tStatusRecord mStatus;
    tLock mLock;
    iGlobalDriverParametersDataProvider* mProvider;
    tValues mValues;
};

}  // namespace nQRTBASE100

namespace nQVELR100 {

class tStaticObjectList;

// Static object step 9: the registry provider, then the cache over it.
void buildDriverParametersCache(tStaticObjectList& list);
// The library's cache; null before load and after unload.
nQRTBASE100::tDriverParametersCache* driverParametersCache();

}  // namespace nQVELR100
