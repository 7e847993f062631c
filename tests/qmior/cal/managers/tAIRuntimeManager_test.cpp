/*
 * Follows an analog input runtime from opening to closing against a simulated driver that journals
 * its calls, controls and reads. The constructor builds and commits a chain of primitives,
 * setDataWidth and readSample or readSamples configure it, and acquire starts the parts, reads and
 * stops them again. convertSamples does the same and averages the samples per channel, and close
 * takes the runtime down according to its state. The data width has to be set before the
 * configuration, because the sample buffer is sized there. Tests usually clear the journal just
 * before the step they examine, and inject failures or scripted reads to see what is undone and
 * reported.
 */
#include "qmior/cal/managers/tAIRuntimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qmior/status.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
namespace X = nQEXP200::testing;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using tCall = R::tRuntimeCall;
using M = tAIRuntimeManager;

// The two ranges differ only in their lower limit, which decides whether samples are averaged as
// signed or unsigned values.
const tScaledRange kBipolar = {{-10, 0, 1}, {10, 0, 1}};
const tScaledRange kUnipolar = {{0, 0, 1}, {10, 0, 1}};

const nQOBJ100::tGUID& device() { return nQVELRU_TEST::eepromBoardGUID(); }

// A board model as the table has it, or the same board without DMA for analog input (no model
// in the table lacks it).
struct tBoardModel {
    // The members are copied in the order they are declared, each from the one before, so that
    // order matters. For a board without DMA the copied records are then linked to each other,
    // leaving the shared model table untouched. Such an object must not be copied or moved, as the
    // links would still point into the source.
    explicit tBoardModel(const char* name, bool interrupts = false)
        : record(nQVELRU_TEST::modelNamed(name)),
          ai(*record.analogInput),
          options(*ai.options) {
        if (!interrupts) return;
        // Clears the flags the manager reads to choose between the DMA and the interrupt chain,
        // which usesInterrupts() then reports.
        options.enabledFlags[0] = 0;
        ai.options = &options;
        record.analogInput = &ai;
    }
    tDeviceModelRecord record;
    nQVELRLP100::tModelAIRecord ai;
    nQVELRLP100::tModelAIOptionRecord options;
};

// The i-th value of a settings tape.
uint64_t at(const R::tRuntimeCallRecord& record, size_t i) {
    // A position past the end gives all ones instead of reading out of bounds, so a tape that is
    // too short shows up as a failed comparison.
    return i < record.settings.tape.size() ? record.settings.tape[i].bits : ~uint64_t{0};
}

// The (primitive id, code) of every control sent since the journal was cleared.
std::vector<std::pair<uint32_t, uint32_t>> controls() {
    // Keeps the order of sending, which is what the start and stop tests compare.
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    for (const auto& record : R::runtimeCalls(tCall::kControl))
        sent.emplace_back(record.primitiveID, record.code);
    return sent;
}

class AICalibrationRuntime : public nQVELRU_TEST::tStandInFixture {
  protected:
    // Only the product id and the machine reach the simulated kernel. The rest of the model goes
    // to the manager through its constructor, so a test must pass the same model to both.
    void addBoard(const tDeviceModelRecord& model, const std::string& machine = "") {
        nQVELRK::testing::tBoard board;
        board.productID = model.productId;
        board.machine = machine;
        nQVELRK::testing::addBoard(device(), board);
    }
    nQRTL120::tDriverProxy mHandle{device()};
    tStatus2 mStatus;
};

// ---- opening -------------------------------------------------------------------------------

struct tOpenCase {
    // Becomes the suffix of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool interrupts;
    const char* machine;
};

class AICalibrationOpen : public AICalibrationRuntime,
                          public ::testing::WithParamInterface<tOpenCase> {};

TEST_P(AICalibrationOpen, BuildsTheChainOfItsBoardAndHost) {
    const tOpenCase& c = GetParam();
    tBoardModel model("PCI-Z840", c.interrupts);
    addBoard(model.record, c.machine);
    const bool remote = *c.machine != 0;
    M manager(&mHandle, &model.record, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_TRUE(manager.holdsRuntime());
    EXPECT_EQ(manager.usesInterrupts(), c.interrupts);
    EXPECT_EQ(R::runtimeCalls(tCall::kCreateRuntime).at(0).host, c.machine);

    // Thirteen ids, allocated 1 to 8, 10, 11, 9, 12, 13.
    EXPECT_EQ(R::runtimeCalls(tCall::kAllocatePrimitiveID).size(), 13u);
    // Indexed by part. The ids are allocated for all thirteen parts even when the board uses
    // fewer: a local interrupt board adds eight primitives and a local DMA board ten, but the
    // others still own an id.
    const std::vector<uint32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 11, 9, 10, 12, 13};
    for (uint32_t part = 0; part < M::kPartCount; ++part)
        EXPECT_EQ(manager.getPrimitiveID(static_cast<M::tPart>(part)), ids[part]) << part;

    const auto& classes = *model.ai.classes;
    using N = nQMRT100::tNetworkProxyPrimitiveSettings;
    struct tAdd {
        std::string supervisor;
        uint32_t id, kind, number;
        // The defaulted comparison lets whole vectors be compared, so a missing, extra or
        // reordered primitive fails the test.
        bool operator==(const tAdd&) const = default;
    };
    // These seven come first on any board. What follows depends on how the data leaves the FIFO
    // and on whether the host is remote.
    std::vector<tAdd> expected = {
        {classes.scanningFrontEndSupervisor, 1, 2, 0},
        {classes.timingControllerSupervisor, 2, 2, 0},
        {classes.adcSupervisor, 3, 2, 0},
        {classes.deviceFIFOSupervisor, 4, 2, 0},
        {classes.subsystemSupervisor, 5, 2, 0},
        {nQBUFR100::tBufferInputStreamUserModeSettings::kSupervisorClassName, 6, 1, 0},
        {nQBUFR100::tBufferInputStreamKernelModeSettings::kSupervisorClassName, 7, 2, 0}};
    // One interrupt tap takes the place of the three DMA parts, so the two kinds of board never
    // share a tap.
    if (c.interrupts) {
        expected.push_back({classes.interruptTapSupervisor, 11, 2, 0});
    } else {
        expected.push_back({nQBUFD100::tDMATapPrimitiveSettings::kSupervisorClassName, 8, 2, 0});
        expected.push_back(
            {nQBUFD100::tDMATransferCoordinatorPrimitiveSettingsEx::kSupervisorClassName, 9, 2, 0});
        expected.push_back({classes.dmaTapSupervisor, 10, 2, 0});
    }
    // The remote pair comes last, with the dispatcher, id 13, ahead of the proxy, id 12. The order
    // of adding is therefore not the order of the ids.
    if (remote) {
        expected.push_back(
            {N::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName(), 13, 1, 0});
        expected.push_back(
            {N::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName(), 12, 1, 10});
    }
    std::vector<tAdd> added;
    const auto adds = R::runtimeCalls(tCall::kAddPrimitive);
    for (const auto& add : adds)
        added.push_back({add.supervisor, add.primitiveID, add.environmentKind, add.environmentNumber});
    EXPECT_EQ(added, expected);

    // The taps carry the ids of the parts they link.
    if (c.interrupts) {
        // Identifier (4 + 2 values), kernel-mode stream, FIFO.
        EXPECT_EQ(at(adds.at(7), 6), 7u);
        EXPECT_EQ(at(adds.at(7), 7), 4u);
    } else {
        // Identifier, FIFO, coordinator, buffer DMA tap, finite flag (FIFO words wider than
        // samples).
        EXPECT_EQ(at(adds.at(9), 6), 4u);
        EXPECT_EQ(at(adds.at(9), 7), 9u);
        EXPECT_EQ(at(adds.at(9), 8), 8u);
        EXPECT_EQ(at(adds.at(9), 9), 1u);
    }
    std::vector<tCall> tail;
    const auto& calls = R::runtimeCalls();
    for (size_t i = calls.size() - 4; i < calls.size(); ++i) tail.push_back(calls[i].call);
    // The collected additions are applied as one list and the list is cleared before the runtime
    // is reserved and committed. The constructor thus leaves a committed runtime behind.
    EXPECT_EQ(tail, (std::vector<tCall>{tCall::kApplyChanges, tCall::kClear, tCall::kReserve,
                                        tCall::kCommit}));
}

INSTANTIATE_TEST_SUITE_P(Boards, AICalibrationOpen,
                         ::testing::Values(tOpenCase{"DMALocal", false, ""},
                                           tOpenCase{"DMARemote", false, "labhost"},
                                           tOpenCase{"InterruptLocal", true, ""},
                                           tOpenCase{"InterruptRemote", true, "labhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AICalibrationRuntime, TheStreamBridgeIsNamedByAFreshGUIDOrTheZeroGUID) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record, "labhost");
    // Both ends of the bridge use the same settings class, so a remote chain yields two names and
    // the test can compare them.
    const auto bridgeNames = [] {
        std::vector<std::string> names;
        for (const auto& add : R::runtimeCalls(tCall::kAddPrimitive))
            if (add.settings.className == nQMRT100::tNetworkProxyPrimitiveSettings::kClassName)
                names.push_back(add.settings.tape.at(5).text);  // base, four words, bridge
        return names;
    };
    {
        // The inner scope ends this manager before a second one opens on the same board.
        M manager(&mHandle, &model.record, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        const auto names = bridgeNames();
        ASSERT_EQ(names.size(), 2u);
        // The two ends must carry the same name to belong to one bridge. Its 36 characters are 32
        // hexadecimal digits and four hyphens.
        EXPECT_EQ(names[0], names[1]);
        EXPECT_EQ(names[0].size(), 36u);
        EXPECT_NE(names[0], "00000000-0000-0000-0000-000000000000");
    }
    R::clearRuntimeCalls();
    // A failing generator is not an error for the opening: the status stays 0 and both ends fall
    // back to the zero GUID, so they still match.
    nQHOST::testing::failGUIDGeneration(true);
    M manager(&mHandle, &model.record, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(bridgeNames(), (std::vector<std::string>(2, "00000000-0000-0000-0000-000000000000")));
}

TEST_F(AICalibrationRuntime, DefaultsDescribeAFiniteAcquisitionOfAThousandScans) {
    tBoardModel model("PXIe-Z866");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Read straight after the constructor, before any readSample call, so these are the values an
    // opening leaves by itself.
    const tAITimingControllerSettings& t = manager.getTimingController();
    EXPECT_EQ(t.field2, 1u);
    EXPECT_EQ(t.field3, 3);
    EXPECT_EQ(t.field6, 0);
    EXPECT_EQ(t.field7, 0);  // the open's 0xFFFFFFFF, then the defaults' 0
    EXPECT_EQ(t.field10, 20u);
    EXPECT_EQ(t.field18, 31);
    EXPECT_EQ(t.field23, -1);
    EXPECT_EQ(t.field35, 2);
    for (const auto& add : R::runtimeCalls(tCall::kAddPrimitive)) {
        if (add.settings.className == tAIDeviceFIFOSettings::kClassName) {
            // Modes 0 and 0, one sample per request (no threshold descriptor), DMA, ..., the
            // model's custom-threshold flag.
            EXPECT_EQ(at(add, 0), 0u);
            EXPECT_EQ(at(add, 2), 1u);
            EXPECT_EQ(at(add, 3), 2u);
            EXPECT_EQ(at(add, 5), 1u);
        }
        if (add.settings.className == nQBUFR100::tBufferInputStreamUserModeSettings::kClassName) {
            // total, then (after rate and name) the main buffer, aggregate size and deployment
            EXPECT_EQ(at(add, 3), 1000u);
            // The stream's name joins a fixed prefix and the board's GUID. The lambda is called on
            // the spot because toString fills a string it is given.
            EXPECT_EQ(add.settings.tape.at(5).text, "nQMARLR100::tAIRuntimeManager::" + [] {
                std::string text;
                device().toString(text);
                return text;
            }());
            EXPECT_EQ(at(add, 8), 1000u);
            EXPECT_EQ(at(add, 10), 2u);
            EXPECT_EQ(at(add, 11), 3u);
        }
    }
}

TEST_F(AICalibrationRuntime, ARefusedCommitIsReportedAsTheRuntimeRefusingTheAcquisition) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    // Makes the first commit fail, which is the one at the end of the constructor.
    R::failRuntimeCall(tCall::kCommit, 1, -88708);
    M manager(&mHandle, &model.record, mStatus);
    // The runtime's own code, -88708, is replaced by -200324, so a caller sees one code for a
    // refused acquisition.
    EXPECT_EQ(mStatus.code, -200324);
    EXPECT_EQ(mStatus.getLine(), 288u);
}

// ---- configuration -------------------------------------------------------------------------

TEST_F(AICalibrationRuntime, EachChannelGetsARecordOfTwentyTwoWords) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    // Drops the calls of the opening, so the first update in the journal belongs to this
    // configuration.
    R::clearRuntimeCalls();
    const tScaledRange range = {{-5, 0, 1}, {5, 0, 1}};
    // The first two arguments are the positive and the negative input, and the last two are the
    // coupling and the filter. The list names two channels, so two records follow.
    manager.readSamples(264, 257, &range, 1, 20, 50, {3, 5}, mStatus, 7, 9);
    ASSERT_EQ(mStatus.code, 0);
    const auto updates = R::runtimeCalls(tCall::kUpdatePrimitive);
    ASSERT_FALSE(updates.empty());
    ASSERT_EQ(updates[0].settings.className, tAIScanningFrontEndSettings::kClassName);
    std::vector<uint64_t> first;
    for (size_t i = 1; i <= 26; ++i) first.push_back(at(updates[0], i));
    // The range's exponent and unit are i16 values, the excitation {0, 0, 1} too; the empty
    // list is its count.
    const auto minus5 = static_cast<uint32_t>(-5);
    // The tape holds the negative input, 257, ahead of the positive one, 264, the reverse of the
    // argument order. The coupling 7, the channel 3 and the filter 9 follow them.
    EXPECT_EQ(first, (std::vector<uint64_t>{1, 0, 1, minus5, 0, 1, 5, 0, 1, 257, 264, 7, 3,
                                            9, 0, 0, 4, 0, 0, 0, 0, 0, 1, 33, 0, 0}));
    EXPECT_EQ(at(updates[0], 0), 2u);
    // A record takes 26 tape entries after the leading count, so the second begins at 27. The
    // channel sits 12 entries into a record: 13 for the first and 39 for the second.
    EXPECT_EQ(at(updates[0], 27 + 12), 5u);  // the second record's channel
    // The divisor's low 16 bits; the scans and the model's two extra conversions.
    EXPECT_EQ(manager.getTimingController().field27, 20u);
    EXPECT_EQ(manager.getTimingController().postTriggerCount, 52u);
    // Counts what the caller gets, 50 scans of 2 channels. The two extra conversions in the
    // trigger count are left out.
    EXPECT_EQ(manager.getTotalSamples(), 100u);
    // Front end, coordinator, DMA tap, AI DMA tap, timing, user-mode stream.
    std::vector<std::pair<uint32_t, uint32_t>> updated;
    for (const auto& update : updates) updated.emplace_back(update.primitiveID, update.linksModified);
    // The second number tells whether the update changed links. The front end and the timing part
    // change only their own settings, while the stream and the DMA parts change links as well.
    EXPECT_EQ(updated, (std::vector<std::pair<uint32_t, uint32_t>>{
                           {1, 0}, {9, 1}, {8, 1}, {10, 1}, {2, 0}, {6, 1}}));
}

TEST_F(AICalibrationRuntime, TheBufferServesAgainAndAClosedManagerReopens) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    // Has to precede the configuration, which sizes the buffer as width times scans times
    // channels: 2 * 1000 * 1 = 2000 bytes.
    manager.setDataWidth(2, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 1000, mStatus, 0, 0, 0);
    EXPECT_EQ(manager.getBufferCapacity(), 2000u);
    uint8_t* first = nullptr;
    manager.getSampleBuffer(first, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 500, mStatus, 0, 0, 0);
    uint8_t* second = nullptr;
    manager.getSampleBuffer(second, mStatus);
    // 500 scans need only 1000 bytes, so the same memory is kept and the capacity does not shrink.
    // A pointer handed out earlier stays good in that case.
    EXPECT_EQ(second, first);
    EXPECT_EQ(manager.getBufferCapacity(), 2000u);
    ASSERT_EQ(mStatus.code, 0);

    manager.close(mStatus);
    EXPECT_FALSE(manager.holdsRuntime());
    EXPECT_EQ(manager.getPrimitiveID(M::kADC), M::kNoPrimitiveID);
    R::clearRuntimeCalls();
    // Configuring a closed manager opens it again by itself. The caller does not have to construct
    // a new one.
    manager.readSample(0, 0, &kBipolar, 0, 20, 10, mStatus, 0, 0, 0);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(R::runtimeCalls(tCall::kCreateRuntime).size(), 1u);
    EXPECT_EQ(R::runtimeCalls(tCall::kAllocatePrimitiveID).size(), 13u);
    // The new runtime allocates its ids from the start, so the ADC, third in line, gets 3 again.
    EXPECT_EQ(manager.getPrimitiveID(M::kADC), 3u);
}

// ---- acquiring -----------------------------------------------------------------------------

// The parts of a DMA board by id: 5 subsystem, 6 user-mode stream, 8 DMA tap, 9 coordinator.
using tControls = std::vector<std::pair<uint32_t, uint32_t>>;
// Code 1 commits a part, 2 starts it and 4100 arms the subsystem. All four commits come before the
// first start, and the subsystem starts last, once the stream and the DMA parts are ready to take
// its data.
const tControls kFullStart = {{5, 1}, {8, 1}, {9, 1}, {6, 1}, {6, 2}, {5, 4100}, {9, 2}, {8, 2}, {5, 2}};
// Code 3 stops a part, 4 uncommits it and 4101 takes back the arming. The subsystem stops first so
// that no new data arrives, and the uncommits run in the reverse order of the commits.
const tControls kFullStop = {{5, 3}, {8, 3}, {9, 3}, {5, 4101}, {6, 3},
                             {6, 4}, {9, 4}, {8, 4}, {5, 4}};

struct tStartCase {
    const char* name;
    uint32_t failingID;  // 0: none fails
    uint32_t failingCode;
    // The number of the step that was reached, counted from 1. A failure at the ninth step leaves
    // 9, and 10 means that all of them went through.
    uint32_t progress;
    size_t startsSent;  // of kFullStart
    // What the manager sends after the failure to undo the steps that had succeeded.
    tControls stops;
};

class AICalibrationStart : public AICalibrationRuntime,
                           public ::testing::WithParamInterface<tStartCase> {};

TEST_P(AICalibrationStart, StopsAndUncommitsWhatTheStartReached) {
    const tStartCase& c = GetParam();
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    manager.setDataWidth(2, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 4, mStatus, 0, 0, 0);
    ASSERT_EQ(mStatus.code, 0);
    // Armed after the configuration, so the failure can only hit the start inside acquire.
    if (c.failingID != 0) R::failPrimitiveControl(c.failingCode, 1, -7301, c.failingID);
    R::clearRuntimeCalls();
    std::vector<uint8_t> samples(8);
    const uint32_t scans = manager.acquire(samples.data(), mStatus);
    EXPECT_EQ(manager.getStartProgress(), c.progress);
    // The failing control was still sent, so startsSent includes it.
    tControls expected(kFullStart.begin(), kFullStart.begin() + c.startsSent);
    expected.insert(expected.end(), c.stops.begin(), c.stops.end());
    EXPECT_EQ(controls(), expected);
    EXPECT_EQ(mStatus.code, c.failingID != 0 ? -7301 : 0);
    EXPECT_EQ(scans, c.failingID != 0 ? 0u : 4u);
    // A start that fails must not go on to read: no read is recorded and no scans are returned.
    EXPECT_EQ(X::aiReads().size(), c.failingID != 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    FailurePoints, AICalibrationStart,
    ::testing::Values(
        tStartCase{"SubsystemCommit", 5, 1, 1, 1, {}},
        tStartCase{"DMATapCommit", 8, 1, 2, 2, {{5, 4}}},
        tStartCase{"StreamStart", 6, 2, 5, 5, {{6, 4}, {9, 4}, {8, 4}, {5, 4}}},
        tStartCase{"SubsystemArm", 5, 4100, 6, 6, {{6, 3}, {6, 4}, {9, 4}, {8, 4}, {5, 4}}},
        tStartCase{"SubsystemStart", 5, 2, 9, 9,
                   {{8, 3}, {9, 3}, {5, 4101}, {6, 3}, {6, 4}, {9, 4}, {8, 4}, {5, 4}}},
        tStartCase{"None", 0, 0, 10, 9, kFullStop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AICalibrationRuntime, ABoardWithoutDMAStartsAndStopsOnlyItsOwnParts) {
    tBoardModel model("PCI-Z840", true);
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    manager.setDataWidth(2, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 4, mStatus, 0, 0, 0);
    R::clearRuntimeCalls();
    std::vector<uint8_t> samples(8);
    EXPECT_EQ(manager.acquire(samples.data(), mStatus), 4u);
    EXPECT_EQ(mStatus.code, 0);
    // Five controls up and five down: the sequences of the DMA board without parts 8 and 9, in the
    // same order.
    EXPECT_EQ(controls(), (tControls{{5, 1}, {6, 1}, {6, 2}, {5, 4100}, {5, 2}, {5, 3},
                                     {5, 4101}, {6, 3}, {6, 4}, {5, 4}}));
    // Progress counts the steps of the full sequence, including those skipped for lack of DMA, so
    // a complete start gives 10 here too.
    EXPECT_EQ(manager.getStartProgress(), 10u);
}

struct tStopCase {
    uint32_t id;
    uint32_t code;
    // The source line stored in the status, which tells the failing step apart from the others,
    // since they all report the same code.
    uint32_t line;
};

class AICalibrationStop : public AICalibrationRuntime,
                          public ::testing::WithParamInterface<tStopCase> {};

TEST_P(AICalibrationStop, AFailingStepIsReportedAtItsLineAndTheOthersStillRun) {
    const tStopCase& c = GetParam();
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    manager.setDataWidth(2, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 4, mStatus, 0, 0, 0);
    // The stop codes 3, 4 and 4101 are never sent during a start, so the first match falls in the
    // stop.
    R::failPrimitiveControl(c.code, 1, -7302, c.id);
    R::clearRuntimeCalls();
    std::vector<uint8_t> samples(8);
    // The samples were read before the stop began, so the scans still count although the status
    // reports an error.
    EXPECT_EQ(manager.acquire(samples.data(), mStatus), 4u);
    EXPECT_EQ(mStatus.code, -7302);
    EXPECT_EQ(mStatus.getLine(), c.line);
    // One failed step does not end the stop: all 18 controls, nine up and nine down, are sent.
    // Otherwise later parts would be left running or committed.
    EXPECT_EQ(controls().size(), kFullStart.size() + kFullStop.size());
}

INSTANTIATE_TEST_SUITE_P(Steps, AICalibrationStop,
                         ::testing::Values(tStopCase{5, 3, 1050}, tStopCase{8, 3, 1061},
                                           tStopCase{9, 3, 1073}, tStopCase{5, 4101, 1083},
                                           tStopCase{6, 3, 1093}, tStopCase{6, 4, 1103},
                                           tStopCase{9, 4, 1114}, tStopCase{8, 4, 1126},
                                           tStopCase{5, 4, 1136}));

struct tReadCase {
    const char* name;
    // How many scans the simulated read delivers and the status it reports. UINT32_MAX stands for
    // as many as were asked for.
    X::tAIReadScript script;
    int32_t code;
    uint32_t line;  // 0: not checked
    uint32_t scans;
};

class AICalibrationRead : public AICalibrationRuntime,
                          public ::testing::WithParamInterface<tReadCase> {};

TEST_P(AICalibrationRead, MapsWhatTheReaderReports) {
    const tReadCase& c = GetParam();
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    manager.setDataWidth(2, mStatus);
    manager.readSample(0, 0, &kBipolar, 0, 20, 4, mStatus, 0, 0, 0);
    // Applies to the first read, the single one that acquire makes here.
    X::scriptNthAIRead(1, c.script);
    R::clearRuntimeCalls();
    std::vector<uint8_t> samples(8);
    EXPECT_EQ(manager.acquire(samples.data(), mStatus), c.scans);
    EXPECT_EQ(mStatus.code, c.code);
    if (c.line != 0) {
        EXPECT_EQ(mStatus.getLine(), c.line);
    }
    // Whatever the read gave, every part was stopped again.
    EXPECT_EQ(controls().size(), kFullStart.size() + kFullStop.size());
    ASSERT_EQ(X::aiReads().size(), 1u);
    // Four scans of one channel at two bytes a sample give the capacity of 8 bytes.
    EXPECT_EQ(X::aiReads()[0].aggregates, 4u);
    EXPECT_EQ(X::aiReads()[0].timeLimitMs, 3000u);
    EXPECT_EQ(X::aiReads()[0].capacity, 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AICalibrationRead,
    ::testing::Values(tReadCase{"TimedOut", {2, -200010}, -201188, 435, 2},
                      tReadCase{"Overwritten", {UINT32_MAX, -200361}, -201188, 435, 4},
                      tReadCase{"OtherError", {1, -7303}, -7303, 0, 1},
                      tReadCase{"CompleteWithWarning", {UINT32_MAX, 200010}, 0, 0, 4},
                      tReadCase{"ShortWithWarning", {3, 200010}, 200010, 0, 3},
                      tReadCase{"Short", {3, 0}, 0, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AICalibrationRuntime, WithoutARuntimeNothingIsAcquiredOrControlled) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    manager.close(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    std::vector<uint8_t> samples(8);
    EXPECT_EQ(manager.acquire(samples.data(), mStatus), 0u);
    EXPECT_EQ(mStatus.code, -223748);
    EXPECT_EQ(mStatus.getLine(), 361u);
    // A separate status, because the first one now holds the error of the acquire and could hide
    // what this call reports.
    tStatus2 control;
    manager.sendADCControl4102(control);
    EXPECT_EQ(control.code, -50150);
    EXPECT_EQ(control.getLine(), 556u);
}

TEST_F(AICalibrationRuntime, WithoutAModelNothingOpensAndTheAveragesReportNoRuntime) {
    // The board exists, so the missing model is the sole reason the opening fails.
    addBoard(tBoardModel("PCI-Z840").record);
    M manager(&mHandle, nullptr, mStatus);
    EXPECT_EQ(mStatus.code, kErrNullPointer);
    EXPECT_EQ(mStatus.getLine(), M::kModelLine);
    EXPECT_FALSE(manager.holdsRuntime());
    tStatus2 status;
    double average = 1.0;
    // The constructor's failure is not carried over: with a clean status the averages report the
    // missing runtime by themselves.
    manager.convertSamples(&average, status);
    EXPECT_EQ(status.code, M::kErrNoRuntime);
    EXPECT_EQ(status.getLine(), M::kAcquireNoRuntimeLine);
}

TEST_F(AICalibrationRuntime, TheADCControlGoesToTheADCPart) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    R::clearRuntimeCalls();
    manager.sendADCControl4102(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // Sent on its own to part 3, with no commit or start around it.
    EXPECT_EQ(controls(), (tControls{{3, 4102}}));
}

// ---- reading through the simulated chain ---------------------------------------------------

TEST_F(AICalibrationRuntime, SamplesComeInterleavedFromTheSignalModelLocallyAndRemotely) {
    for (const char* machine : {"", "labhost"}) {
        SCOPED_TRACE(machine);
        tBoardModel model("PCI-Z840");
        addBoard(model.record, machine);
        // The signal model below writes into this list by reference, which is why the model is
        // removed at the end of each pass.
        std::vector<X::tAISampleRequest> asked;
        X::setAISignalModel([&](const X::tAISampleRequest& request) {
            asked.push_back(request);
            // Beyond 16 bits: the chain keeps the low ones.
            return int64_t{0x10000} + request.positiveInput * 100 + request.position * 10 +
                   request.scan;
        });
        M manager(&mHandle, &model.record, mStatus);
        manager.setDataWidth(2, mStatus);
        manager.readSamples(7, 2, &kBipolar, 0, 20, 3, {0, 4}, mStatus, 1, 2);
        R::clearRuntimeCalls();
        std::vector<uint16_t> samples(6);
        EXPECT_EQ(manager.acquire(reinterpret_cast<uint8_t*>(samples.data()), mStatus), 3u);
        EXPECT_EQ(mStatus.code, 0);
        // All channels of one scan come first, then the next scan.
        EXPECT_EQ(samples, (std::vector<uint16_t>{700, 710, 701, 711, 702, 712}));
        ASSERT_EQ(asked.size(), 6u);
        // The second request is position 1 of scan 0. It shows that the inputs, coupling, filter
        // and range given to readSamples reach the signal model unchanged.
        EXPECT_EQ(asked[1].negativeInput, 2);
        EXPECT_EQ(asked[1].couplingCode, 1);
        EXPECT_EQ(asked[1].filterIndex, 2u);
        EXPECT_EQ(asked[1].rangeMinimum, -10.0);
        EXPECT_EQ(asked[1].rangeMaximum, 10.0);
        EXPECT_EQ(asked[1].bytesPerSample, 2u);
        EXPECT_TRUE(asked[1].isSigned);
        EXPECT_EQ(asked[1].device, device());
        // The stream is read where it is: its user-mode part, or its proxy here.
        EXPECT_EQ(R::runtimeCalls(tCall::kGetPrimitiveSupervisor).at(0).primitiveID,
                  *machine != 0 ? 12u : 6u);
        manager.close(mStatus);
        X::setAISignalModel(nullptr);
    }
}

// A model that answers runs too gives the bytes the same model gives sample by sample: over
// scan lists, more scans than the chain takes in one block and a read cut short.
struct tRunCase {
    const char* name;
    uint32_t scans;
    std::vector<uint32_t> channels;
    // UINT32_MAX leaves the read uncut. A smaller number ends it early with status 0.
    uint32_t scriptedScans;  // what the read delivers
};

class AICalibrationRuns : public AICalibrationRuntime,
                          public ::testing::WithParamInterface<tRunCase> {
  protected:
    static int64_t code(const X::tAISampleRequest& r) {
        // Beyond 16 bits and negative too: the chain keeps the low bytes of the width.
        return (int64_t{r.position} << 40) - int64_t{r.positiveInput} * 100000 -
               int64_t{r.scan} * 7 + r.filterIndex;
    }
    // Runs one whole acquisition with the given model, from opening to closing, so that two models
    // can be compared under equal conditions.
    std::vector<uint8_t> acquired(const X::tAISignalModel& signal) {
        const tRunCase& c = GetParam();
        X::setAISignalModel(signal);
        M manager(&mHandle, &mModel.record, mStatus);
        manager.setDataWidth(2, mStatus);
        manager.readSamples(7, 2, &kBipolar, 0, 20, c.scans, c.channels, mStatus, 1, 2);
        X::scriptNthAIRead(1, {c.scriptedScans, 0});
        // The fill makes untouched bytes recognisable. After a read that is cut short, the rest of
        // the buffer takes part in the comparison too, so a run that writes too far is caught.
        std::vector<uint8_t> bytes(2 * size_t{c.scans} * c.channels.size(), 0xA5);
        EXPECT_EQ(manager.acquire(bytes.data(), mStatus), std::min(c.scans, c.scriptedScans));
        EXPECT_EQ(mStatus.code, 0);
        manager.close(mStatus);
        X::setAISignalModel(nullptr);
        return bytes;
    }
    tBoardModel mModel{"PCI-Z840"};
};

TEST_P(AICalibrationRuns, AModelAnsweringRunsGivesTheBytesItGivesSampleBySample) {
    const tRunCase& c = GetParam();
    addBoard(mModel.record);
    // The sample-by-sample answer is the reference for the run-based one below.
    const std::vector<uint8_t> expected = acquired(&code);
    uint64_t samplesAsked = 0;
    std::vector<X::tAISampleRequest> runs;
    const std::vector<uint8_t> byRuns = acquired(X::tAISignalModel(
        [&](const X::tAISampleRequest& r) {
            ++samplesAsked;
            return code(r);
        },
        [&](const X::tAISampleRequest& first, uint32_t count, int64_t* codes) {
            runs.push_back(first);
            // A run covers successive scans of one scan list entry, so only the scan number
            // advances while the other fields of the first request hold for all its samples.
            X::tAISampleRequest r = first;
            for (uint32_t i = 0; i < count; ++i, ++r.scan) codes[i] = code(r);
        }));
    EXPECT_EQ(byRuns, expected);
    // Once a model can answer runs, its single-sample function is not called at all.
    EXPECT_EQ(samplesAsked, 0u);
    // Each entry in turn from the first scan on, as the sample model would have been asked.
    ASSERT_GE(runs.size(), c.channels.size());
    for (uint32_t p = 0; p < c.channels.size(); ++p) {
        EXPECT_EQ(runs[p].position, p);
        EXPECT_EQ(runs[p].scan, 0u);
        EXPECT_EQ(runs[p].positiveInput, 7);
        EXPECT_EQ(runs[p].filterIndex, 2u);
        EXPECT_EQ(runs[p].bytesPerSample, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Acquisitions, AICalibrationRuns,
                         ::testing::Values(tRunCase{"OneScan", 1, {3}, UINT32_MAX},
                                           tRunCase{"ThreeEntries", 1500, {0, 4, 5}, UINT32_MAX},
                                           tRunCase{"ReadCutShort", 3000, {0}, 1234}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AICalibrationRuntime, AveragesAreSignedOverABipolarRangeAndUnsignedOverAUnipolarOne) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    // 0xFFF6 and 0xFFEC on every other scan: -10 and -20 as i16, 65526 and 65516 as u16.
    X::setAISignalModel([](const X::tAISampleRequest& r) {
        return int64_t{r.scan % 2 == 0 ? -10 : -20} - 100 * int64_t{r.position};
    });
    M manager(&mHandle, &model.record, mStatus);
    // Two bytes a sample, so the negative codes of the model are cut to 16 bits and can be read
    // either way.
    manager.setDataWidth(2, mStatus);
    double averages[2] = {};
    manager.readSamples(0, 0, &kBipolar, 0, 20, 4, {0, 1}, mStatus, 0, 0);
    manager.convertSamples(averages, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The scans of position 0 alternate between -10 and -20, which averages to -15. Position 1
    // lies 100 lower, at -115.
    EXPECT_EQ(averages[0], -15.0);
    EXPECT_EQ(averages[1], -115.0);
    manager.readSamples(0, 0, &kUnipolar, 0, 20, 4, {0, 1}, mStatus, 0, 0);
    manager.convertSamples(averages, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The same bits read as unsigned: 65526 and 65516 average to 65521, and position 1 again lies
    // 100 lower. Only the range changed between the two calls.
    EXPECT_EQ(averages[0], 65521.0);
    EXPECT_EQ(averages[1], 65421.0);
}

TEST_F(AICalibrationRuntime, AveragesWithoutADataWidthAreRefusedBeforeAcquiring) {
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    double averages[2] = {1.0, 1.0};
    // The width was never set: the buffer holds nothing the acquisition could write into.
    manager.readSamples(0, 0, &kBipolar, 0, 20, 4, {0, 1}, mStatus, 0, 0);
    // Configuring without a width succeeds; the refusal comes only with the averages.
    ASSERT_EQ(mStatus.code, 0);
    manager.convertSamples(averages, mStatus);
    EXPECT_EQ(mStatus.code, M::kErrTooLarge);
    // The output is zeroed even on refusal, so a caller that ignores the status does not find an
    // old value there.
    EXPECT_EQ(averages[0], 0.0);
    EXPECT_TRUE(X::aiReads().empty());
    manager.close(mStatus);
}

// ---- closing -------------------------------------------------------------------------------

struct tCloseCase {
    uint32_t state;
    // The runtime calls expected from close, without the releases of primitive ids, which are
    // checked apart.
    std::vector<tCall> steps;
};

class AICalibrationClose : public AICalibrationRuntime,
                           public ::testing::WithParamInterface<tCloseCase> {};

TEST_P(AICalibrationClose, EndsTheRuntimeByItsState) {
    const tCloseCase& c = GetParam();
    tBoardModel model("PCI-Z840");
    addBoard(model.record);
    M manager(&mHandle, &model.record, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Forces the state the runtime reports, so close can be tested in states a normal opening
    // would not leave.
    R::setRuntimeStates(c.state);
    R::clearRuntimeCalls();
    manager.close(mStatus);
    std::vector<tCall> calls;
    std::vector<uint32_t> released;
    for (const auto& record : R::runtimeCalls()) {
        // Releases are collected separately to keep the step lists short. Their place among the
        // other calls is therefore not compared.
        if (record.call == tCall::kReleasePrimitiveID) {
            released.push_back(record.primitiveID);
            continue;
        }
        calls.push_back(record.call);
    }
    EXPECT_EQ(calls, c.steps);
    // The ids are given back one by one only in the states close knows. In state 3 none is
    // released, yet the runtime and the change list are still destroyed.
    const bool releases = c.state == 1 || c.state == 2 || c.state == 4 || c.state == 0xFFFFFFFF;
    EXPECT_EQ(released, releases ? (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                          13})
                                 : std::vector<uint32_t>{});
    EXPECT_FALSE(manager.holdsRuntime());
    // Whatever the state, no runtime and no change list may outlive the close.
    EXPECT_EQ(R::liveRuntimes(), 0);
    EXPECT_EQ(R::liveChangeLists(), 0);
    EXPECT_EQ(manager.getPrimitiveID(M::kScanningFrontEnd), M::kNoPrimitiveID);
}

INSTANTIATE_TEST_SUITE_P(
    States, AICalibrationClose,
    ::testing::Values(
        tCloseCase{1, {tCall::kGetState, tCall::kDestroyRuntime, tCall::kDestroyChangeList}},
        tCloseCase{2,
                   {tCall::kGetState, tCall::kUnreserve, tCall::kDestroyRuntime,
                    tCall::kDestroyChangeList}},
        tCloseCase{4,
                   {tCall::kGetState, tCall::kUncommit, tCall::kUnreserve,
                    tCall::kDestroyRuntime, tCall::kDestroyChangeList}},
        tCloseCase{0xFFFFFFFF,
                   {tCall::kGetState, tCall::kUnreserve, tCall::kDestroyRuntime,
                    tCall::kDestroyChangeList}},
        // A state the closing steps do not know: the runtime still ends.
        tCloseCase{3, {tCall::kGetState, tCall::kDestroyRuntime, tCall::kDestroyChangeList}}));

}  // namespace
}  // namespace nQVELR100
