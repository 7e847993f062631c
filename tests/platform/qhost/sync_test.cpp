/*
 * Takes sync objects through opening, locking, unlocking and closing, and checks what each call
 * leaves in the status it is handed. Calls expected to fail get a variable of their own, so the
 * main status stays clean. An object can be closed only when each lock has been matched by an
 * unlock.
 */
#include "qhost/sync.h"

#include <gtest/gtest.h>

#include "qhost/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

class SyncStandIn : public tStandInFixture {};

TEST_F(SyncStandIn, TheOwnerMayLockAgainAndMisuseIsReported) {
    int32_t status = 0;
    tSyncParameters parameters;
    parameters.kind = kSyncKindLock;
    iSync* sync = syncOpen(parameters, status);
    ASSERT_NE(sync, nullptr);
    sync->lock(kSyncWaitForever, status);
    // A zero timeout still succeeds, because the caller already owns the lock. Two unlocks are now
    // due.
    sync->lock(0, status);
    EXPECT_EQ(status, 0);

    int32_t closing = 0;
    // The refused close leaves the object open: the same pointer is unlocked twice and then
    // closed.
    syncClose(sync, closing);
    EXPECT_EQ(closing, nQHOST::testing::kSyncMisused);  // still held
    sync->unlock(status);
    sync->unlock(status);
    EXPECT_EQ(status, 0);
    int32_t extra = 0;
    sync->unlock(extra);
    EXPECT_EQ(extra, nQHOST::testing::kSyncMisused);

    syncClose(sync, status);
    EXPECT_EQ(status, 0);
    int32_t again = 0;
    syncClose(sync, again);  // closed already: found by address, never read
    EXPECT_EQ(again, nQHOST::testing::kSyncMisused);
}

TEST_F(SyncStandIn, InjectedFailuresOpenAndLockNothing) {
    const std::size_t before = nQHOST::testing::openSyncObjects().size();
    nQHOST::testing::failNthSyncOpen(1, -4);
    int32_t status = 0;
    EXPECT_EQ(syncOpen(tSyncParameters{}, status), nullptr);
    EXPECT_EQ(status, -4);
    EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), before);

    status = 0;
    iSync* sync = syncOpen(tSyncParameters{}, status);
    nQHOST::testing::failSyncLocks(-5);
    sync->lock(kSyncWaitForever, status);
    EXPECT_EQ(status, -5);
    // Lock failures last until zero is set. The close then succeeds, so the failed lock left no
    // hold.
    nQHOST::testing::failSyncLocks(0);
    int32_t closing = 0;
    syncClose(sync, closing);
    EXPECT_EQ(closing, 0);
}

}  // namespace
}  // namespace nQVELRU_TEST
