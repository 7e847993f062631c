// The AI device expert's data paths: what the immediate, kernel-buffer and DMA paths fill and
// commit, the paths they withdraw, their reports, and the reader's wait.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/testing.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAITaskDriver.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAIBufferedPathFigures;
using nQVELX100::tAIDeviceExpert;
using tCall = nQRTX220::testing::tCall;

// Stands for a line break in the expected report layouts, between the numbers of the attributes
// and other items that a report names.
constexpr uint32_t kNewline = 0xFFFFFFFFu;

// Holds one board and one expert per test. A test starts with setUp and a model, which is not the
// framework's SetUp: that one takes no model and runs earlier from the base fixture. The helpers
// below dereference mExpert, so they need setUp to have run.
class AIDataPaths : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    // The expert goes first because it was initialized with the facade and device that the base
    // fixture provides and then tears down.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tAIBoardFixture::TearDown();
    }
    // The order matters: the board must exist before device() can be handed to initialize, and the
    // status is checked so that a test starts from 0.
    void setUp(const tDeviceModelRecord& model) {
        setUpBoard(&model);
        mExpert = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
        mExpert->initialize(mFacade, device(), mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void setUp(const char* model) { setUp(nQVELRU_TEST::modelNamed(model)); }
    // Fills the immediate path for a scan of 4 bytes and returns the id of the primitive the
    // reader is to use. The timed flag also picks the rate and the mode word: 1000.0 with 10388,
    // or an unset rate with 10390. The linked DMA answer lands in mLinkedDMA.
    uint32_t immediate(uint32_t value6284 = 0, uint32_t dma = 0, bool timed = false,
                       bool singlePoint = false, uint32_t linked = 0xFFFFFFFF,
                       uint32_t linkKind = 0) {
        nQVELX100::f64k rate;
        if (timed) rate = 1000.0;
        return mExpert->fillImmediatePath(value6284, dma, 4, timed ? 10388 : 10390, timed,
                                          singlePoint, rate, linked, linkKind, mLinkedDMA, mStatus);
    }
    // The runtime's calls for one id, in order, with their links-modified flags.
    std::vector<std::pair<tCall, uint32_t>> callsFor(uint32_t id) {
        // Reads the fake runtime's log and keeps adds, updates and removes, dropping other kinds
        // of call on the same id. The tests can therefore compare whole histories, such as one add
        // followed by updates.
        std::vector<std::pair<tCall, uint32_t>> out;
        for (const auto& call : mFacade.runtime().calls())
            if (call.primitiveID == id &&
                (call.call == tCall::kAdd || call.call == tCall::kUpdate ||
                 call.call == tCall::kRemove))
                out.emplace_back(call.call, call.linksModified);
        return out;
    }
    // The ids that are added and not removed.
    std::vector<uint32_t> committed() {
        // Works from the managers' committed flags, not from the runtime's log. The ids come out
        // in the fixed order of the checks below, whatever the order of the commits, so expected
        // lists must follow that order. The device FIFO and the wait for the next sample clock are
        // not among them and need their own checks.
        std::vector<uint32_t> ids;
        auto& e = *mExpert;
        for (auto* manager :
             {&e.immediateTap, &e.immediateDMATap, &e.userImmediateTap, &e.userImmediateDMATap})
            if (manager->committed) ids.push_back(manager->primitiveID);
        if (e.interruptTap.committed) ids.push_back(e.interruptTap.primitiveID);
        if (e.dmaTap.committed) ids.push_back(e.dmaTap.primitiveID);
        if (e.userModeStream.committed) ids.push_back(e.userModeStream.primitiveID);
        if (e.kernelModeStream.committed) ids.push_back(e.kernelModeStream.primitiveID);
        return ids;
    }
    nQBUFX100::testing::tDMAExpertRecord& dmaRecord() {
        return *nQBUFX100::testing::recordOf(mExpert->getDMAInputExpert());
    }
    // The cast is to a reference, so an attribute of another value type throws std::bad_cast
    // instead of giving null. Attribute 8943 holds an int32_t and is therefore cast separately in
    // the test that uses it.
    nQEXP200::tAttribute<uint32_t>& timingU32(nQATTR100::tAttributeID id) {
        return dynamic_cast<nQEXP200::tAttribute<uint32_t>&>(
            *mExpert->getTimingExpert()->queryTimingAttributePtr(id, mStatus));
    }

    // Two channels of 2 bytes at 5 kS/s, 100 samples each after 10 before the trigger.
    static tAIBufferedPathFigures figuresOfTwoChannels() {
        // Two channels of 2 bytes make the 4 bytes per scan. The stream mode of 77 has no role but
        // to be recognised later, in the stream flavor and in the DMA expert's record. Fields not
        // set here keep their defaults, blockMultiple among them.
        tAIBufferedPathFigures figures;
        figures.channelCount = 2;
        figures.bytesPerScan = 4;
        figures.sampleRate = 5000.0;
        figures.pretriggerSamples = 10;
        figures.samplesPerChannel = 100;
        figures.streamMode = 77;
        return figures;
    }

    nQVELRU_TEST::tByClassPtr<tAIDeviceExpert> mExpert;
    // Starts at 99, a value the tests never expect, so that a 0 written by the fill can be told
    // from no write at all.
    uint32_t mLinkedDMA = 99;
};

// ---- the immediate path -------------------------------------------------------------------

class OnDemandOnEveryBoard : public AIDataPaths,
                             public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

// Runs once for each record of the model table with an untimed, unlinked request, so a new board
// in the table is covered without a change here, provided its words follow one of the two patterns
// below.
TEST_P(OnDemandOnEveryBoard, ReadsTheFIFOOnRequestWithTheBoardsWords) {
    setUp(*GetParam());
    const uint32_t reader = immediate();
    ASSERT_EQ(mStatus.code, 0);
    auto& e = *mExpert;
    EXPECT_EQ(reader, e.immediateTap.primitiveID);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.immediateTap.primitiveID});
    const auto& tap = e.immediateTap.settings;
    EXPECT_EQ(tap.untimedFlag, 1u);
    const std::string name = GetParam()->modelName;
    // These four models expect their own word in modelValueB, with 0 in modelValueA and
    // modelLastIndexA. A model that is not listed is expected to have a last index of 1 in both
    // places.
    const std::map<std::string, uint32_t> kExtra = {
        {"PCI-Z820", 3}, {"PCI-Z822", 3}, {"PCI-Z840", 2}, {"PXI-Z840", 2}};
    const auto extra = kExtra.find(name);
    if (extra != kExtra.end()) {
        EXPECT_EQ(tap.modelValueA, 0u);
        EXPECT_EQ(tap.modelValueB, extra->second);
        EXPECT_EQ(tap.modelLastIndexA, 0u);
    } else {
        EXPECT_EQ(tap.modelLastIndexA, 1u);  // the second table's word less 1
        EXPECT_EQ(tap.modelLastIndexB, 1u);
    }
    EXPECT_EQ(tap.modelValid, 1u);
    // Without a rate there is no period, so both halves of the 64.64 number stay 0. The timed DMA
    // test shows the other case.
    EXPECT_EQ(tap.samplePeriod.high, 0u);
    EXPECT_EQ(tap.samplePeriod.low, 0u);
    // The tap's code and the coerced wait mode are checked as a pair: 1 with 12524 here, 2 with
    // 12523 in the single-point test.
    EXPECT_EQ(tap.attribute8754Code, 1u);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12524);
    EXPECT_EQ(tap.scanSizeInBytes, 4u);
    EXPECT_EQ(tap.linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(mLinkedDMA, 0u);
    // The FIFO is committed too, though committed() does not list it. Its transferKind tells the
    // paths apart: 0 for immediate, 1 for the kernel buffer, 2 for DMA.
    EXPECT_EQ(e.deviceFIFO.committed, 1u);
    EXPECT_EQ(e.deviceFIFO.settings.transferKind, 0u);
    // The environment kind follows the reader's tap: 2 when the reader uses immediateTap, 1 when
    // it uses userImmediateTap.
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 2u);
    EXPECT_EQ(e.getTerminal().getPrimitiveID(), reader);
    EXPECT_EQ(e.getTerminal().getRawDataWidth(), 4u);
    EXPECT_EQ(e.getTerminal().getStreamFlavor(), e.getInputStreamFlavor());
}

INSTANTIATE_TEST_SUITE_P(AllBoards, OnDemandOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// Fills twice with the same non-zero argument, first with a local runtime and then with a remote
// one, so that the runtime alone accounts for the different reader.
TEST_F(AIDataPaths, AUserTapServesForANonZero6284UnlessTheRuntimeIsRemote) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    uint32_t reader = immediate(1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.userImmediateTap.primitiveID);
    EXPECT_EQ(e.userImmediateTap.settings.scanSizeInBytes, 4u);
    EXPECT_EQ(e.userImmediateTap.settings.untimedFlag, 1u);
    // The immediate tap remains committed beneath the user tap and carries the reader's process
    // id.
    EXPECT_EQ(e.immediateTap.settings.readerProcessID, 4242u);
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 1u);
    EXPECT_EQ(committed(),
              (std::vector<uint32_t>{e.immediateTap.primitiveID, e.userImmediateTap.primitiveID}));

    // From here the user tap must go: the second fill has to remove the one committed by the
    // first, not just return another id.
    mFacade.runtime().setRemote(1, u"far");
    reader = immediate(1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.immediateTap.primitiveID);
    EXPECT_EQ(callsFor(e.userImmediateTap.primitiveID).back().first, tCall::kRemove);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.immediateTap.primitiveID});
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 2u);
}

TEST_F(AIDataPaths, TheDMAFormNeedsTimingAndTakesItsOwnUserTap) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    // The DMA flag is set without timing, which is refused before anything is committed. The error
    // stays in mStatus until it is cleared, so the next fill needs the clear below.
    immediate(0, 1, false);
    EXPECT_EQ(mStatus.code, -200734);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kImmediateDMANotTimedLine);
    EXPECT_TRUE(committed().empty());
    mStatus.clear();
    // The first argument is 0, yet the reader still gets a user tap: on the DMA form a non-zero
    // 6284 is not needed for it.
    const uint32_t reader = immediate(0, 1, true, false, 7, 2);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.userImmediateDMATap.primitiveID);
    EXPECT_EQ(mLinkedDMA, 1u);
    EXPECT_EQ(e.immediateDMATap.settings.untimedFlag, 0u);
    EXPECT_EQ(e.immediateDMATap.settings.modelValid, 1u);  // 4-byte transfers of 2-byte samples
    // 1 / 1000 s in 64.64 on the reader.
    EXPECT_EQ(e.userImmediateDMATap.settings.samplePeriod.high, 0u);
    // The low half counts in units of 2^-64 s: 2^64 / 1000 is 18446744073709551.616, which rounds
    // up to the value here.
    EXPECT_EQ(e.userImmediateDMATap.settings.samplePeriod.low, 18446744073709552ull);
}

TEST_F(AIDataPaths, ALinkChangeIsCommittedWithLinksModified) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    // Four fills with links 7, 7, 8 and none. The first is an add and carries no flag although its
    // link is new. The repeat of 7 is a plain update, while the changes to 8 and then to none are
    // updates with the flag set. Dropping a link therefore counts as a change.
    immediate(0, 0, true, false, 7, 2);
    immediate(0, 0, true, false, 7, 2);
    immediate(0, 0, true, false, 8, 2);
    immediate(0, 0, true, false, 0xFFFFFFFF, 0);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(
        callsFor(e.immediateTap.primitiveID),
        (std::vector<std::pair<tCall, uint32_t>>{
            {tCall::kAdd, 0}, {tCall::kUpdate, 0}, {tCall::kUpdate, 1}, {tCall::kUpdate, 1}}));
    EXPECT_EQ(e.immediateTap.settings.linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(e.getLastLinkedPrimitiveID(), 0xFFFFFFFFu);
}

TEST_F(AIDataPaths, SinglePointRaises8941AndCommitsTheWaitForNextSampleClock) {
    setUp("PCI-Z880");
    auto& e = *mExpert;
    // Starts below 10 so that the raise by the fill is visible. The 33 in 8942 must instead pass
    // through unchanged, both to the tap and to the wait primitive.
    timingU32(8941).setCoercedValue(5, mStatus);
    timingU32(8942).setCoercedValue(33, mStatus);
    e.attribute8985().setCoercedValue(1, mStatus);
    immediate(0, 0, true, true);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(timingU32(8941).peekCoercedValue(), 10u);
    const auto& tap = e.immediateTap.settings;
    EXPECT_EQ(tap.usesWaitForNextSampleClock, 1u);
    EXPECT_EQ(tap.modelValid, 0u);
    EXPECT_EQ(tap.attribute8941Value, 10u);
    EXPECT_EQ(tap.attribute8942Value, 33u);
    EXPECT_EQ(tap.attribute8985Flag, 1u);
    EXPECT_EQ(tap.attribute8754Code, 2u);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12523);
    const auto& wait = e.waitForNextSampleClock.settings;
    EXPECT_EQ(wait.attribute8941Value, 10u);
    EXPECT_EQ(wait.attribute8942Value, 33);
    EXPECT_EQ(callsFor(e.waitForNextSampleClock.primitiveID),
              (std::vector<std::pair<tCall, uint32_t>>{{tCall::kAdd, 0}}));
    auto* expert = e.getWaitForNextSampleClockExpert();
    ASSERT_NE(expert, nullptr);
    // A second fill must reuse the wait expert and its primitive: the pointer stays the same and
    // the history grows from the one add to two calls.
    immediate(0, 0, true, true);
    EXPECT_EQ(e.getWaitForNextSampleClockExpert(), expert);  // made once
    EXPECT_EQ(callsFor(e.waitForNextSampleClock.primitiveID).size(), 2u);
}

TEST_F(AIDataPaths, APollingWaitTheSampleClockCannotGiveIsRefusedOnlyWhenRequested) {
    setUp("PCI-Z880");
    auto& e = *mExpert;
    // Setting the default and then the state is how these tests imitate a value the user has asked
    // for. The state decides the outcome here: 12523 is refused as kStateRequested, but replaced
    // by 12524 as kStateUserSet further down.
    e.waitMode().setDefault(12523, mStatus);
    e.waitMode().setState(nQEXP200::iAttribute::kStateRequested);
    dynamic_cast<nQEXP200::tAttribute<int32_t>&>(
        *e.getTimingExpert()->queryTimingAttributePtr(8943, mStatus))
        .setCoercedValue(12525, mStatus);
    immediate(0, 0, true, true);
    EXPECT_EQ(mStatus.code, -200989);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kSinglePointWaitModeLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{166, 83, 166, 83}));
    EXPECT_TRUE(committed().empty());
    mStatus.clear();
    // The 12525 in 8943 is left as it was, so the state is the one input that differs from the
    // refused fill.
    e.waitMode().setState(nQEXP200::iAttribute::kStateUserSet);
    immediate(0, 0, true, true);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12524);
    EXPECT_EQ(e.waitForNextSampleClock.settings.waitModeCode, 2);
}

// Seconds become milliseconds, held within 0 and 4294967295. For example, 0.0004 s is 0.4 ms and
// gives 0, while 5e6 s is 5000000000 ms and stops at the top. NaN fits no range and is expected to
// give 0.
TEST(AISleepTime, IsWholeMillisecondsWithinThirtyTwoBits) {
    const std::pair<double, uint32_t> cases[] = {
        {1.5, 1500},       {0.0004, 0},
        {-2.0, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
        {5e6, 0xFFFFFFFF}, {std::numeric_limits<double>::infinity(), 0xFFFFFFFF},
    };
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(nQVELX100::sleepTimeMilliseconds(seconds), milliseconds) << seconds;
}

// ---- the kernel-buffer path ------------------------------------------------------------

TEST_F(AIDataPaths, KernelBufferConditionWordsAndThresholdFollowTheMemory) {
    struct tCase {
        const char* model;
        uint64_t bufferSize;
        int32_t condition;
        int32_t a, b;
        // Counted in samples, not bytes: with 2-byte samples the 4096-byte mark gives 2048 and the
        // 32 reserved bytes give 16.
        uint32_t threshold;
    };
    // Z820 keeps its samples in the FIFO: half of 1 MB in samples is 262144; Z840 has onboard
    // memory with its 4096-byte mark and 32 reserved bytes.
    const tCase cases[] = {
        {"PCI-Z820", 1000, 10241, 0, 0, 2},
        {"PCI-Z820", 200000, 10237, 1, 1, 262144},
        {"PCI-Z840", 1000, 10241, 0, 0, 16},
        {"PCI-Z840", 200000, 10237, 1, 1, 2048},
    };
    // The cases share one test body, so each pass builds its own board and expert and takes them
    // down at the end.
    for (const tCase& c : cases) {
        setUp(c.model);
        auto& e = *mExpert;
        e.bufferSize().setCoercedValue(c.bufferSize, mStatus);
        const tAIBufferedPathFigures figures = figuresOfTwoChannels();
        // Goes in as 0 with the flag false, so the fill has to choose the condition and hand it
        // back: 10241 for the buffer of 1000 and 10237 for that of 200000.
        int32_t condition = 0;
        const uint32_t reader = e.fillKernelBufferPath(figures, false, condition, mStatus);
        ASSERT_EQ(mStatus.code, 0) << c.model;
        EXPECT_EQ(condition, c.condition) << c.model << " " << c.bufferSize;
        const auto& fifo = e.deviceFIFO.settings;
        EXPECT_EQ(fifo.requestMode, c.a);
        EXPECT_EQ(fifo.requestSubMode, c.b);
        EXPECT_EQ(fifo.transferRequestSize, c.threshold) << c.model << " " << c.bufferSize;
        EXPECT_EQ(fifo.transferKind, 1u);
        const auto& user = e.userModeStream.settings;
        EXPECT_EQ(reader, e.userModeStream.primitiveID);
        // The ids form the chain that the samples follow: the interrupt tap names the FIFO and the
        // kernel stream, and the user stream names the kernel stream. A wrong id here would leave
        // the reader on a stream that nothing fills.
        EXPECT_EQ(user.getKernelPrimitiveID(), e.kernelModeStream.primitiveID);
        // An aggregate is one scan of all channels, 4 bytes here, so the buffer size goes in as it
        // is, without being multiplied by the channel count.
        EXPECT_EQ(user.getMainBufferSizeInSampleAggregates(), c.bufferSize);
        EXPECT_EQ(user.getSampleAggregateSizeInBytes(), 4u);
        EXPECT_EQ(user.getAccessorDeployment(), 1u);
        EXPECT_EQ(user.getPreReferenceTriggerSampleAggregates(), 10u);
        EXPECT_EQ(user.getTotalSampleAggregatesToAcquire(), 100u);
        EXPECT_EQ(user.getSampleAggregatesPerSecond(), 5000.0);
        EXPECT_EQ(user.getAcceptChangesCount(), 1u);
        EXPECT_EQ(e.kernelModeStream.settings.getAccessorDeployment(), 1u);
        EXPECT_EQ(e.interruptTap.settings.kernelBufferPrimitiveID, e.kernelModeStream.primitiveID);
        EXPECT_EQ(e.interruptTap.settings.fifoPrimitiveID, e.deviceFIFO.primitiveID);
        EXPECT_EQ(committed(),
                  (std::vector<uint32_t>{e.interruptTap.primitiveID, e.userModeStream.primitiveID,
                                         e.kernelModeStream.primitiveID}));
        EXPECT_EQ(nQEXP200::testing::streamModeOf(e.getBufferInputStreamFlavor()), 77u);
        EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 1u);
        EXPECT_EQ(e.getTerminal().getPrimitiveID(), reader);
        // Puts the fixture back to where the framework left it before the test body, because the
        // next setUp needs a fresh base. It also runs after the last case, so that the framework's
        // own TearDown finds a base that is set up.
        TearDown();
        tAIBoardFixture::SetUp();
    }
}

TEST_F(AIDataPaths, KernelBufferTotalsDoNotWrapAndAChannelConditionIsRefusedOnOnboardMemory) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    const tAIBufferedPathFigures figures = figuresOfTwoChannels();
    // 2^63 samples on two channels would wrap to 0 and pass for a small buffer.
    e.bufferSize().setCoercedValue(uint64_t{1} << 63, mStatus);
    int32_t condition = 0;
    e.fillKernelBufferPath(figures, false, condition, mStatus);
    // The condition is chosen even though the fill then fails on the size, which is how the test
    // sees that the total of both channels did not wrap.
    EXPECT_EQ(condition, 10237);
    EXPECT_EQ(mStatus.code, -50175);  // the buffer does not fit the stream's 32 bits
    mStatus.clear();
    // A size that fits again, so that the condition passed in with the flag true is what gets
    // refused.
    e.bufferSize().setCoercedValue(1000, mStatus);
    condition = 10237;
    e.fillKernelBufferPath(figures, true, condition, mStatus);
    EXPECT_EQ(mStatus.code, -200452);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kOnboardConditionLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{1, kNewline, 43}));
    EXPECT_TRUE(committed().empty());
}

// ---- the DMA path -------------------------------------------------------------------------

TEST_F(AIDataPaths, DMACallsTheExpertInOrderAndTakesItsChosenSize) {
    setUp("PCI-Z890");  // custom thresholds
    auto& e = *mExpert;
    // A default of 0 in a state that is not requested leaves the size to the DMA expert, which
    // answers with the 4096 of the record.
    e.bufferSize().setDefault(0, mStatus);
    auto& record = dmaRecord();
    // The record supplies the fake expert's answers. The three ids differ so that a mix-up between
    // the stream and the two transfer primitives would show in the tap's settings.
    record.chosenBufferSize = 4096;
    record.streamPrimitiveID = 501;
    record.transferPrimitiveID0 = 502;
    record.transferPrimitiveID1 = 503;
    // Drops what was recorded before the fill, since the checks below address the operations by
    // their position.
    record.operations.clear();
    const tAIBufferedPathFigures figures = figuresOfTwoChannels();
    int32_t condition = 10237;
    uint32_t threshold = 100;
    const uint32_t reader = e.fillDMAPath(figures, condition, threshold, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, 501u);
    // The slots are compared as an ordered list, so moving, adding or dropping a call to the DMA
    // expert fails here. The indexes used below count in this list: [4] is slot 16 with the rate
    // and [8] is slot 52 with the stream mode.
    EXPECT_EQ(record.slots(), (std::vector<uint32_t>{38, 6, 10, 12, 16, 50, 14, 57, 52, 22, 28, 48,
                                                     53, 8, 45, 18, 43, 42, 4}));
    EXPECT_EQ(record.operations[0].value, 1u);  // not onboard-only
    EXPECT_EQ(record.operations[4].rate, 5000.0);
    EXPECT_EQ(record.operations[8].value, 77u);
    EXPECT_EQ(record.configuration.getVersion(), 1u);
    EXPECT_EQ(record.configuration.attributes(),
              (std::map<uint32_t, uint32_t>{{0, 4}, {2, 4}, {3, 4}, {0x10001, 0x10005}}));
    EXPECT_EQ(e.bufferSize().peekCoercedValue(), 4096u);
    const auto& tap = e.dmaTap.settings;
    EXPECT_EQ(tap.fifoPrimitiveID, e.deviceFIFO.primitiveID);
    // Mind the crossing: the coordinator is transfer primitive 1 and the buffer's DMA tap is
    // transfer primitive 0.
    EXPECT_EQ(tap.transferCoordinatorPrimitiveID, 503u);
    EXPECT_EQ(tap.bufferDMATapPrimitiveID, 502u);
    EXPECT_EQ(tap.finiteTransferFlag, 1u);
    EXPECT_EQ(tap.bulkTransferFlag, 0u);
    const auto& fifo = e.deviceFIFO.settings;
    EXPECT_EQ(fifo.requestMode, 1);
    EXPECT_EQ(fifo.transferKind, 2u);
    // The sum is 101 * 2 / 4 = 50.5, and the half word is dropped.
    EXPECT_EQ(fifo.dmaRequestThreshold, 50u);  // (100 + 1) samples of 2 bytes in 4-byte words
    EXPECT_EQ(fifo.modelFIFOOption, 1u);
    // The caller's threshold and condition must come back as they went in; the converted word
    // count belongs to the FIFO's settings alone.
    EXPECT_EQ(threshold, 100u);
    EXPECT_EQ(condition, 10237);
    EXPECT_EQ(callsFor(e.dmaTap.primitiveID),
              (std::vector<std::pair<tCall, uint32_t>>{{tCall::kAdd, 0}}));
    // A given size goes to the expert; a threshold at the top of 32 bits does not wrap.
    e.bufferSize().setDefault(1000, mStatus);
    e.bufferSize().setState(nQEXP200::iAttribute::kStateRequested);
    threshold = 0xFFFFFFFF;
    record.operations.clear();
    e.fillDMAPath(figures, condition, threshold, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // With a requested size, slot 17 takes the position that slot 48 had in the first fill, and it
    // carries the 1000.
    EXPECT_EQ(record.operations[11].slot, 17u);
    EXPECT_EQ(record.operations[11].value, 1000u);
    // One more than 0xFFFFFFFF is 2^32, and 2^32 * 2 / 4 is 2^31. In 32 bits the sum would have
    // become 0 and the threshold with it.
    EXPECT_EQ(e.deviceFIFO.settings.dmaRequestThreshold, 0x80000000u);
    EXPECT_EQ(callsFor(e.dmaTap.primitiveID).back(), std::make_pair(tCall::kUpdate, 1u));
}

TEST_F(AIDataPaths, DMAReportsOnboardOnlyAndBlockMultipleFaults) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    e.bufferSize().setCoercedValue(1000, mStatus);
    tAIBufferedPathFigures figures = figuresOfTwoChannels();
    figures.pretriggerSamples = 0;
    uint32_t threshold = 0;
    // 12546 is the condition under which the samples stay in onboard memory. The first fill fails
    // for having no samples before the trigger, the second for having too many samples.
    int32_t condition = 12546;
    e.fillDMAPath(figures, condition, threshold, mStatus);
    EXPECT_EQ(mStatus.code, -200864);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kOnboardNoPretriggerLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus),
              (std::vector<uint32_t>{1, kNewline, 43, 36, kNewline, 43, 36}));
    mStatus.clear();
    figures.pretriggerSamples = 10;
    // Memory bytes over the 4 bytes of a scan is the number of scans that fit, and one more is the
    // smallest count that must fail. Taking that one away below tests the exact limit from the
    // other side.
    figures.samplesPerChannel = (e.getOnboardMemoryBytes() / 4) + 1;
    e.fillDMAPath(figures, condition, threshold, mStatus);
    EXPECT_EQ(mStatus.code, -200865);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kOnboardTooManySamplesLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus),
              (std::vector<uint32_t>{1, kNewline, 43, 36, kNewline, 51, kNewline, 263, kNewline, 43,
                                     36}));
    mStatus.clear();
    figures.samplesPerChannel -= 1;  // fits: onboard only, with its stream mode
    e.fillDMAPath(figures, condition, threshold, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(e.dmaTap.settings.bulkTransferFlag, 1u);
    EXPECT_EQ(e.deviceFIFO.settings.requestMode, 3);
    // Onboard-only changes this attribute to 0x10004, where the DMA test with condition 10237 has
    // 0x10005.
    EXPECT_EQ(dmaRecord().configuration.attributes().at(0x10001), 0x10004u);
    EXPECT_EQ(e.bufferSize().peekCoercedValue(), 0u);  // the expert's choice
    // The successful fill replaced the size with 0, so it is set again before the block multiple
    // is tried. The condition also leaves 12546, which keeps the onboard checks out of this case.
    e.bufferSize().setCoercedValue(1000, mStatus);
    figures.blockMultiple = 3;
    condition = 10241;
    e.fillDMAPath(figures, condition, threshold, mStatus);
    EXPECT_EQ(mStatus.code, -200877);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kBlockMultipleLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{166, 36, 84}));
}

TEST_F(AIDataPaths, EachPathWithdrawsTheOthers) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    e.bufferSize().setCoercedValue(1000, mStatus);
    tAIBufferedPathFigures figures;
    figures.channelCount = 1;
    figures.bytesPerScan = 2;
    figures.sampleRate = 5000.0;
    uint32_t threshold = 0;
    int32_t condition = 10241;
    // Starts with two taps committed, the immediate and the user one, so the DMA fill has to
    // withdraw both. The paths then follow one another on the same expert, and each check lists
    // exactly what the latest fill committed.
    immediate(1);
    e.fillDMAPath(figures, condition, threshold, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.dmaTap.primitiveID});
    e.fillKernelBufferPath(figures, false, condition, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(dmaRecord().slots().back(), 46u);  // the DMA transfer let go with its tap
    EXPECT_EQ(committed(),
              (std::vector<uint32_t>{e.interruptTap.primitiveID, e.userModeStream.primitiveID,
                                     e.kernelModeStream.primitiveID}));
    // Called without the 6284 argument, so a single tap is expected, and both streams and the
    // interrupt tap must be gone.
    immediate();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.immediateTap.primitiveID});
}

// ---- the reader's wait --------------------------------------------------------------------

TEST_F(AIDataPaths, TheWaitModeGivesTheReadersBehaviour) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    auto& user = e.userModeStream.settings;
    // 0.25 s becomes the 250 ms expected in the user stream's settings.
    e.sleepTime().setDefault(0.25, mStatus);
    // Not chosen: a buffered reader sleeps.
    e.applyWaitMode(2, true, 10204, false, 10388, mStatus);
    EXPECT_EQ(user.getBehavior(), 3u);
    EXPECT_EQ(user.getSleepTime(), 250u);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12547);
    e.waitMode().setDefault(12524, mStatus);
    e.waitMode().setState(nQEXP200::iAttribute::kStateRequested);
    // With 10054 in place of 10204 the wait goes to the DMA expert, as value 4 in slot 54, and not
    // to the user stream's settings.
    e.applyWaitMode(2, true, 10054, false, 10388, mStatus);
    EXPECT_EQ(dmaRecord().operations.back().slot, 54u);
    EXPECT_EQ(dmaRecord().operations.back().value, 4u);
    // 12523 is accepted for single-point reads, but a buffered reader that requests it is refused.
    e.waitMode().setDefault(12523, mStatus);
    e.waitMode().setState(nQEXP200::iAttribute::kStateRequested);
    e.applyWaitMode(2, true, 10204, false, 10388, mStatus);
    EXPECT_EQ(mStatus.code, -200691);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kBufferedWaitModeLine);
    mStatus.clear();
    // The sleeping mode was the unrequested choice in the first call. Requested here with 0 as the
    // first argument and 10264 as the third, it is refused with an error of its own.
    e.waitMode().setDefault(12547, mStatus);
    e.waitMode().setState(nQEXP200::iAttribute::kStateRequested);
    e.applyWaitMode(0, true, 10264, false, 10388, mStatus);
    EXPECT_EQ(mStatus.code, -200924);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kSleepWaitModeLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus),
              (std::vector<uint32_t>{36, 197, 43, 83, 43, 83, 43, 83}));
}

}  // namespace
