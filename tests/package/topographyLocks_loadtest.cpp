// Each of the six route topographies opens its lock when the library loads and closes it when
// the library unloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/host.h"
#include "qhost/testing.h"

namespace {

using nQHOST::testing::tSyncCall;

// Counts the recorded calls of one kind with the wanted outcome. A negative status on exit means
// failure, so a call that ended with -88777 is counted only when failed is true; zero and positive
// values count as success.
std::size_t countCalls(tSyncCall call, bool failed) {
    const auto calls = nQHOST::testing::syncCalls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
        return c.call == call && (c.statusOnExit < 0) == failed;
    }));
}

TEST(TopographyLocks, SixLocksLiveFromLoadToUnload) {
    nQHOST::testing::reset();
    nQHOST::testing::resetSync();
    const std::size_t before = nQHOST::testing::openSyncObjects().size();
    {
        nHOST::tModule module;
        ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
        const auto open = nQHOST::testing::openSyncObjects();
        ASSERT_EQ(open.size(), before + 6);
        // Starts at the earlier count, which relies on newly opened objects being listed after
        // those already open.
        for (std::size_t i = before; i < open.size(); ++i) EXPECT_EQ(open[i].kind, 1u);
        EXPECT_TRUE(module.unload());
    }
    EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), before);
    EXPECT_EQ(countCalls(tSyncCall::kClose, false), 6u);
    EXPECT_EQ(countCalls(tSyncCall::kClose, true), 0u);
}

TEST(TopographyLocks, ALockThatFailedToOpenIsNeverClosed) {
    nQHOST::testing::reset();
    nQHOST::testing::resetSync();
    const std::size_t before = nQHOST::testing::openSyncObjects().size();
    // Must be armed before the load, because the locks are opened during it. The first of the six
    // opens then fails with -88777.
    nQHOST::testing::failNthSyncOpen(1, -88777);
    {
        nHOST::tModule module;
        // One lock failing to open does not refuse the load; the other five are opened as usual.
        ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
        EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), before + 5);
        EXPECT_TRUE(module.unload());
    }
    EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), before);
    EXPECT_EQ(countCalls(tSyncCall::kOpen, true), 1u);
    // Five successful closes and no failed one show that unloading did not even try to close the
    // lock that never opened.
    EXPECT_EQ(countCalls(tSyncCall::kClose, false), 5u);
    EXPECT_EQ(countCalls(tSyncCall::kClose, true), 0u);
}

}  // namespace
