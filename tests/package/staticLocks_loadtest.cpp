// The library's two critical sections (configuration-store client, driver-parameters cache)
// live from load to unload.
#include <gtest/gtest.h>

#include "host/host.h"
#include "qhost/testing.h"
#include "win/testing.h"

namespace {

TEST(StaticLocks, LiveFromLoadToUnload) {
    nQHOST::testing::reset();
    nWIN::testing::reset();
    const int64_t before = nWIN::testing::liveCriticalSections();
    {
        nHOST::tModule module;
        ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
        EXPECT_EQ(nWIN::testing::liveCriticalSections(), before + 2);
        EXPECT_TRUE(module.unload());
    }
    EXPECT_EQ(nWIN::testing::liveCriticalSections(), before);
    EXPECT_EQ(nWIN::testing::criticalSectionMisuses(), 0u);
    EXPECT_EQ(nWIN::testing::heldCriticalSections(), 0);
}

}  // namespace
