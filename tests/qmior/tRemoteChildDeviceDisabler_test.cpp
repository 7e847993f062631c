#include "qmior/tRemoteChildDeviceDisabler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qmior/tRemoteChildDeviceDisablerSupervisor.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/settingsStreams.h"
#include "support/tChildDriverClients.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using namespace nQVELRU_TEST;
using nQOBJ100::tGUID;
using nQSTAT100::tStatus2;
using C = Q::tRuntimeCall;
using R = tRemoteChildDeviceDisabler;

const tGUID kParent(0x11111111, 1, 1, {1, 0, 0, 0, 0, 0, 0, 2});
const tGUID kA(0xAAAAAAAA, 2, 2, {2, 0, 0, 0, 0, 0, 0, 2});
const tGUID kB(0xBBBBBBBB, 3, 3, {3, 0, 0, 0, 0, 0, 0, 2});
constexpr const char* kMachine = "lab7";
// An arbitrary error code; the tests inject it and expect to get it back unchanged.
constexpr int32_t kRefused = -70011;

tChildEvent disabled(const tGUID& device) { return {device, tChildAction::kDisable}; }
tChildEvent enabled(const tGUID& device) { return {device, tChildAction::kEnable}; }

// The runtime calls from the n-th on, by kind.
std::vector<C> callsFrom(size_t first) {
    // A test notes the journal's size before an action and passes it here, which leaves out the
    // calls of construction and of earlier rounds.
    std::vector<C> kinds;
    const auto& calls = Q::runtimeCalls();
    for (size_t i = first; i < calls.size(); ++i) kinds.push_back(calls[i].call);
    return kinds;
}

// The calls that bring the supervisor into the runtime, up to the point where it can be
// controlled.
const std::vector<C> kDeploy = {C::kClear, C::kAddPrimitive, C::kApplyChanges, C::kReserve,
                                C::kCommit};
// The calls that take it out again. The removal is a change like the deployment and has no effect
// until it is applied.
const std::vector<C> kRemoval = {C::kClear, C::kRemovePrimitive, C::kApplyChanges};

std::vector<C> join(std::initializer_list<std::vector<C>> parts) {
    std::vector<C> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class RemoteChildDeviceDisablerTest : public tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        K::tBoard parent;
        parent.productID = 0x7448;
        parent.machine = kMachine;
        parent.children = {kA, kB};
        K::addBoard(kParent, parent);
        // The two children have clients of different generations, so each run covers both ways of
        // reaching a child driver.
        tChildDriverClients::addChild(kA, kOlderChildClient, kMachine);
        tChildDriverClients::addChild(kB, kNewerChildClient, kMachine);
    }
    // Runs while mHandle is still alive, because members are destroyed after TearDown. One handle
    // is therefore the expected rest, not zero.
    void TearDown() override {
        EXPECT_EQ(Q::liveDriverClients(), 0) << "child clients left";
        EXPECT_EQ(Q::liveDriverHandles(), 1) << "handles left besides the test's own";
        tStandInFixture::TearDown();
    }
    // Nothing of the supervisor is left in the runtime.
    static void expectNothingDeployed() {
        const char* supervisor = R::kSupervisorClassName;
        // Equal counts show that every supervisor made so far was deleted, however many rounds
        // have run.
        EXPECT_EQ(nQOBJ100::testing::createdCount(supervisor),
                  nQOBJ100::testing::deletedCount(supervisor));
        EXPECT_EQ(Q::liveDriverHandles(), 1);
    }

    tChildDriverClients mClients;
    nQRTL120::tDriverProxy mHandle{kParent};
};

TEST_F(RemoteChildDeviceDisablerTest, EachCallDeploysControlsAndWithdrawsTheSupervisor) {
    tStatus2 status;
    auto disabler = std::make_unique<R>(mHandle, status);
    ASSERT_EQ(status.code, 0);
    // Construction deploys nothing; it only prepares what each later call uses.
    EXPECT_EQ(callsFrom(0),
              (std::vector<C>{C::kCreateChangeList, C::kCreateRuntime, C::kAllocatePrimitiveID}));
    EXPECT_EQ(Q::runtimeCalls()[1].host, kMachine);
    EXPECT_EQ(disabler->getPrimitiveID(), 1u);

    for (uint32_t code : {R::kDisableControl, R::kEnableControl}) {
        SCOPED_TRACE(code);
        tChildDriverClients::clearEvents();
        // Taken after the events are cleared and before the call, so that both journals describe
        // this round alone.
        const size_t first = Q::runtimeCalls().size();
        if (code == R::kDisableControl)
            disabler->disableChildren(status);
        else
            disabler->enableChildren(status);
        EXPECT_EQ(status.code, 0);
        // Deploy, control, ask for the state, step back from it, remove. Nothing of the supervisor
        // stays between two calls.
        EXPECT_EQ(
            callsFrom(first),
            join({kDeploy, {C::kControl, C::kGetState, C::kUncommit, C::kUnreserve}, kRemoval}));
        const auto added = Q::runtimeCalls(C::kAddPrimitive).back();
        EXPECT_EQ(added.supervisor, R::kSupervisorClassName);
        EXPECT_EQ(added.environmentKind, 1u);
        EXPECT_EQ(added.environmentNumber, 0u);
        EXPECT_EQ(added.environmentHost, kMachine);
        EXPECT_EQ(added.settings.className, "nQVELR100::tRemoteChildDeviceDisablerSettings");
        // The settings travel as the parent's GUID in four words followed by the primitive ID 1.
        // The GUID's last byte, 2, is the top byte of 0x02000000.
        EXPECT_EQ(added.settings.tape,
                  concat({u32s({0x11111111, 0x00010001, 0x00000001, 0x02000000}), u32s({1})}));
        const auto control = Q::runtimeCalls(C::kControl).back();
        EXPECT_EQ(control.primitiveID, 1u);
        EXPECT_EQ(control.code, code);
        EXPECT_TRUE(control.input.empty());
        EXPECT_EQ(control.outputCapacity, 0u);
        EXPECT_EQ(Q::runtimeCalls(C::kRemovePrimitive).back().primitiveID, 1u);
        EXPECT_EQ(Q::runtimeCalls(C::kRemovePrimitive).back().environmentHost, kMachine);
        // The supervisor ran the local disabler on the device's own machine.
        EXPECT_EQ(tChildDriverClients::events(),
                  code == R::kDisableControl
                      ? (std::vector<tChildEvent>{disabled(kB), disabled(kA)})
                      : (std::vector<tChildEvent>{enabled(kA), enabled(kB)}));
        EXPECT_FALSE(disabler->isDeployed());
        expectNothingDeployed();
    }

    const size_t first = Q::runtimeCalls().size();
    disabler.reset();
    // Destruction asks for the state first, then gives back in reverse what construction took:
    // primitive ID, runtime, change list.
    EXPECT_EQ(callsFrom(first), (std::vector<C>{C::kGetState, C::kReleasePrimitiveID,
                                                C::kDestroyRuntime, C::kDestroyChangeList}));
    EXPECT_EQ(Q::runtimeCalls(C::kReleasePrimitiveID).back().primitiveID, 1u);
    EXPECT_EQ(Q::liveRuntimes(), 0);
    EXPECT_EQ(Q::liveChangeLists(), 0);
}

TEST_F(RemoteChildDeviceDisablerTest, AFailedControlStillWithdrawsTheSupervisor) {
    const struct {
        const char* name;
        bool inTheRuntime;  // else a child refuses
    } cases[] = {{"the runtime refuses", true}, {"a child refuses", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tChildDriverClients::clear();
        // In the first case the control fails before the supervisor sees it, so no child is
        // touched. In the second it arrives and fails at kA, after kB has already been disabled.
        if (c.inTheRuntime)
            Q::failPrimitiveControl(R::kDisableControl, 1, kRefused);
        else
            tChildDriverClients::failAction(kA, tChildAction::kDisable, kRefused);
        tStatus2 status;
        R disabler(mHandle, status);
        const size_t first = Q::runtimeCalls().size();
        disabler.disableChildren(status);
        EXPECT_EQ(status.code, kRefused);
        // The same calls as after a successful control: the error does not shorten the way back,
        // and the status still carries it at the end.
        EXPECT_EQ(
            callsFrom(first),
            join({kDeploy, {C::kControl, C::kGetState, C::kUncommit, C::kUnreserve}, kRemoval}));
        EXPECT_EQ(Q::runtimeCalls(C::kControl).back().statusOnExit, kRefused);
        // The refused attempt on kA is recorded too. The enable of kB that follows undoes the one
        // disable that had succeeded.
        EXPECT_EQ(tChildDriverClients::events(),
                  c.inTheRuntime
                      ? std::vector<tChildEvent>{}
                      : (std::vector<tChildEvent>{disabled(kB), disabled(kA), enabled(kB)}));
        EXPECT_FALSE(disabler.isDeployed());
        expectNothingDeployed();
    }
}

TEST_F(RemoteChildDeviceDisablerTest, TheRuntimesStateAfterTheControlDecidesTheWayBack) {
    const struct {
        uint32_t state;
        std::vector<C> back;
    } cases[] = {
        {1, {}},
        {2, {C::kUnreserve}},
        {3, {C::kUncommit, C::kUnreserve}},
        {4, {C::kUncommit, C::kUnreserve}},
        {0xFFFFFFFF, {C::kUnreserve}},
        {7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The state the runtime is in once the children have been handled.
        tChildDriverClients::onAction([state = c.state] { Q::setRuntimeStates(state); });
        tStatus2 status;
        R disabler(mHandle, status);
        const size_t first = Q::runtimeCalls().size();
        disabler.enableChildren(status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(callsFrom(first), join({kDeploy, {C::kControl, C::kGetState}, c.back, kRemoval}));
        expectNothingDeployed();
    }
}

TEST_F(RemoteChildDeviceDisablerTest, WithoutARuntimeNothingIsDeployed) {
    Q::failRuntimeCall(C::kCreateRuntime, 1, kRefused);
    tStatus2 status;
    {
        R disabler(mHandle, status);
        EXPECT_EQ(status.code, kRefused);
        EXPECT_EQ(disabler.getPrimitiveID(), R::kNoPrimitiveID);
        // A clean status shows that the object itself notices the missing runtime; the
        // constructor's error is not needed to stop the call.
        tStatus2 fresh;
        disabler.disableChildren(fresh);
        EXPECT_EQ(fresh.code, kErrNullPointer);
        EXPECT_STREQ(fresh.getSourceFile(), R::kSourceFile);
        EXPECT_EQ(fresh.getLine(), R::kNoRuntimeLine);
        // The change list was made before the runtime failed, so it stays until the destructor.
        EXPECT_EQ(Q::liveChangeLists(), 1);
    }
    // The destructor gives back only what was made: with no runtime there is no state to ask for,
    // no primitive ID to release and no runtime to destroy.
    EXPECT_EQ(callsFrom(0),
              (std::vector<C>{C::kCreateChangeList, C::kCreateRuntime, C::kDestroyChangeList}));
}

TEST_F(RemoteChildDeviceDisablerTest, AFailedRemovalIsTriedAgainAndUpdatesInBetween) {
    tStatus2 status;
    R disabler(mHandle, status);
    // Only the first removal fails, so the one at the end of the second call can succeed.
    Q::failRuntimeCall(C::kRemovePrimitive, 1, kRefused);
    disabler.disableChildren(status);
    EXPECT_EQ(status.code, kRefused);
    EXPECT_TRUE(disabler.isDeployed()) << "still a part of the runtime";
    tStatus2 again;
    const size_t first = Q::runtimeCalls().size();
    disabler.enableChildren(again);
    EXPECT_EQ(again.code, 0);
    // The primitive is still in the runtime, so this call updates it where it would otherwise add
    // it. The rest is the usual order, and the removal is tried again at the end.
    EXPECT_EQ(callsFrom(first),
              (std::vector<C>{C::kClear, C::kUpdatePrimitive, C::kApplyChanges, C::kReserve,
                              C::kCommit, C::kControl, C::kGetState, C::kUncommit, C::kUnreserve,
                              C::kClear, C::kRemovePrimitive, C::kApplyChanges}));
    EXPECT_EQ(Q::runtimeCalls(C::kUpdatePrimitive).back().linksModified, 1u);
    EXPECT_FALSE(disabler.isDeployed());
    expectNothingDeployed();
}

// Whatever a run leaves in the runtime, the broker or the driver stays counted and fails the
// fixture's teardown.
TEST_F(RemoteChildDeviceDisablerTest, HoldsUpUnderAllocationFailure) {
    const tSweepReport report = sweepAllocationFailures("tRemoteChildDeviceDisabler", [&] {
        tStatus2 status;
        // An allocation can fail in two ways here: as a status code or as a thrown bad_alloc. Both
        // are turned into a code for the sweep. The disabler lives inside the try block, so it is
        // destroyed before either return.
        try {
            auto disabler = std::make_unique<R>(mHandle, status);
            disabler->disableChildren(status);
            disabler->enableChildren(status);
        } catch (const std::bad_alloc&) {
            return kErrAllocationFailed;
        }
        return status.code;
    });
    // Both kinds of allocation must have failed at least once; otherwise the sweep would have
    // shown nothing about that kind.
    EXPECT_GT(report.platformFailures, 0u);
    EXPECT_GT(report.globalFailures, 0u);
}

}  // namespace
}  // namespace nQVELR100
