/*
 * Drives the calibration runtime manager against a runtime that records its calls, and checks
 * those calls in order. Configuring a channel for the first time builds four linked parts, DAC,
 * writer, dispatcher and proxy, and brings the runtime up; configuring it again only updates the
 * DAC. Codes are then written to a stream named after the channel and the device, and closing
 * undoes the setup according to the state the runtime reports. Because the call log is shared and
 * keeps growing, tests clear it just before the step they look at.
 */
#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using tCall = R::tRuntimeCall;
using M = tAORefactorRuntimeManager;
using nQEXP200::testing::aoWrittenCodes;
using nQEXP200::testing::tWrittenCode;

// Reduces the log to the kinds of call in the order made, so that a whole sequence can be compared
// at once without the arguments.
std::vector<tCall> callKinds() {
    std::vector<tCall> kinds;
    for (const auto& record : R::runtimeCalls()) kinds.push_back(record.call);
    return kinds;
}

// An older board with analog outputs.
const nQVELRLP100::tDeviceModelRecord* olderAOBoard() {
    // Takes the first model in the table that has both flags and analog outputs. The null returned
    // when there is none is caught in SetUp.
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (model->flags != nullptr && model->analogOutput != nullptr) return model;
    return nullptr;
}

const nQOBJ100::tGUID& device() { return nQVELRU_TEST::eepromBoardGUID(); }

// Rebuilds the expected name from its parts: for channel 1 it is the manager's class name, then
// ::1::, then the GUID as text. The writer and the proxy must agree on it for codes to arrive.
std::string streamName(uint32_t channel) {
    std::string guid;
    device().toString(guid);
    return "nQVELR100::tAORefactorRuntimeManager::" + std::to_string(channel) + "::" + guid;
}

class AOCalibrationRuntime : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mModel = olderAOBoard();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // mModel without a check.
        ASSERT_NE(mModel, nullptr);
    }
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tStatus2 mStatus;
};

TEST_F(AOCalibrationRuntime, TheFirstConfigurationBuildsFourPartsAndALaterOneRestartsTheDAC) {
    M manager("", device(), mModel, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(manager.getState(), 1u);
    EXPECT_EQ(manager.getChannelCount(), mModel->analogOutput->calibrationChannelCount);
    // Drops the calls made by the constructor; the sequence below is that of configureChannel
    // alone.
    R::clearRuntimeCalls();
    // The arguments differ from each other, so a swapped pair would show in the record: 3 is the
    // update mode, 4 the reference kind, 5 the flag and 6 the reference code. The offset code
    // comes out as 7 although the last argument is 99.
    manager.configureChannel(1, 3, 4, 5, 6, 99, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(manager.getState(), 5u);
    // The parts are added in two pairs, each after its two IDs are allocated, and applied
    // together. Only then is the runtime reserved and committed, with its state asked before each
    // step, and the control call comes last.
    EXPECT_EQ(callKinds(),
              (std::vector<tCall>{
                  tCall::kCreateChangeList, tCall::kAllocatePrimitiveID,
                  tCall::kAllocatePrimitiveID, tCall::kAddPrimitive, tCall::kAddPrimitive,
                  tCall::kAllocatePrimitiveID, tCall::kAllocatePrimitiveID, tCall::kAddPrimitive,
                  tCall::kAddPrimitive, tCall::kApplyChanges, tCall::kClear, tCall::kGetState,
                  tCall::kReserve, tCall::kGetState, tCall::kCommit, tCall::kControl}));
    const auto adds = R::runtimeCalls(tCall::kAddPrimitive);
    const std::vector<std::string> supervisors = {
        mModel->analogOutput->classes->dacSupervisor,
        mModel->analogOutput->classes->immediateWriterSupervisor,
        nQBUFR100::tUserKernelProxyPrimitiveSettings::
            getOutputStreamDispatcherPrimitiveSupervisorClassName(),
        nQBUFR100::tUserKernelProxyPrimitiveSettings::
            getOutputStreamProxyPrimitiveSupervisorClassName()};
    // Goes with the supervisors above, entry by entry: the proxy, added last, is the only part in
    // environment kind 1.
    const std::vector<uint32_t> kinds = {2, 2, 2, 1};
    ASSERT_EQ(adds.size(), 4u);
    for (size_t i = 0; i < adds.size(); ++i) {
        EXPECT_EQ(adds[i].supervisor, supervisors[i]);
        EXPECT_EQ(adds[i].environmentKind, kinds[i]);
        EXPECT_EQ(adds[i].environmentNumber, 0u);
    }
    const M::tChannelParts* parts = manager.getChannelParts(1);
    ASSERT_NE(parts, nullptr);
    // IDs are handed out in the order of allocation, so 1 to 4 also tell the order in which the
    // parts were set up.
    EXPECT_EQ(parts->dacID, 1u);
    EXPECT_EQ(parts->writerID, 2u);
    EXPECT_EQ(parts->dispatcherID, 3u);
    EXPECT_EQ(parts->proxyID, 4u);
    EXPECT_EQ(adds[0].primitiveID, 1u);
    ASSERT_EQ(parts->dac->channels.size(), 1u);
    const auto& record = parts->dac->channels[0];
    EXPECT_EQ(record.dacIndex, 1u);
    EXPECT_EQ(record.updateMode, 3);
    EXPECT_EQ(record.referenceKind, 4);
    EXPECT_EQ(record.attribute307Flag, 5);
    EXPECT_EQ(record.referenceCode, 6);
    EXPECT_EQ(record.offsetCode, 7);
    EXPECT_EQ(parts->immediateWriter->writerFormat, 2u);
    // The parts form a chain by ID: the writer links to the DAC, which is 1, and further down the
    // dispatcher links to the writer, which is 2.
    EXPECT_EQ(parts->immediateWriter->writerBlock.linkedPrimitiveID, 1u);
    EXPECT_EQ(parts->immediateWriter->writerBlock.factoryClassName.get(),
              "nQVELR100::tAOImmedWriterFactory");
    EXPECT_EQ(parts->userKernelDispatcher.getLinkedPrimitiveID(), 2u);
    EXPECT_EQ(parts->userKernelProxy.getStreamName(), streamName(1));
    EXPECT_EQ(R::runtimeCalls(tCall::kControl).at(0).code, 1u);

    R::clearRuntimeCalls();
    manager.configureChannel(1, 8, 4, 5, 6, 0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // No ID is allocated, nothing is added, and there is no reserve or commit: the existing DAC
    // part is updated between two control calls.
    EXPECT_EQ(
        callKinds(),
        (std::vector<tCall>{tCall::kControl, tCall::kUpdatePrimitive, tCall::kApplyChanges,
                            tCall::kClear, tCall::kGetState, tCall::kGetState, tCall::kControl}));
    // Code 4 goes out before the update and code 1 after it. The first configuration sent only the
    // 1, and closing sends only the 4.
    EXPECT_EQ(R::primitiveControlCodes(), (std::vector<uint32_t>{4, 1}));
    EXPECT_EQ(R::runtimeCalls(tCall::kUpdatePrimitive).at(0).linksModified, 0u);
    // The new mode is found in record 0, so the old record was replaced rather than followed by a
    // second one.
    EXPECT_EQ(manager.getChannelParts(1)->dac->channels.at(0).updateMode, 8);
    // A channel that exists on the board but was not configured has no parts, so callers must
    // check for null.
    EXPECT_EQ(manager.getChannelParts(0), nullptr);
}

TEST_F(AOCalibrationRuntime, CodesGoToTheChannelsStream) {
    M manager("", device(), mModel, mStatus);
    manager.configureChannel(0, 0, 1, 0, 0, 0, mStatus);
    manager.configureChannel(1, 0, 1, 0, 0, 0, mStatus);
    // The channels take turns, so a code sent to the stream used last, and not to its own
    // channel's, would be noticed.
    manager.writeCode(1, 0x1234, mStatus);
    manager.writeCode(0, 7, mStatus);
    manager.writeCode(1, 0xFFFF, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(aoWrittenCodes(),
              (std::vector<tWrittenCode>{
                  {streamName(1), 0x1234}, {streamName(0), 7}, {streamName(1), 0xFFFF}}));
    // The writer is asked for once per channel.
    EXPECT_EQ(R::runtimeCalls(tCall::kGetPrimitiveSupervisor).size(), 2u);
    // A channel never configured, and one beyond the board's, are ignored.
    M other("", device(), mModel, mStatus);
    R::clearRuntimeCalls();
    other.writeCode(0, 1, mStatus);
    other.writeCode(7, 1, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(R::runtimeCalls().empty());
    // Still the three codes of the first manager: the list is shared between managers, and the
    // ignored writes added nothing.
    EXPECT_EQ(aoWrittenCodes().size(), 3u);
}

TEST_F(AOCalibrationRuntime, TheHostChoosesTheProxies) {
    using N = nQMRT100::tNetworkProxyPrimitiveSettings;
    using U = nQBUFR100::tUserKernelProxyPrimitiveSettings;
    // Only the last host counts as remote. An empty name, localhost and the loopback address all
    // lead to the user-kernel proxies.
    const struct {
        std::string host;
        bool remote;
    } cases[] = {{"", false}, {"localhost", false}, {"127.0.0.1", false}, {"calhost", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        tStatus2 status;
        M manager(c.host, device(), mModel, status);
        // Leaves only this round's calls in the log, so that exactly four added parts can be
        // expected and picked by index.
        R::clearRuntimeCalls();
        manager.configureChannel(0, 0, 1, 0, 0, 0, status);
        manager.writeCode(0, 42, status);
        ASSERT_EQ(status.code, 0);
        const auto adds = R::runtimeCalls(tCall::kAddPrimitive);
        ASSERT_EQ(adds.size(), 4u);
        EXPECT_EQ(adds[2].supervisor,
                  c.remote ? N::getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName()
                           : U::getOutputStreamDispatcherPrimitiveSupervisorClassName());
        EXPECT_EQ(adds[3].supervisor,
                  c.remote ? N::getOutputStreamNetworkProxyPrimitiveSupervisorClassName()
                           : U::getOutputStreamProxyPrimitiveSupervisorClassName());
        EXPECT_EQ(adds[2].environmentKind, 2u);
        EXPECT_EQ(adds[3].environmentKind, 1u);
        // The environment kinds are the same for local and remote; it is the proxy's environment
        // number that changes, from 0 to 10.
        EXPECT_EQ(adds[3].environmentNumber, c.remote ? 10u : 0u);
        const auto* parts = manager.getChannelParts(0);
        if (c.remote) {
            EXPECT_EQ(parts->networkProxy.getHostName(), c.host);
            EXPECT_EQ(parts->networkProxy.getSetting2(), 2u);
            EXPECT_EQ(parts->networkDispatcher.getLinkedPrimitiveID(), parts->writerID);
            EXPECT_EQ(parts->networkDispatcher.getStreamName(), streamName(0));
        }
        // Whichever proxies are used, the code must arrive under the same stream name.
        EXPECT_EQ(aoWrittenCodes().back(), (tWrittenCode{streamName(0), 42}));
        manager.close(status);
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(AOCalibrationRuntime, ClosingStopsTheChannelsAndTearsDownByState) {
    // The expected teardown depends on the reported state. After a normal start it is uncommit,
    // then unreserve; with an unknown state uncommit is left out but unreserve still happens;
    // without configuration neither is called. The four releases match the four parts of the one
    // channel, and destroying the runtime comes last.
    const struct {
        const char* name;
        bool configure;
        uint32_t scriptedState;  // 0: none
        std::vector<tCall> calls;
    } cases[] = {
        {"started",
         true,
         0,
         {tCall::kControl, tCall::kGetState, tCall::kUncommit, tCall::kUnreserve,
          tCall::kReleasePrimitiveID, tCall::kReleasePrimitiveID, tCall::kReleasePrimitiveID,
          tCall::kReleasePrimitiveID, tCall::kDestroyRuntime}},
        {"state unknown",
         true,
         0xFFFFFFFF,
         {tCall::kControl, tCall::kGetState, tCall::kUnreserve, tCall::kReleasePrimitiveID,
          tCall::kReleasePrimitiveID, tCall::kReleasePrimitiveID, tCall::kReleasePrimitiveID,
          tCall::kDestroyRuntime}},
        {"never configured", false, 0, {tCall::kGetState, tCall::kDestroyRuntime}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tStatus2 status;
        M manager("", device(), mModel, status);
        if (c.configure) manager.configureChannel(0, 0, 1, 0, 0, 0, status);
        ASSERT_EQ(status.code, 0);
        // Set after configuring, so that the scripted state affects the teardown and not the way
        // up.
        if (c.scriptedState != 0) R::setRuntimeStates(c.scriptedState);
        R::clearRuntimeCalls();
        manager.close(status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(callKinds(), c.calls);
        if (c.configure) {
            EXPECT_EQ(R::primitiveControlCodes(), (std::vector<uint32_t>{4}));
        }
        // The manager reports state 0 and no runtime is left alive, whichever way the teardown
        // went.
        EXPECT_EQ(manager.getState(), 0u);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(AOCalibrationRuntime, WithoutARuntimeEveryOperationIsRefused) {
    M manager("", device(), mModel, mStatus);
    manager.configureChannel(0, 0, 1, 0, 0, 0, mStatus);
    manager.close(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_FALSE(manager.holdsRuntime());
    // Closing is among them, so a second close is an error and not a quiet success.
    const std::function<void(tStatus2&)> operations[] = {
        [&](tStatus2& s) { manager.close(s); },
        [&](tStatus2& s) { manager.configureChannel(0, 0, 1, 0, 0, 0, s); },
        [&](tStatus2& s) { manager.writeCode(0, 1, s); },
    };
    for (const auto& operation : operations) {
        // Each operation gets a clean status; an error left by the one before would hide whether
        // this one refuses by itself.
        tStatus2 status;
        operation(status);
        EXPECT_EQ(status.code, -50150);
        EXPECT_EQ(status.getLine(), M::kNoRuntimeLine);
    }
}

TEST_F(AOCalibrationRuntime, AChannelBeyondThePartsIsRefused) {
    M manager("", device(), mModel, mStatus);
    R::clearRuntimeCalls();
    // Channels count from 0, so the count itself is the first index out of range. Here that is an
    // error, raised before any runtime call, whereas writeCode ignores such a channel.
    manager.configureChannel(mModel->analogOutput->calibrationChannelCount, 0, 1, 0, 0, 0, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_EQ(mStatus.getLine(), M::kNoChannelLine);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(AOCalibrationRuntime, ARefusedCommitIsReportedAsTheDeviceInUse) {
    M manager("", device(), mModel, mStatus);
    // Makes the first commit fail with -88708, the one code that is turned into -200324 here; the
    // -88709 further down reaches the caller as it is.
    R::failRuntimeCall(tCall::kCommit, 1, -88708);
    manager.configureChannel(0, 0, 1, 0, 0, 0, mStatus);
    EXPECT_EQ(mStatus.code, -200324);
    EXPECT_STREQ(mStatus.getSourceFile(), M::kSourceFile);
    EXPECT_EQ(mStatus.getLine(), M::kCommitRefusedLine);
    // The parts exist even though the commit was refused, and their state shows how far the
    // channel got.
    EXPECT_EQ(manager.getChannelParts(0)->state, 3u);
    // Another refusal passes through.
    tStatus2 other;
    M second("", device(), mModel, other);
    R::failRuntimeCall(tCall::kCommit, 1, -88709);
    second.configureChannel(0, 0, 1, 0, 0, 0, other);
    EXPECT_EQ(other.code, -88709);
}

TEST_F(AOCalibrationRuntime, HoldsUpUnderAllocationFailure) {
    nQVELRU_TEST::sweepAllocationFailures("tAORefactorRuntimeManager", [&] {
        tStatus2 status;
        // The manager lives inside the sweep's function, so each run starts anew and also goes
        // through the destructor. The status is carried from call to call, so the returned code
        // tells whether any step failed.
        M manager("", device(), mModel, status);
        manager.configureChannel(1, 0, 1, 0, 0, 0, status);
        manager.writeCode(1, 5, status);
        manager.close(status);
        return status.code;
    });
    // After all the runs, those that broke off included, no runtime and no change list may be left
    // over.
    EXPECT_EQ(R::liveRuntimes(), 0);
    EXPECT_EQ(R::liveChangeLists(), 0);
}

}  // namespace
}  // namespace nQVELR100
