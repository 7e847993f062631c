/*
 * Drives the tracker through its states, which run from 0 to 70 in steps of ten, by feeding it
 * control codes together with a status. Moves up require a status without an error, while the stop
 * and teardown moves go ahead with one. Flags saying which codes are handled decide how far a stop
 * falls back. Each table row starts from a fresh tracker, is driven up to its state, gets its
 * flags and then receives the code under test.
 */
#include "qmior/tSupStateTracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace {

using nQRTBASE100::tSupStateTracker;

class tSupStateTrackerTest : public nQVELRU_TEST::tStandInFixture {};

// One bit for each code, so that a row can combine them with |. The number in the name is the code
// and not the bit: h2 is 4 and h4 is 32.
enum : uint32_t { h1 = 1, h4100 = 2, h2 = 4, h3 = 8, h4101 = 16, h4 = 32 };

// Sets all six flags, so a bit missing from the argument clears its flag. It uses a clean status
// of its own because the setters do nothing when the status holds an error.
void setHandled(tSupStateTracker& tracker, uint32_t bits) {
    nQSTAT100::tStatus2 status;
    tracker.setHandles1(bits & h1, status);
    tracker.setHandles4100(bits & h4100, status);
    tracker.setHandles2(bits & h2, status);
    tracker.setHandles3(bits & h3, status);
    tracker.setHandles4101(bits & h4101, status);
    tracker.setHandles4(bits & h4, status);
}

// Reaches a state through the setup and start codes with a clean status.
void driveTo(tSupStateTracker& tracker, int32_t state) {
    nQSTAT100::tStatus2 clean;
    // Each code lifts the state by ten, so 40 is reached after 4096 to 4099. The walk only goes
    // up, and a state it never meets leaves the tracker at 70, which is why callers check the
    // state afterwards.
    for (uint32_t code : {4096u, 4097u, 4098u, 4099u, 1u, 4100u, 2u}) {
        if (tracker.getState() == state) return;
        tracker.transition(code, clean);
    }
}

TEST_F(tSupStateTrackerTest, transitionTable) {
    struct tCase {
        int32_t from;
        uint32_t code;
        uint32_t handled;
        int32_t statusCode;
        int32_t to;
    };
    // For a stop by 3 from 70, a handled 4100 or 4101 leads to 60 and wins over a handled 1, which
    // leads to 50. A handled 4 alone also gives 50, while 2 and 3 do not count and the state drops
    // to 40. A stop by 4101 differs: a handled 1 gives 50, but a handled 4100 gives 40.
    const tCase cases[] = {
        // Setup, commit and start: only after a clean (or warned) control.
        {0, 4096, 0, 0, 10},
        {0, 4096, 0, -1, 0},
        {10, 4097, 0, 0, 20},
        {20, 4098, 0, 0, 30},
        {30, 4099, 0, 0, 40},
        {40, 1, 0, 0, 50},
        {50, 4100, 0, 0, 60},
        {60, 2, 0, 0, 70},
        {60, 2, 0, 50202, 70},
        {60, 2, 0, -1, 60},
        {40, 1, 0, -1, 40},
        // Stop by 3: back to the running state when a start code is handled.
        {70, 3, h4100, 0, 60},
        {70, 3, h4101, -1, 60},
        {70, 3, h1, 0, 50},
        {70, 3, h4, 0, 50},
        {70, 3, h1 | h4100, 0, 60},
        {70, 3, 0, 0, 40},
        {70, 3, h2 | h3, -1, 40},
        // Stop by 4101, uncommit and teardown: whatever the status holds.
        {70, 4101, h1, -1, 50},
        {70, 4101, h4100, 0, 40},
        {50, 4, 0, -1, 40},
        {40, 4102, 0, -1, 30},
        {30, 4103, 0, 0, 20},
        {20, 4104, 0, -1, 10},
        // 4105 falls back to 40 from above it only.
        {30, 4105, 0, 0, 30},
        {40, 4105, 0, 0, 40},
        {60, 4105, 0, -1, 40},
        // Other codes change nothing.
        {50, 5, 0, 0, 50},
        {50, 4106, 0, 0, 50},
        {50, 0, 0, 0, 50},
    };
    for (const tCase& c : cases) {
        tSupStateTracker tracker;
        driveTo(tracker, c.from);
        ASSERT_EQ(tracker.getState(), c.from);
        // Set after the drive, so the flags can affect only the code under test.
        setHandled(tracker, c.handled);
        nQSTAT100::tStatus2 status;
        nQVELR100::setCode(status, c.statusCode);
        tracker.beginTransition(c.code, status);
        tracker.transition(c.code, status);
        EXPECT_EQ(tracker.getState(), c.to)
            << "from " << c.from << " code " << c.code << " handled " << c.handled << " status "
            << c.statusCode;
        // The tracker reads the status but leaves it unchanged, errors and warnings included.
        EXPECT_EQ(status.code, c.statusCode);
    }
}

TEST_F(tSupStateTrackerTest, fullSequenceNeedsACleanStatus) {
    tSupStateTracker clean;
    driveTo(clean, 70);
    EXPECT_EQ(clean.getState(), 70);

    tSupStateTracker failed;
    nQSTAT100::tStatus2 error;
    nQVELR100::setCode(error, -50150);
    // The error blocks the first step, so the tracker is still at 0 for each later code, and none
    // of those leads out of 0.
    for (uint32_t code : {4096u, 4097u, 4098u, 4099u, 1u, 4100u, 2u})
        failed.transition(code, error);
    EXPECT_EQ(failed.getState(), 0);
}

TEST_F(tSupStateTrackerTest, handledCodesAreKeptPerCode) {
    tSupStateTracker tracker;
    nQSTAT100::tStatus2 status;
    // A new tracker handles no code until a setter says so.
    for (uint32_t code : {1u, 4100u, 2u, 3u, 4101u, 4u, 5u})
        EXPECT_FALSE(tracker.handlesControl(code, status)) << code;

    setHandled(tracker, h4100 | h4);
    const std::vector<std::pair<uint32_t, bool>> expected = {{1, false}, {4100, true},  {2, false},
                                                             {3, false}, {4101, false}, {4, true},
                                                             {5, false}, {4096, false}};
    // Codes 5 and 4096 have no setter here and answer false, whatever the other flags are.
    for (const auto& [code, handled] : expected)
        EXPECT_EQ(tracker.handlesControl(code, status), handled) << code;
    EXPECT_TRUE(tracker.handles4100(status));
    EXPECT_TRUE(tracker.handles4(status));
    EXPECT_FALSE(tracker.handles2(status));

    // A setter does nothing with an error in the status; a warning does not stop it.
    nQSTAT100::tStatus2 error;
    nQVELR100::setCode(error, -1);
    // Tried in both directions: with the error neither the clearing of a set flag nor the setting
    // of a clear one takes effect.
    tracker.setHandles4100(false, error);
    tracker.setHandles2(true, error);
    EXPECT_TRUE(tracker.handles4100(status));
    EXPECT_FALSE(tracker.handles2(status));
    nQSTAT100::tStatus2 warned;
    nQVELR100::setCode(warned, 50202);
    tracker.setHandles4100(false, warned);
    EXPECT_FALSE(tracker.handles4100(status));
    // Clearing one flag leaves the others alone.
    EXPECT_TRUE(tracker.handles4(status));
}

}  // namespace
