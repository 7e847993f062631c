// The plug-in's configuration-store client pointed at the stand-in store's libraries, from a
// clean state: what code that opens the store by host (rather than through the hardware
// configuration library) needs in a test.
#pragma once
#include <string>

#include "cfgdb/testing.h"
#include "qmior/cfgdbClient.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "win/testing.h"

namespace nQVELRU_TEST {

inline void useStoreThroughClient() {
    const std::string folder = nCFGDB::testing::libraryFolder();
    nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::kNative,
                                     u"Software\\Kestrava\\Halden Explorer", u"CurrentCfgdbPath",
                                     std::u16string(folder.begin(), folder.end()));
    nQVELR100::resetCfgdbClientForTests();
    nQVELR100::resetCfgdbPrimingForTests();
}

// What a test leaves for the next: the client forgets the store's location again.
inline void leaveStoreThroughClient() {
    nQVELR100::resetCfgdbClientForTests();
    nQVELR100::resetCfgdbPrimingForTests();
}

}  // namespace nQVELRU_TEST
