#include "support/tStandInFixture.h"

#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "package/tStaticObjects.h"
#include "qbuf/testing.h"
#include "qdig/testing.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qhwc/testing.h"
#include "qkelpr/testing.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qobj/testing.h"
#include "qpdx/testing.h"
#include "qrtl/testing.h"
#include "qrtx2/testing.h"
#include "qsig/testing.h"
#include "qstat/testing.h"
#include "qvelrk/testing.h"
#include "win/testing.h"

namespace nQVELRU_TEST {

void tStandInFixture::SetUp() {
    // The plug-in's static objects were all built at load (this also keeps the plug-in linked
    // into tests that reach it only through the broker).
    ASSERT_EQ(nQVELR100::staticObjects().getStatus(), 0);
    nQHOST::testing::reset();
    nQOBJ100::testing::reset();
    nQSTAT100::testing::reset();
    nQRTL100::testing::reset();
    nQRTX220::testing::reset();
    nQHOST::testing::resetSync();
    nWIN::testing::reset();
    nQEXP200::testing::reset();
    nCFGDB::testing::reset();
    nQHWC100::testing::reset();
    nQVELRK::testing::reset();
    nQBUFX100::testing::reset();
    nQSIG100::testing::reset();
    nQDIGX100::testing::reset();
    nQPDX000::testing::reset();
    nQKELPR100::testing::reset();
    // Taken after the resets, so that whatever they free or allocate is not charged to the test.
    // If 12 are live here, 13 at the end is reported as a leak.
    mLiveAllocationsAtStart = nQHOST::testing::liveAllocations();
}

// GoogleTest destroys the fixture object only after this returns, so counted objects held by
// fixture members must be released earlier.
void tStandInFixture::TearDown() {
    // The configuration the exported EEPROM functions share lives for the process; a test ends it.
    nQVELR100::releaseSharedHardwareConfigurationForTests();
    // Expectations rather than assertions, so one leak does not hide the others.
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0) << "brokered objects left alive";
    // Compared with the starting count, not zero, because objects built at load may hold
    // allocations throughout.
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mLiveAllocationsAtStart)
        << "platform allocations left";
    EXPECT_EQ(nWIN::testing::openRegistryKeys(), 0u) << "registry keys left open";
    EXPECT_EQ(nWIN::testing::openFiles(), 0) << "files left open";
    EXPECT_EQ(nWIN::testing::heldCriticalSections(), 0) << "critical sections left entered";
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0) << "store objects left referenced";
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0) << "hardware configurations left open";
    EXPECT_EQ(nQRTX220::testing::liveTerminalUtilities(), 0) << "terminal utilities left";
    EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 0) << "counter-chip reflectors left";
    EXPECT_EQ(nQRTX220::testing::liveTopographyInformation(), 0) << "topographies left acquired";
    EXPECT_EQ(nQEXP200::testing::liveStreamFlavors(), 0) << "stream flavours left";
    EXPECT_EQ(nQBUFX100::testing::liveInputExperts(), 0) << "DMA input experts left";
    EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0) << "DMA output experts left";
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 0) << "signal-conditioning objects left";
    EXPECT_EQ(nQRTL100::testing::liveRuntimes(), 0) << "runtimes left";
    EXPECT_EQ(nQRTL100::testing::liveChangeLists(), 0) << "change lists left";
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty()) << "session tokens left";
    EXPECT_EQ(nQDIGX100::testing::liveObjects(), 0) << "digital library objects left";
    // Comparing the list itself makes a failure print which brackets are open.
    EXPECT_EQ(nQVELRK::testing::openBrackets(), std::vector<std::string>{})
        << "driver brackets left open";
    // Comes last, since resetting earlier could wipe the counts being checked.
    nQHOST::testing::reset();
}

}  // namespace nQVELRU_TEST
