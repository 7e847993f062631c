// The allocation-failure sweep: runs one piece of work again and again, with the n-th
// allocation failing (n = 1, 2, ... until the work no longer reaches it), once through the
// platform allocator's failure injection and once through the global allocation functions.
// Every failing run must end in an error status (or in the very result of the clean run: a
// journal that loses an entry may still succeed), let no exception out and leave nothing
// behind: no brokered instance, platform allocation, route or terminal-operation specifier,
// terminal utilities, acquired topography, referenced store object or (with a runtime given)
// reserved primitive id; leaks of the global heap are the leak checker's. A run that succeeds
// under a failure must also hold, before it is released, just what the clean run held.
//
// How to use it, for a new class or expert:
//
//   * The one-call form: the run builds, uses and destroys everything it makes and answers
//     the status its last call left; the sweep checks the code and that nothing is left.
//
//       TEST_F(MyExpertTest, HoldsUpUnderAllocationFailure) {
//           nQVELRU_TEST::sweepAllocationFailures("tMyExpert", [&] {
//               nQSTAT100::tStatus2 status;
//               tMyExpert expert;
//               expert.initialize(..., status);
//               return status.code;
//           });
//       }
//
//   * With an observation: `observe` runs after each run with nothing armed and describes what
//     the run built (a tape, a compiled route...). A run that succeeds under a failure must be
//     described exactly as the clean run is: success with less is a failure of the sweep.
//     Build the object in `run`, keep it in the caller's state, describe it in `observe` and
//     release it in `release` (both unarmed).
//
//   * The task runtime the work reserves primitive ids of goes in `runtime`; `failureCode`
//     narrows the error a failing run may end in to that one code (-50352, say). The expert
//     table sets both for every entry.
//
//   * Experts on every board: add one entry to the expert table of
//     tests/qmiox/expertAllocationSweep_test.cpp (name, the boards it applies to, how it is
//     built and initialized); the table runs as one CTest case per board.
//
// Work must be run on the calling thread (the global failure is per thread) and must not use
// test assertions while armed (they allocate).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace nQRTX220::testing {
class tRecordingSettingsManager;
}

namespace nQVELRU_TEST {

struct tSweepWork {
    // Armed: builds and uses; answers the status code the work ended with.
    std::function<int32_t()> run;
    // Unarmed, after every run: what was built ("" when nothing is to compare).
    std::function<std::string()> observe;
    // Unarmed, after observe: releases what run kept for observe.
    std::function<void()> release;
    // The runtime whose reserved primitive ids a run may not leave behind, if any.
    const nQRTX220::testing::tRecordingSettingsManager* runtime = nullptr;
    // When not 0: the one error a failing run may end in (else it ends as the clean run did).
    int32_t failureCode = 0;
};

struct tSweepReport {
    uint64_t platformFailures = 0;  // runs in which a platform allocation failed
    uint64_t globalFailures = 0;    // runs in which a global allocation failed
    int32_t cleanStatus = 0;        // what the clean run answered
};

// The clean run must succeed; every failure found is reported as a test failure naming
// `what`, the allocator and n. Stops an allocator's sweep after `limit` runs.
tSweepReport sweepAllocationFailures(const std::string& what, const tSweepWork& work,
                                     uint64_t limit = 20000);

// The one-call form.
tSweepReport sweepAllocationFailures(const std::string& what, const std::function<int32_t()>& run,
                                     uint64_t limit = 20000);

}  // namespace nQVELRU_TEST
