#include "qmior/tRemotingCalibrationManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qmior/tRemotingCalibrationManagerSupervisor.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/settingsStreams.h"
#include "support/tScriptedCalibrationManager.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using namespace nQVELRU_TEST;
using nQSTAT100::tStatus2;
using C = Q::tRuntimeCall;
using M = tScriptedCalibrationManager;
using P = tRemotingCalibrationManager;
using tString = nQCAL100::iCalibrationManager::tString;

// Must be non-empty for the proxy to deploy: a board registered without a machine counts as local
// and is refused.
constexpr const char* kMachine = "lab7";
// Differs from -200157 and -200545, the two codes in the self-calibration test, so it is expected
// to reach the caller unchanged.
constexpr int32_t kRemoteError = -201234;

// Lays out 32-bit words lowest byte first, as the control blocks carry them: le({2}) gives 02 00
// 00 00. An empty list gives an empty block.
std::vector<uint8_t> le(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// Owns what a proxy needs to work and checks on the way out that the runtime objects it used are
// gone.
class RemotingCalibrationManagerTest : public tStandInFixture {
  protected:
    // The order follows the dependencies: the model supplies the product ID for the board, the
    // board must be registered before a handle is opened on its GUID, and the proxy initializes
    // from that handle.
    void SetUp() override {
        tStandInFixture::SetUp();
        mRegistration.emplace();
        mModel.emplace(modelNamed("PCI-Z880"), M::kClassName);
        K::tBoard board;
        board.productID = mModel->record().productId;
        board.machine = kMachine;
        K::addBoard(kDevice, board);
        mHandle = std::make_unique<nQRTL120::tDriverProxy>(kDevice);
        mProxy = std::make_unique<P>();
        tStatus2 status;
        mProxy->initialize(*mHandle, status);
        ASSERT_EQ(status.code, 0);
        mProxy->setCalibrationManagerClassName(M::kClassName);
        // Initialization makes runtime calls of its own; dropping them lets tests compare whole
        // call lists and rely on indexes such as controls[0].
        Q::clearRuntimeCalls();
    }
    // Proxy and handle are released first, because the live counts can reach zero only once both
    // have let go of their runtime objects. A test may already have reset the proxy; resetting an
    // empty pointer does nothing.
    void TearDown() override {
        mProxy.reset();
        mHandle.reset();
        EXPECT_EQ(Q::liveRuntimes(), 0);
        EXPECT_EQ(Q::liveChangeLists(), 0);
        EXPECT_EQ(Q::liveDriverHandles(), 0);
        mModel.reset();
        mRegistration.reset();
        tStandInFixture::TearDown();
    }
    // Nothing of the supervisor or its manager is left on the other machine.
    static void expectNothingDeployed() {
        // Compares totals instead of expecting fixed numbers, so the check holds after one
        // deployment or after many in the same test.
        EXPECT_EQ(nQOBJ100::testing::createdCount(P::kSupervisorClassName),
                  nQOBJ100::testing::deletedCount(P::kSupervisorClassName));
        EXPECT_EQ(M::journal().live, 0);
        // Keeps the checks above from passing merely because the proxy never reached the runtime.
        EXPECT_FALSE(Q::runtimeCalls().empty());
    }
    // Reduces the record to the kind of each call, in order, for tests that care about the
    // sequence and not the arguments.
    static std::vector<C> kinds() {
        std::vector<C> all;
        for (const auto& call : Q::runtimeCalls()) all.push_back(call.call);
        return all;
    }

    // Optionals and pointers delay construction until the base fixture is set up, and let TearDown
    // destroy the members in a chosen order before the base is torn down.
    std::optional<tScriptedManagerRegistration> mRegistration;
    std::optional<tModelNamingManager> mModel;
    std::unique_ptr<nQRTL120::tDriverProxy> mHandle;
    std::unique_ptr<P> mProxy;
};

// Uses a second proxy on the fixture's handle, since the fixture's own is already initialized and
// its calls have been cleared.
TEST_F(RemotingCalibrationManagerTest, InitializeReadsTheProductAndOpensTheHostsRuntime) {
    P fresh;
    EXPECT_EQ(fresh.getProductID(), P::kNoProductID);
    tStatus2 status;
    fresh.initialize(*mHandle, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(fresh.getProductID(), mModel->record().productId);
    EXPECT_EQ(fresh.getPrimitive().getHostName(), kMachine);
    EXPECT_EQ(fresh.getPrimitive().getDeviceGUID(), kDevice);
    EXPECT_EQ(kinds(),
              (std::vector<C>{C::kCreateChangeList, C::kCreateRuntime, C::kAllocatePrimitiveID}));
    // Index 1 is the runtime's creation in the sequence just checked, so this shows that the
    // runtime was opened for the device's host.
    EXPECT_EQ(Q::runtimeCalls()[1].host, kMachine);
    fresh.initialize(*mHandle, status);
    EXPECT_EQ(status.code, kErrNotSupported) << "once only";
    EXPECT_EQ(fresh.queryInterface(M::getInterfaceClass(), status), nullptr);
}

// Runs nine operations through one proxy and then checks them from three sides: what the manager
// was asked, what the controls carried and how the supervisor was deployed.
TEST_F(RemotingCalibrationManagerTest, EachOperationTravelsAsOneControlAndLeavesNothingBehind) {
    M::script() = M::everyAnswer();

    tStatus2 status;
    const auto date = mProxy->getCalibrationDate(1, status);
    EXPECT_EQ(date.fraction, M::script().date.fraction);
    EXPECT_EQ(date.secondsSince1904, M::script().date.secondsSince1904);
    EXPECT_EQ(mProxy->getCalibrationTemperature(0, status), 23.25);
    EXPECT_EQ(mProxy->getInfoString(status).str(), u"Lab 4");
    EXPECT_EQ(mProxy->getInfoStringMaxLength(status), 5u);
    EXPECT_TRUE(mProxy->isSelfCalibrationSupported(status));
    mProxy->selfCalibrate(status);
    EXPECT_EQ(mProxy->getCalibrationRecordValue(status), 12u);
    mProxy->setInfoString(tString(u"ab"), status);
    mProxy->setInfoString(tString(), status);
    ASSERT_EQ(status.code, 0);
    // Each operation starts with a new "initialize", because the manager lives only as long as one
    // deployment. getInfoString asks for the maximum length and then the text within a single
    // deployment, so it shows two entries after its "initialize".
    EXPECT_EQ(M::journal().calls,
              (std::vector<std::string>{
                  "initialize", "getCalibrationDate 1", "initialize", "getCalibrationTemperature 0",
                  "initialize", "getInfoStringMaxLength", "getInfoString", "initialize",
                  "getInfoStringMaxLength", "initialize", "isSelfCalibrationSupported",
                  "initialize", "selfCalibrate", "initialize", "getCalibrationRecordValue",
                  "initialize", "setInfoString ab", "initialize", "setInfoString"}));
    EXPECT_EQ(M::journal().device, kDevice);
    EXPECT_EQ(M::journal().host, "") << "the manager runs on the device's machine";

    // The text "ab" as a block: the count 2 in four bytes, then two UTF-16 units, low byte first,
    // giving 02 00 00 00 61 00 62 00. The count is in characters, not bytes, and no terminator
    // follows.
    std::vector<uint8_t> ab = le({2});
    for (uint8_t b : {uint8_t{'a'}, uint8_t{0}, uint8_t{'b'}, uint8_t{0}}) ab.push_back(b);
    // Ten controls for nine operations, since getInfoString sends 506 and then 505. The capacity
    // of 18 for 505 follows from the announced maximum of 5 characters: 2 * 5 + 8. The empty text
    // still sends its zero count, so its input is four bytes and not an empty block.
    const struct {
        uint32_t code;
        std::vector<uint8_t> input;
        uint32_t outputCapacity;
    } expected[] = {
        {502, le({1}), 16}, {503, le({0}), 8}, {506, {}, 4}, {505, {}, 18}, {506, {}, 4},
        {507, {}, 4},       {508, {}, 0},      {509, {}, 4}, {513, ab, 0},  {513, le({0}), 0},
    };
    const auto controls = Q::runtimeCalls(C::kControl);
    ASSERT_EQ(controls.size(), std::size(expected));
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(controls[i].code, expected[i].code);
        EXPECT_EQ(controls[i].primitiveID, 1u);
        EXPECT_EQ(controls[i].input, expected[i].input);
        EXPECT_EQ(controls[i].outputCapacity, expected[i].outputCapacity);
    }
    // The date's words travelled last to first.
    EXPECT_EQ(controls[0].answer, le({0x00000003, 0x33333333, 0x11111111, 0x22222222}));

    // Nine deployments: added and removed each time, on the device's machine.
    const auto added = Q::runtimeCalls(C::kAddPrimitive);
    EXPECT_EQ(added.size(), 9u);
    EXPECT_EQ(Q::runtimeCalls(C::kRemovePrimitive).size(), 9u);
    // A later operation adds the primitive afresh and does not update an earlier deployment.
    EXPECT_TRUE(Q::runtimeCalls(C::kUpdatePrimitive).empty());
    EXPECT_EQ(added[0].supervisor, P::kSupervisorClassName);
    EXPECT_EQ(added[0].environmentHost, kMachine);
    EXPECT_EQ(added[0].environmentKind, 1u);
    EXPECT_EQ(added[0].settings.className, tRemotingCalibrationManagerSettings::kClassName);
    // The tape is compared as a sequence, so the order in which the settings are written is part
    // of the check: product ID, four words, manager class name, one last word.
    EXPECT_EQ(added[0].settings.tape,
              concat({u32s({mModel->record().productId}),
                      u32s({0xA1B2C3D4, 0x03040102, 0x06070809, 0x02030405}),
                      {nQOBJ100::tStreamValue::string(M::kClassName)},
                      u32s({1})}));
    expectNothingDeployed();
}

// Code -200157 from the remote side is replaced by -200545, while -200545 itself and unrelated
// errors pass through unchanged.
TEST_F(RemotingCalibrationManagerTest, SelfCalibrationThatMissedItsTargetIsReportedAsFailed) {
    const struct {
        int32_t remote;
        int32_t reported;
    } cases[] = {{-200157, -200545}, {-200545, -200545}, {kRemoteError, kRemoteError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        M::script().failures["selfCalibrate"] = c.remote;
        tStatus2 status;
        mProxy->selfCalibrate(status);
        EXPECT_EQ(status.code, c.reported);
        // Only the replaced code is checked for its origin: it names the proxy's own source file
        // and carries no description.
        if (c.remote == -200157) {
            EXPECT_STREQ(status.getSourceFile(), P::kSourceFile);
            EXPECT_EQ(status.getDescription(), nullptr);
        }
        expectNothingDeployed();
    }
}

TEST_F(RemotingCalibrationManagerTest, RemoteErrorsGiveTheFailureAnswers) {
    // These answers all differ from the failure answers, for example 20.0 against -1.0, so the
    // second pass below can tell a remote value from a failure.
    M::script().date = {5, 6};
    M::script().temperature = 20.0;
    M::script().infoMaxLength = 5;
    M::script().info = u"x";
    M::script().selfCalibrationSupported = true;
    M::script().recordValue = 12;
    // Each call with the remote operation that fails it; true when it gave the failure answer.
    const struct {
        // The failing operation need not be the one called: getInfoString also fails through
        // getInfoStringMaxLength, which it asks first, and a failing "initialize" stops the
        // operation before it runs.
        const char* failing;
        std::function<bool(P&, tStatus2&)> call;
    } cases[] = {
        {"getCalibrationDate",
         [](P& p, tStatus2& s) {
             const auto date = p.getCalibrationDate(0, s);
             return date.fraction == 0 && date.secondsSince1904 == 0;
         }},
        {"getCalibrationTemperature",
         [](P& p, tStatus2& s) { return p.getCalibrationTemperature(0, s) == -1.0; }},
        {"getInfoStringMaxLength",
         [](P& p, tStatus2& s) { return p.getInfoStringMaxLength(s) == 0xFFFFFFFFu; }},
        {"getInfoStringMaxLength", [](P& p, tStatus2& s) { return p.getInfoString(s).empty(); }},
        {"getInfoString", [](P& p, tStatus2& s) { return p.getInfoString(s).empty(); }},
        {"isSelfCalibrationSupported",
         [](P& p, tStatus2& s) { return !p.isSelfCalibrationSupported(s); }},
        {"getCalibrationRecordValue",
         [](P& p, tStatus2& s) { return p.getCalibrationRecordValue(s) == 0xFFFFFFFFu; }},
        {"initialize",
         [](P& p, tStatus2& s) { return p.getCalibrationRecordValue(s) == 0xFFFFFFFFu; }},
        {"setInfoString",
         [](P& p, tStatus2& s) {
             // There is no return value to judge, so this always reports true and the status code
             // alone shows the failure.
             p.setInfoString(tString(u"y"), s);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // Assigning the whole map leaves exactly one operation failing in each round.
        M::script().failures = {{c.failing, kRemoteError}};
        tStatus2 status;
        EXPECT_TRUE(c.call(*mProxy, status));
        EXPECT_EQ(status.code, kRemoteError);
        expectNothingDeployed();
        M::script().failures.clear();
        tStatus2 clean;
        // With the failure cleared the same lambda must turn false, since the scripted value now
        // comes back. setInfoString is exempt because its lambda cannot return false.
        EXPECT_FALSE(c.call(*mProxy, clean) && std::string(c.failing) != "setInfoString")
            << "answers the remote value once it succeeds";
        EXPECT_EQ(clean.code, 0);
    }
}

// Fails each step of a deployment in turn. Whichever step breaks, the caller gets the failure
// answer with the runtime's error code, and the primitive is no longer added.
TEST_F(RemotingCalibrationManagerTest, AFailedDeploymentAnswersFailureAndIsWithdrawn) {
    const C steps[] = {C::kAddPrimitive, C::kApplyChanges, C::kReserve, C::kCommit};
    M::script().temperature = 30.0;
    for (C step : steps) {
        SCOPED_TRACE(Q::runtimeCallName(step));
        Q::failRuntimeCall(step, 1, kRemoteError);
        tStatus2 status;
        EXPECT_EQ(mProxy->getCalibrationTemperature(0, status), -1.0);
        EXPECT_EQ(status.code, kRemoteError);
        EXPECT_FALSE(mProxy->getPrimitive().isAdded());
        expectNothingDeployed();
        // The next call finds the runtime as it was.
        tStatus2 next;
        // The same proxy is used again without being initialized anew, which shows that the
        // withdrawal left it ready for another deployment.
        EXPECT_EQ(mProxy->getCalibrationTemperature(0, next), 30.0);
        EXPECT_EQ(next.code, 0);
    }
}

// Covers three kinds of refusal: operations the proxy does not offer, a device on this machine,
// and a proxy that has no working handle.
TEST_F(RemotingCalibrationManagerTest, RefusedLocalAndUninitializedCallsSendNothing) {
    auto expectRefused = [](const tStatus2& status) {
        EXPECT_EQ(status.code, kErrNotSupportedByProxy);
        EXPECT_STREQ(status.getSourceFile(), P::kSourceFile);
    };
    uint32_t token = 7;
    // One status per call, so that an error left by one refusal cannot stand in for the next.
    tStatus2 s1, s2, s3, s4;
    mProxy->openSession(tString(u"pw"), token, s1);
    mProxy->closeSession(0, token, s2);
    mProxy->changePassword(tString(u"a"), tString(u"b"), s3);
    mProxy->restoreCalibration(s4);
    for (const tStatus2* s : {&s1, &s2, &s3, &s4}) expectRefused(*s);
    // A refused openSession leaves the caller's token as it was.
    EXPECT_EQ(token, 7u);
    EXPECT_TRUE(Q::runtimeCalls().empty());

    // A device on this machine.
    const nQOBJ100::tGUID local(0x1234, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    // No machine is set on this board, which is what makes its device local.
    K::tBoard board;
    board.productID = mModel->record().productId;
    K::addBoard(local, board);
    nQRTL120::tDriverProxy localHandle(local);
    P here;
    tStatus2 status;
    here.initialize(localHandle, status);
    ASSERT_EQ(status.code, 0);
    // Initializing succeeds even for a local device and makes calls of its own; the refusal comes
    // only with the first operation.
    Q::clearRuntimeCalls();
    EXPECT_EQ(here.getCalibrationTemperature(0, status), -1.0);
    EXPECT_EQ(status.code, kErrNotSupported);
    // The line tells this refusal apart from others that use the same code.
    EXPECT_EQ(status.getLine(), P::kLocalHostLine);
    EXPECT_TRUE(Q::runtimeCalls(C::kAddPrimitive).empty());

    // Before initialize, and after a failed one.
    P fresh;
    tStatus2 before;
    EXPECT_EQ(fresh.getInfoStringMaxLength(before), 0xFFFFFFFFu);
    EXPECT_EQ(before.code, kErrNullPointer);
    // No board is registered under this GUID, so initialize fails and the proxy must then answer
    // like one that was never initialized.
    nQRTL120::tDriverProxy nowhere(nQOBJ100::tGUID(9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}));
    P failed;
    tStatus2 init;
    failed.initialize(nowhere, init);
    EXPECT_LT(init.code, 0);
    tStatus2 after;
    failed.selfCalibrate(after);
    EXPECT_EQ(after.code, kErrNullPointer);
    EXPECT_TRUE(Q::runtimeCalls(C::kControl).empty());
}

// Checks the size calculations at their limits, then the same limit through a real call.
TEST_F(RemotingCalibrationManagerTest, InfoStringBlocksAreSizedWithoutTrustingTheOtherSide) {
    tStatus2 status;
    // An answer block takes 2 * n + 8 bytes: 18 for 5 characters and 131078 for 65535, the longest
    // accepted.
    EXPECT_EQ(infoStringAnswerSize(5, status), 18u);
    EXPECT_EQ(infoStringAnswerSize(65535, status), 131078u);
    // An input block takes 2 * n + 4 bytes. For 0x7FFFFFFD that is 0xFFFFFFFE, which still fits 32
    // bits.
    EXPECT_EQ(infoStringInputSize(0, status), 4u);
    EXPECT_EQ(infoStringInputSize(0x7FFFFFFD, status), 0xFFFFFFFEu);
    ASSERT_EQ(status.code, 0);
    tStatus2 tooLong;
    EXPECT_EQ(infoStringAnswerSize(65536, tooLong), 0u);
    EXPECT_EQ(tooLong.code, kErrNotSupported);
    // One character more gives 0x100000000, which no longer fits 32 bits. The argument is 64 bits
    // wide, so a count above 32 bits is refused and not cut short.
    for (uint64_t n : {uint64_t{0x7FFFFFFE}, uint64_t{0xFFFFFFFF}, uint64_t{0x100000000}}) {
        tStatus2 wide;
        EXPECT_EQ(infoStringInputSize(n, wide), 0u);
        EXPECT_EQ(wide.code, -50175) << n;
    }

    // A remote side that announces more than a block may hold: nothing more is asked.
    M::script().infoMaxLength = 70000;
    // The text itself is short, so the refusal can only come from the announced maximum of 70000.
    M::script().info = u"abc";
    tStatus2 remote;
    EXPECT_TRUE(mProxy->getInfoString(remote).empty());
    EXPECT_EQ(remote.code, kErrNotSupported);
    // Only the length was requested; 505, which would fetch the text, was never sent.
    EXPECT_EQ(Q::primitiveControlCodes(), std::vector<uint32_t>{506});
    expectNothingDeployed();
}

// The proxy has done one deployment before it is destroyed. The ID goes back while the runtime
// still exists, and the change list is destroyed last.
TEST_F(RemotingCalibrationManagerTest, DestructionGivesTheIdBackAndEndsTheRuntime) {
    tStatus2 status;
    mProxy->getCalibrationRecordValue(status);
    Q::clearRuntimeCalls();
    mProxy.reset();
    EXPECT_EQ(kinds(), (std::vector<C>{C::kGetState, C::kReleasePrimitiveID, C::kDestroyRuntime,
                                       C::kDestroyChangeList}));
}

}  // namespace
}  // namespace nQVELR100
