/*
 * Checks how the children of a parent device are disabled and enabled through driver clients made
 * for each child. The fixture sets up a parent board with three children, and each test builds the
 * disabler on a handle to that board, runs an operation and compares what was recorded: child
 * events in order, driver control codes, broker calls and the status. Control 35 asks for the
 * number of children and 36 for their GUIDs. After each test, no child client may be left and only
 * the fixture's own handle may be open.
 */
#include "qmior/tChildDeviceDisabler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tChildDriverClients.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using namespace nQVELRU_TEST;
using nQOBJ100::tGUID;
using nQSTAT100::tStatus2;
using D = tChildDeviceDisabler;

// The first field of each GUID repeats one byte, so a single byte of it tells the children apart;
// the allocation sweep below relies on this for its short event text.
const tGUID kParent(0x11111111, 1, 1, {1, 0, 0, 0, 0, 0, 0, 1});
const tGUID kA(0xAAAAAAAA, 2, 2, {2, 0, 0, 0, 0, 0, 0, 1});
const tGUID kB(0xBBBBBBBB, 3, 3, {3, 0, 0, 0, 0, 0, 0, 1});
const tGUID kC(0xCCCCCCCC, 4, 4, {4, 0, 0, 0, 0, 0, 0, 1});

// The code the disabler reports when a child has no usable client. kRefused is a scripted failure
// that differs from the -70002 also used here, so a test can tell which of two errors survived.
constexpr int32_t kNoChildClient = -50002;
constexpr int32_t kRefused = -70001;

// Shorthand for the expected entries. A refused action is recorded too, so it belongs in the
// expected list.
tChildEvent disabled(const tGUID& device) { return {device, tChildAction::kDisable}; }
tChildEvent enabled(const tGUID& device) { return {device, tChildAction::kEnable}; }

// The children stand in the list as A, B, C. A and C use the older kind of client and B the newer,
// so one pass over the list goes through both ways of getting an adapter.
class ChildDeviceDisablerTest : public tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        K::tBoard parent;
        parent.productID = 0x7448;
        parent.children = {kA, kB, kC};
        K::addBoard(kParent, parent);
        tChildDriverClients::addChild(kA, kOlderChildClient);
        tChildDriverClients::addChild(kB, kNewerChildClient);
        tChildDriverClients::addChild(kC, kOlderChildClient);
    }
    // Runs before the fixture's members are destroyed, so mHandle is still open and counts as the
    // one expected handle. A clone that a disabler failed to close would make it two.
    void TearDown() override {
        EXPECT_EQ(Q::liveDriverClients(), 0) << "child clients left";
        EXPECT_EQ(Q::liveDriverHandles(), 1) << "handles left besides the test's own";
        tStandInFixture::TearDown();
    }
    // Compares the source line as well as the code, because two different failures share -50002
    // and only the line tells them apart.
    static void expectStatus(const tStatus2& status, int32_t code, uint32_t line) {
        EXPECT_EQ(status.code, code);
        EXPECT_STREQ(status.getSourceFile(), D::kSourceFile);
        EXPECT_EQ(status.getLine(), line);
    }

    tChildDriverClients mClients;
    nQRTL120::tDriverProxy mHandle{kParent};
};

// Disabling walks the list backwards and stops at the first failure. The children disabled before
// it are then enabled in list order, without the failing one: if A fails after C and B, the tail
// is B, C. If C fails, nothing has been disabled yet and nothing is enabled.
TEST_F(ChildDeviceDisablerTest, DisablesFromTheLastChildAndReenablesTheLaterOnesAfterAFailure) {
    const struct {
        const char* name;
        const tGUID* failing;
        std::vector<tChildEvent> events;
    } cases[] = {
        {"none fails", nullptr, {disabled(kC), disabled(kB), disabled(kA)}},
        {"C fails", &kC, {disabled(kC)}},
        {"B fails", &kB, {disabled(kC), disabled(kB), enabled(kC)}},
        {"A fails", &kA, {disabled(kC), disabled(kB), disabled(kA), enabled(kB), enabled(kC)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted refusals must not outlive their case: one left on C would end the case where B
        // fails at its first child.
        tChildDriverClients::clear();
        if (c.failing != nullptr)
            tChildDriverClients::failAction(*c.failing, tChildAction::kDisable, kRefused);
        // The children enabled again may fail too: their outcome is not looked at.
        tChildDriverClients::failAction(kC, tChildAction::kEnable, -70002);
        K::clearControls();
        tStatus2 status;
        D disabler(mHandle, status);
        disabler.disableChildren(status);
        // When B or A fails, enabling C again fails as well with -70002, yet the caller still gets
        // the -70001 that stopped the disabling.
        EXPECT_EQ(status.code, c.failing != nullptr ? kRefused : 0);
        EXPECT_EQ(tChildDriverClients::events(), c.events);
        // One count and one list per call: enabling again after a failure uses the list already
        // read instead of asking the driver a second time.
        EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{35, 36}));
        EXPECT_EQ(disabler.children(), (std::vector<tGUID>{kA, kB, kC}));
        EXPECT_EQ(Q::liveDriverClients(), 0);
    }
}

// Unlike disabling, enabling goes on past a failure, so that one bad child does not leave the
// later ones disabled. A fails with -70001 and C with -70002; the status keeps -70001.
TEST_F(ChildDeviceDisablerTest, EnablesEveryChildInOrderAndKeepsTheFirstError) {
    tChildDriverClients::failAction(kA, tChildAction::kEnable, kRefused);
    tChildDriverClients::failAction(kC, tChildAction::kEnable, -70002);
    tStatus2 status;
    D disabler(mHandle, status);
    disabler.enableChildren(status);
    EXPECT_EQ(status.code, kRefused);
    EXPECT_EQ(tChildDriverClients::events(),
              (std::vector<tChildEvent>{enabled(kA), enabled(kB), enabled(kC)}));
    EXPECT_EQ(tChildDriverClients::adapterQueries(), 1u) << "B's adapter through queryInterface";
}

// A count of zero ends each operation before control 36 and before the broker is asked for a
// client. The two 35s come from the two calls, so the count is read anew each time.
TEST_F(ChildDeviceDisablerTest, ADeviceWithoutChildrenAsksOnlyForTheCount) {
    K::board(kParent).children.clear();
    tStatus2 status;
    D disabler(mHandle, status);
    disabler.disableChildren(status);
    disabler.enableChildren(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{35, 35}));
    EXPECT_TRUE(Q::brokerCalls().empty());
    EXPECT_TRUE(tChildDriverClients::events().empty());
}

// The whole list must be read and accepted before the first client is made, so a bad answer leaves
// every child untouched. In the last case the count is 3, which takes 48 bytes of GUIDs, but only
// 20 arrive.
TEST_F(ChildDeviceDisablerTest, AFailedChildListStopsBeforeAnyChild) {
    const struct {
        const char* name;
        uint32_t code;
        std::vector<uint8_t> answer;
        int32_t expected;
    } cases[] = {
        {"count refused", 35, {}, kRefused},
        {"count above the bound", 35, {0, 0, 1, 0}, kErrNotSupported},
        {"GUIDs short of the count", 36, std::vector<uint8_t>(20, 7), kErrNotSupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new board: the last one depends on 35 giving the true count of 3,
        // which the case before it replaced with a scripted answer.
        K::addBoard(kParent, [] {
            K::tBoard parent;
            parent.children = {kA, kB, kC};
            return parent;
        }());
        // An empty answer marks the case in which the control itself fails, and the driver's code
        // is then expected unchanged.
        if (c.answer.empty())
            K::failControl(kParent, c.code, 1, kRefused);
        else
            K::scriptAnswer(kParent, c.code, c.answer);
        tStatus2 status;
        D disabler(mHandle, status);
        disabler.disableChildren(status);
        EXPECT_EQ(status.code, c.expected);
        EXPECT_TRUE(tChildDriverClients::events().empty());
        EXPECT_TRUE(Q::brokerCalls().empty());
    }
}

TEST_F(ChildDeviceDisablerTest, AChildWithoutAUsableClientIsMinus50002AndItsClientGoesBack) {
    const struct {
        const char* name;
        const char* className;
        uint32_t line;
        bool made;
    } cases[] = {
        {"class not registered", "nQVELRU_TEST::tNoSuchClient", D::kNoClientLine, false},
        {"older client without adapter", kOlderClientWithoutAdapter, D::kNoAdapterLine, true},
        {"newer client without adapter", kNewerClientWithoutAdapter, D::kNoAdapterLine, true},
        {"neither interface", kNotADriverClient, D::kNoAdapterLine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives B another client class for this case, in place of the one from SetUp.
        tChildDriverClients::addChild(kB, c.className);
        Q::resetDriverAccess();
        tStatus2 status;
        D disabler(mHandle, status);
        disabler.applyToChild(D::kDisable, kB, status);
        expectStatus(status, kNoChildClient, c.line);
        const auto& calls = Q::brokerCalls();
        // A class that cannot be made leaves only the attempt to create it. A client that was made
        // but has no adapter must also be destroyed, and it has to be the same client. The
        // assertion guards the indexing below.
        ASSERT_EQ(calls.size(), c.made ? 2u : 1u);
        if (c.made) {
            EXPECT_EQ(calls[1].call, Q::tBrokerCall::kDestroy);
            EXPECT_EQ(calls[1].client, calls[0].client);
        }
        EXPECT_EQ(Q::liveDriverClients(), 0);
    }
    // A client the broker cannot make.
    tChildDriverClients::addChild(kB, kOlderChildClient);
    // Here the class is a good one and the creation itself fails. The broker's -70003 is not
    // passed on; the caller sees -50002, as for an unregistered class.
    Q::failNthDriverClientCreation(1, -70003);
    tStatus2 status;
    D disabler(mHandle, status);
    disabler.applyToChild(D::kEnable, kB, status);
    expectStatus(status, kNoChildClient, D::kNoClientLine);
    EXPECT_TRUE(tChildDriverClients::events().empty());
}

TEST_F(ChildDeviceDisablerTest, AdaptersOfBothKindsAndTheirRefusals) {
    tStatus2 status;
    D disabler(mHandle, status);
    disabler.applyToChild(D::kEnable, kA, status);
    disabler.applyToChild(D::kDisable, kB, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(tChildDriverClients::events(), (std::vector<tChildEvent>{enabled(kA), disabled(kB)}));

    // 2 is neither kEnable nor kDisable. It is turned down only after the client has been made, so
    // the client still has to go back, which the last broker call shows.
    disabler.applyToChild(2, kA, status);
    expectStatus(status, kErrNotSupported, D::kUnknownOperationLine);
    EXPECT_EQ(Q::brokerCalls().back().call, Q::tBrokerCall::kDestroy);

    // No client at all: -50004 gives way to -50002.
    tStatus2 none;
    EXPECT_EQ(disabler.findCompatibilityAdapter(nullptr, none), nullptr);
    expectStatus(none, kNoChildClient, D::kNoAdapterLine);
}

// The constructor clones the handle only if the status it gets holds no error. Without the clone,
// both operations report a null pointer and send no control at all.
TEST_F(ChildDeviceDisablerTest, WithoutItsOwnHandleEveryOperationIsMinus50004) {
    tStatus2 earlier;
    earlier.code = -1;
    D disabler(mHandle, earlier);
    EXPECT_EQ(Q::liveDriverHandles(), 1) << "no clone with an error in the status";
    for (auto operation : {&D::disableChildren, &D::enableChildren}) {
        tStatus2 status;
        (disabler.*operation)(status);
        expectStatus(status, kErrNullPointer, D::kNoHandleLine);
    }
    EXPECT_TRUE(K::controls().empty());
}

TEST_F(ChildDeviceDisablerTest, HoldsUpUnderAllocationFailure) {
    // B's refusal takes the sweep through the longest path: C disabled, B refused, C enabled
    // again.
    tChildDriverClients::failAction(kB, tChildAction::kDisable, kRefused);
    std::string events;
    sweepAllocationFailures("tChildDeviceDisabler",
                            tSweepWork{[&] {
                                           tChildDriverClients::clearEvents();
                                           tStatus2 status;
                                           std::unique_ptr<D> disabler;
                                           // The disabler object is itself an allocation that may
                                           // fail, and the exception is turned into a status code
                                           // like the other failures.
                                           try {
                                               disabler = std::make_unique<D>(mHandle, status);
                                           } catch (const std::bad_alloc&) {
                                               return kErrAllocationFailed;
                                           }
                                           // A copy carries an error of the constructor into the
                                           // disabling, while the refusal that is expected from it
                                           // stays out of status, which enableChildren needs
                                           // without an error.
                                           tStatus2 disabling(status);
                                           disabler->disableChildren(disabling);
                                           // Only B's refusal counts as the expected result.
                                           // Another error is returned as it is, and a code of 0
                                           // or above becomes -1, so that a disabling that wrongly
                                           // succeeded is not taken for success.
                                           if (disabling.code != kRefused)
                                               return disabling.code < 0 ? disabling.code : -1;
                                           // Enabling C again after B's failure is best effort: not
                                           // observed.
                                           tChildDriverClients::clearEvents();
                                           disabler->enableChildren(status);
                                           return status.code;
                                       },
                                       [&] {
                                           std::string seen;
                                           // Each event becomes a letter and a number, so order,
                                           // action and child can be compared as one string.
                                           for (const auto& e : tChildDriverClients::events()) {
                                               // Appended piece by piece: GCC 12 at -O3 misreads
                                               // literal + temporary as overlapping.
                                               seen +=
                                                   e.action == tChildAction::kDisable ? "d" : "e";
                                               seen += std::to_string(e.device.bytes()[3]);
                                               seen += " ";
                                           }
                                           return seen;
                                       },
                                       [] {}});
    EXPECT_EQ(Q::liveDriverHandles(), 1);
}

}  // namespace
}  // namespace nQVELR100
