/*
 * Checks that a device expert left no counted resource behind, and takes back the failures
 * injected for one case so that they do not reach the next.
 */
#include "support/deviceExpertFailureCases.h"

#include <gtest/gtest.h>

#include "cfgdb/testing.h"
#include "qbuf/testing.h"
#include "qexp/iChannelTaskFacade.h"
#include "qhwc/testing.h"
#include "qobj/testing.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/testing.h"

namespace nQVELRU_TEST {

// To be called once the expert is gone, since what it still holds would be counted. EXPECT lets
// one leak be reported without hiding the others.
void expectDeviceExpertLeftNothing(nQEXP200::testing::tRuntimeTaskFacade& facade) {
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    EXPECT_TRUE(facade.runtime().reservedIDs().empty());
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
    EXPECT_EQ(nQRTX220::testing::liveTerminalUtilities(), 0);
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
    EXPECT_EQ(nQEXP200::testing::liveStreamFlavors(), 0);
}

void undoDeviceExpertFailureCase(nQEXP200::testing::tRuntimeTaskFacade& facade) {
    using tCall = nQRTX220::testing::tCall;
    nQEXP200::testing::reset();
    nQHWC100::testing::reset();
    nQBUFX100::testing::reset();
    // Failures set on the facade and its runtime belong to those objects, so each is taken back
    // singly.
    facade.runtime().failCall(tCall::kReserve, 0, 0);
    facade.runtime().failCall(tCall::kHostName, 0, 0);
    facade.failCastTo(&nQRTX220::iPrimitiveSettingsManager::kClassIDWord, false);
    facade.failCastTo(&nQEXP200::iChannelTaskFacade::kClassIDWord, false);
    nCFGDB::testing::reset();
}

}  // namespace nQVELRU_TEST
