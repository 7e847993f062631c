#include "support/tStandInFixture.h"

#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "qstat/testing.h"
#include "win/testing.h"

namespace nQVELRU_TEST {

void tStandInFixture::SetUp() {
    nQHOST::testing::reset();
    nQOBJ100::testing::reset();
    nQSTAT100::testing::reset();
    nQRTL100::testing::reset();
    nWIN::testing::reset();
    nQEXP200::testing::reset();
    mLiveAllocationsAtStart = nQHOST::testing::liveAllocations();
}

void tStandInFixture::TearDown() {
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0) << "brokered objects left alive";
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mLiveAllocationsAtStart)
        << "platform allocations left";
    nQHOST::testing::reset();
}

}  // namespace nQVELRU_TEST
