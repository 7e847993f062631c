/*
 * Measures what a piece of work leaves behind and how it ends when single allocations fail. A
 * clean run gives the reference; sweepOne then calls runOnce with n = 1, 2 and so on, and compares
 * each outcome with that reference. In runOnce the failure is armed only around the work itself,
 * so that counting, observing and releasing cannot hit it. Most counters are shared by the whole
 * test program, so nothing else may create or free counted objects while a sweep runs.
 */
#include "support/allocationFailureSweep.h"

#include <gtest/gtest.h>

#include <exception>

#include "cfgdb/testing.h"
#include "qhost/testing.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/globalAllocationFailure.h"

namespace nQVELRU_TEST {
namespace {

// What a run may not leave behind, and what it holds until released.
struct tLeftovers {
    // The counts are signed because since subtracts them, and a run that frees more than it makes
    // gives a negative difference.
    int64_t brokered = 0;
    int64_t platform = 0;
    int64_t routes = 0;
    int64_t terminalOperations = 0;
    int64_t terminalUtilities = 0;
    int64_t topographies = 0;
    int64_t storeReferences = 0;
    int64_t reservedIDs = 0;
    // Compares all fields, so a new counter is compared without further work, but it has to be
    // added by hand to leftovers, since and describe.
    bool operator==(const tLeftovers&) const = default;
};

tLeftovers leftovers(const tSweepWork& work) {
    // The values are matched to the fields by position, and as all have the same type a swapped
    // pair would still compile. Without a runtime the last count is 0 on both sides of a
    // comparison and so has no effect.
    return {nQOBJ100::testing::liveInstances(),
            static_cast<int64_t>(nQHOST::testing::liveAllocations()),
            static_cast<int64_t>(nQRTX220::testing::liveRouteSpecifiers().size()),
            static_cast<int64_t>(nQRTX220::testing::liveTerminalOperationSpecifiers().size()),
            nQRTX220::testing::liveTerminalUtilities(),
            nQRTX220::testing::liveTopographyInformation(),
            nCFGDB::testing::heldReferences(),
            work.runtime != nullptr ? static_cast<int64_t>(work.runtime->reservedIDs().size()) : 0};
}

// What came to be between two counts.
tLeftovers since(const tLeftovers& start, const tLeftovers& now) {
    return {now.brokered - start.brokered,
            now.platform - start.platform,
            now.routes - start.routes,
            now.terminalOperations - start.terminalOperations,
            now.terminalUtilities - start.terminalUtilities,
            now.topographies - start.topographies,
            now.storeReferences - start.storeReferences,
            now.reservedIDs - start.reservedIDs};
}

std::string describe(const tLeftovers& l) {
    return "brokered " + std::to_string(l.brokered) + ", platform " + std::to_string(l.platform) +
           ", routes " + std::to_string(l.routes) + ", terminal operations " +
           std::to_string(l.terminalOperations) + ", terminal utilities " +
           std::to_string(l.terminalUtilities) + ", topographies " +
           std::to_string(l.topographies) + ", store references " +
           std::to_string(l.storeReferences) + ", reserved ids " + std::to_string(l.reservedIDs);
}

enum class tAllocator { kPlatform, kGlobal };

struct tRun {
    int32_t status = 0;
    std::string observed;
    tLeftovers held;       // what the run held before it was released, over what was there
    bool reached = false;  // the armed allocation was asked for
    bool threw = false;
};

// One run of the work, with the n-th allocation of the allocator failing (0: none).
tRun runOnce(const tSweepWork& work, tAllocator allocator, uint64_t n) {
    tRun result;
    const tLeftovers start = leftovers(work);
    // The platform count runs on from run to run, so only its growth is held against n. With 500
    // before the work and n = 3, a count of 503 or more afterwards means that the third allocation
    // was asked for.
    const uint64_t platformBefore = nQHOST::testing::allocationCount();
    if (n != 0) {
        if (allocator == tAllocator::kPlatform)
            nQHOST::testing::failNthAllocation(n);
        else
            failNthGlobalAllocation(n);
    }
    try {
        result.status = work.run();
    } catch (...) {
        // The status stays 0 here, which alone would look like success; sweepOne therefore looks
        // at threw as well.
        result.threw = true;
    }
    // A pending count of 0 means the armed failure was used up. It is taken before the disarming
    // below, so that it tells of the run itself.
    const bool globalReached = n != 0 && pendingGlobalAllocationFailure() == 0;
    // Both allocators are disarmed whichever was armed, so the code from here on may allocate
    // freely.
    failNthGlobalAllocation(0);
    nQHOST::testing::failNthAllocation(0);
    if (n != 0)
        result.reached = allocator == tAllocator::kPlatform
                             ? nQHOST::testing::allocationCount() - platformBefore >= n
                             : globalReached;
    // Counted before observe and release, since the first may create objects of its own and the
    // second gives up what the run held.
    result.held = since(start, leftovers(work));
    // Both callbacks are optional; calling an empty std::function would throw.
    if (work.observe) result.observed = work.observe();
    if (work.release) work.release();
    return result;
}

// Raises n until a run no longer gets as far as the n-th allocation. If the work makes 5
// allocations, runs 1 to 5 each lose one, and run 6 goes undisturbed and must match the clean run,
// which leaves failures at 5.
void sweepOne(const std::string& what, const tSweepWork& work, const tRun& clean,
              tAllocator allocator, uint64_t limit, uint64_t& failures) {
    const char* name = allocator == tAllocator::kPlatform ? "platform" : "global";
    for (uint64_t n = 1;; ++n) {
        // Ends the loop for work that asks for more allocations with each run and so would reach
        // every n.
        if (n > limit) {
            ADD_FAILURE() << what << ": the " << name << " sweep did not end within " << limit
                          << " allocations";
            return;
        }
        const tLeftovers before = leftovers(work);
        const tRun run = runOnce(work, allocator, n);
        const tLeftovers after = leftovers(work);
        const std::string where =
            what + ", " + name + " allocation " + std::to_string(n) + " failing";
        bool failed = false;
        // This check and the next also apply to the last run, in which nothing failed, so they
        // stand before the return for that case.
        if (run.threw) {
            ADD_FAILURE() << where << ": an exception left the work";
            failed = true;
        }
        if (!(after == before)) {
            ADD_FAILURE() << where << ": left behind (" << describe(after) << " after, "
                          << describe(before) << " before)";
            failed = true;
        }
        if (!run.reached) {
            // The work no longer reaches the n-th allocation: it ran as the clean run did.
            EXPECT_EQ(run.status, clean.status) << where << " (not reached)";
            EXPECT_EQ(run.observed, clean.observed) << where << " (not reached)";
            // Compared as text so that a mismatch prints the named counts.
            EXPECT_EQ(describe(run.held), describe(clean.held)) << where << " (not reached)";
            return;
        }
        ++failures;
        // Positive statuses count as success, just like 0.
        const bool succeeded = run.status >= 0 && !run.threw;
        if (succeeded && run.observed != clean.observed) {
            ADD_FAILURE() << where << ": success (" << run.status << ") with less than the clean "
                          << "run built:\n  got      " << run.observed << "\n  expected "
                          << clean.observed;
            failed = true;
        }
        if (succeeded && !(run.held == clean.held)) {
            ADD_FAILURE() << where << ": success (" << run.status << ") holding other than the "
                          << "clean run held:\n  got      " << describe(run.held) << "\n  expected "
                          << describe(clean.held);
            failed = true;
        }
        // With a failureCode of -50352 and a clean status of 0, a run may end in either, and -1
        // would be reported. A run that threw is left out, as it has no status of its own and is
        // already reported.
        if (work.failureCode != 0 && !run.threw && run.status != work.failureCode &&
            run.status != clean.status) {
            ADD_FAILURE() << where << ": ended in " << run.status << ", neither "
                          << work.failureCode << " nor the clean run's " << clean.status;
            failed = true;
        }
        if (failed) return;  // one report per allocator is enough
    }
}

}  // namespace

tSweepReport sweepAllocationFailures(const std::string& what, const tSweepWork& work,
                                     uint64_t limit) {
    tSweepReport report;
    const tLeftovers before = leftovers(work);
    // With n = 0 nothing is armed, so the allocator named here does not matter.
    const tRun clean = runOnce(work, tAllocator::kPlatform, 0);
    report.cleanStatus = clean.status;
    const tLeftovers after = leftovers(work);
    // Without a sound reference the sweeps would only repeat the same fault for each n. Counted
    // objects that the work creates on first use and keeps also end the sweep here.
    if (clean.threw || clean.status < 0 || !(after == before)) {
        ADD_FAILURE() << what << ": the clean run failed (status " << clean.status
                      << (clean.threw ? ", threw" : "") << "; " << describe(after) << " after, "
                      << describe(before) << " before)";
        return report;
    }
    // The sweeps are independent: a failure reported for the platform allocator does not keep the
    // global one from being tried.
    sweepOne(what, work, clean, tAllocator::kPlatform, limit, report.platformFailures);
    sweepOne(what, work, clean, tAllocator::kGlobal, limit, report.globalFailures);
    return report;
}

tSweepReport sweepAllocationFailures(const std::string& what, const std::function<int32_t()>& run,
                                     uint64_t limit) {
    // Without observe and failureCode, a failing run may end in any negative status, and a success
    // is compared only by what it held.
    return sweepAllocationFailures(what, tSweepWork{run, nullptr, nullptr}, limit);
}

}  // namespace nQVELRU_TEST
