// The configuration-store client: finds the store's folder in the registry, loads its two
// libraries at run time, initializes the store once and fetches configuration objects. Its
// state is guarded by the configuration-store lock, the library's first static object.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdb.h"
#include "win/winTypes.h"

namespace nQVELR100 {

class tStaticObjectList;

// Static object step 1: the lock and the state it guards.
void buildCfgdbClientLock(tStaticObjectList& list);

// Reads the store's location once (under the lock).
void cfgdbClientReadInstallInfo();
// Loads the store's libraries and resolves their entry points, at most once and only until the
// client is initialized (under the lock).
void cfgdbClientLoad();
// The store's initialize result on the first call; 0 on every later call and when the store
// cannot be had.
int32_t cfgdbClientInitialize();
// The configuration of `kind` for the host (null for the local machine), or null with E_FAIL.
// The caller releases the object.
nCFGDB::IcfgdbConfiguration* cfgdbClientGetConfiguration(uint32_t kind, const char16_t* host,
                                                         HRESULT* result);

// For tests: the state as the library was loaded (the store's libraries stay loaded).
void resetCfgdbClientForTests();
// For tests: the initialize count and the store path read from the registry.
uint32_t cfgdbClientInitializeCountForTests();
const char16_t* cfgdbClientStorePathForTests();

}  // namespace nQVELR100
