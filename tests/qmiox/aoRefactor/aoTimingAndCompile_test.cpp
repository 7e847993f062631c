// The AO timing expert and the AO device expert's analysis and compile, on every board with
// analog output: rate limits per channel count, warnings, sample counts, trigger fields, the
// timing settings' life, queries and export, control contributions, the update-rate strategy
// on a committed task, the channels' agreement and the buffer, onboard-buffer and transfer
// decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "qmiox/ao/tAODeviceExpert.h"
#include "qmiox/aoRefactor/aoTaskFixture.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tRouteTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::tName;
using nQVELX100::tAODeviceExpert;
using nQVELX100::tAORefactorChannelExpert;
using nQVELX100::tAORefactorDeviceExpert;
using nQVELX100::tAORefactorTimingExpert;
using Op = nQRTL100::tControlOperation;
using tCall = nQRTX220::testing::tCall;

using namespace nQVELRU_TEST::aoTask;

// Checks what analysis and compile leave behind, one board per instance. A test builds a task,
// sets attributes and runs both steps, then reads the timing record, the runtime's recorded calls
// or the status's code, line and items. Cases that need a clean start call build again, since
// attributes and settings otherwise carry over from one compile to the next.
class AOTask : public nQVELRU_TEST::tAOTaskFixture {};

// Only boards with an analog output record are listed, because ao() dereferences that record
// unchecked. A model called PCI-Z850 shows up in test names as PCI_Z850.
INSTANTIATE_TEST_SUITE_P(Boards, AOTask,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(true)),
                         nQVELRU_TEST::aoBoardName);

// ---- the update rate ------------------------------------------------------------------------

TEST_P(AOTask, TheFastestRateFollowsTheChannelCountAndBothFormsOfTheRefusal) {
    // The board's own limit: the rate at the smallest update divisor in its record.
    const double fastest = kTimebase / ao().updateDivisor.fastest;
    for (uint32_t n = 1; n <= boardChannels(); ++n) {
        SCOPED_TRACE(n);
        // The channels need 3n + 2 ticks between updates: 5 ticks or 4 MS/s for one channel, 14
        // ticks or about 1.43 MS/s for four.
        const double channelLimit = kTimebase / (3 * n + 2);
        build(n);
        timed();
        setTiming<double>(4932, 1000.0);
        ASSERT_EQ(analyzeAndCompile(), 0);
        // 8904 reports the tighter of the two limits, whichever it is on this board.
        EXPECT_DOUBLE_EQ(timingAttribute<double>(8904).peekCoercedValue(),
                         std::min(channelLimit, fastest));

        // One divisor short of what the channels allow, asked as a rate.
        build(n);
        timed();
        // For one channel this is 2e7 / 4 = 5 MS/s against the 4 MS/s allowed.
        setTiming<double>(4932, kTimebase / (3 * n + 1));
        // Passing the channel limit is an error even on a board whose own fastest rate is lower
        // still; passing only the board's rate gives a warning, as the next test shows.
        EXPECT_EQ(analyzeAndCompile(), -200332);
        EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kRateTooHighLine);
        EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{43, 83, 136, 45}));
        EXPECT_EQ(propertyID(mStatus, 0), 4932u);
        // Item 83 holds the value asked for, 136 the highest rate for these channels and 45 the
        // channel count.
        EXPECT_DOUBLE_EQ(intrinsic<double>(mStatus, 83), kTimebase / (3 * n + 1));
        EXPECT_DOUBLE_EQ(intrinsic<double>(mStatus, 136), channelLimit);
        EXPECT_EQ(intrinsic<uint32_t>(mStatus, 45), n);

        // And as a divisor: the smallest divisor the channels allow comes with it.
        build(n);
        timed();
        // With two channels this asks for divisor 7, and item 116 must name 8. The report then
        // points at 6379 rather than 4932, so the user sees the attribute that was actually set.
        setTiming<uint32_t>(6379, 3 * n + 1);
        EXPECT_EQ(analyzeAndCompile(), -200332);
        EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kDivisorTooSmallLine);
        EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{43, 83, 116, 136, 45}));
        EXPECT_EQ(propertyID(mStatus, 0), 6379u);
        EXPECT_EQ(intrinsic<uint32_t>(mStatus, 83), 3 * n + 1);
        EXPECT_EQ(intrinsic<uint32_t>(mStatus, 116), 3 * n + 2);
        EXPECT_EQ(intrinsic<uint32_t>(mStatus, 45), n);
    }
}

TEST_P(AOTask, ARateAboveTheFastestWarnsOnlyIntoAnEmptyStatus) {
    const double fastest = kTimebase / ao().updateDivisor.fastest;
    // kTimebase / 5 is the one-channel limit, 3 * 1 + 2 ticks. Where the board is at least that
    // fast, no rate can pass the board's limit without first being refused for the channels.
    if (fastest >= kTimebase / 5) GTEST_SKIP() << "the channel limit comes first on this board";
    build(1);
    timed();
    // The value has to lie between the board's fastest rate and the 4 MS/s channel limit, or the
    // test would see no warning or an error instead.
    setTiming<double>(4932, 3e5);
    EXPECT_EQ(analyzeAndCompile(), 200040);
    EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kRateAboveMaximumLine);
    EXPECT_DOUBLE_EQ(timingAttribute<double>(8904).peekCoercedValue(), fastest);

    // The same over-fast rate is compiled again, this time into a status that already holds a
    // warning, and the earlier one must survive. The two steps are called directly because
    // analyzeAndCompile would start with an empty status.
    mStatus = nQSTAT100::tStatus2();
    nQVELR100::setWarning(mStatus, 1234, "test", 1);
    impl().analyzeChannels(mStatus);
    impl().compile(mStatus);
    EXPECT_EQ(mStatus.code, 1234);
}

TEST_P(AOTask, TheStrategyAppliesARateWrittenOnTheCommittedTaskWithOneControl) {
    build(1);
    timed();
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& rate = timingAttribute<double>(4932);
    auto* strategy = timing().getUpdateRateStrategy();
    ASSERT_NE(strategy, nullptr);
    // The strategy hangs on the rate attribute itself; this link is how a later write to the rate
    // reaches the timing part without a recompile.
    EXPECT_EQ(rate.getCommittalStrategy(), strategy);
    EXPECT_EQ(*strategy->getControlOperation(), (Op{timingID(), 257}));

    mFacade.setCommitted(true);
    // The runtime's answer to control 257 has to be in place before the write that sends it, and
    // the call record is cleared so that the compile's own calls are not counted.
    runtime().setControlOutput(timingID(), 257, {1, 0, 0, 0});
    runtime().clearCalls();
    request<double>(rate, 1e5);
    std::vector<std::vector<uint8_t>> controls;
    for (const auto& call : runtime().calls())
        if (call.call == tCall::kControl) controls.push_back(call.input);
    // The input is the new divisor as four bytes, lowest first: 2e7 / 1e5 = 200. The outer list
    // has one entry, so a second control would fail the comparison too.
    EXPECT_EQ(controls, (std::vector<std::vector<uint8_t>>{{200, 0, 0, 0}}));
    EXPECT_DOUBLE_EQ(rate.peekCoercedValue(), 1e5);
    // The divisor attribute has to follow the rate, or the two would describe different update
    // clocks.
    EXPECT_EQ(timingAttribute<uint32_t>(6379).peekCoercedValue(), 200u);

    // A recompile replaces the strategy.
    ASSERT_EQ(analyzeAndCompile(), 0);
    // Attribute and expert must name the same strategy after the recompile. The pointer taken
    // earlier in the test is not used for this, as it belongs to the previous compile.
    EXPECT_EQ(rate.getCommittalStrategy(), timing().getUpdateRateStrategy());
}

TEST_P(AOTask, ATaskNoLongerOnTheOnboardUpdateClockKeepsNoStrategy) {
    build(1);
    timed();
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& rate = timingAttribute<double>(4932);
    ASSERT_NE(timing().getUpdateRateStrategy(), nullptr);
    const uint32_t withdrawn = timingID();

    // Leaving the sample clock withdraws the timing settings, so the strategy has to disappear
    // from both places that hold it: the expert and the rate attribute.
    setTiming<int32_t>(4935, kOnDemand);
    ASSERT_EQ(analyzeAndCompile(), 0);
    ASSERT_EQ(timing().getSettingsManager().committed, 0u);
    EXPECT_EQ(timing().getUpdateRateStrategy(), nullptr);
    EXPECT_EQ(rate.getCommittalStrategy(), nullptr);

    // A rate written on the committed task sends nothing to the withdrawn timing part.
    mFacade.setCommitted(true);
    runtime().setControlOutput(withdrawn, 257, {1, 0, 0, 0});
    // With the record cleared, the empty list below speaks for this one write and not for the
    // calls made while compiling.
    runtime().clearCalls();
    request<double>(rate, 1e5);
    EXPECT_TRUE(runtimeCalls(tCall::kControl, withdrawn).empty());
}

// ---- counts, triggers, settings -------------------------------------------------------------

TEST_P(AOTask, SampleCountsForEachKindOfTask) {
    // k is the largest sample count of one segment and repeat the largest number of segments, both
    // from the board's own record.
    const uint32_t k = ao().sampleCountLimits.maximum;
    const uint32_t repeat = ao().repeatLimits.maximum;
    // A finite buffered count is split into segments of k with the rest in the last one: k + 6
    // gives two segments, the last of 6. An exact 2k gives two segments with a last one of k, not
    // 0, and 100 fits in one segment, where the segment size stays 0. The other rows have no count
    // to split and take k - 1 samples and repeat - 1 segments.
    const struct {
        const char* name;
        int32_t acquisition;
        int32_t timingType;
        uint32_t value8608;
        uint64_t samples;
        // At 0 the buffer attribute 6253 is left unset.
        uint64_t buffer;
        // Expected lastSegmentSamples, segmentSamples and segmentCount, in that order.
        uint32_t first, chunk, chunks;
    } cases[] = {
        {"finite", kFinite, kSampleClock, 0, 100, 1000, 100, 0, 1},
        // An even count: the older boards write whole pairs of samples.
        {"finite in chunks", kFinite, kSampleClock, 0, uint64_t{k} + 6, 1000, 6, k, 2},
        {"finite whole chunks", kFinite, kSampleClock, 0, 2 * uint64_t{k}, 1000, k, k, 2},
        {"finite without buffer", kFinite, kSampleClock, 0, 100, 0, k - 1, k - 1, repeat - 1},
        {"continuous", kContinuous, kSampleClock, 0, 100, 1000, k - 1, k - 1, repeat - 1},
        {"single point", kSinglePoint, kSampleClock, 0, 100, 0, k - 1, k - 1, repeat - 1},
        {"on demand as timed", kFinite, kOnDemand, 1, 100, 0, k - 1, k - 1, repeat - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not every board offers hardware-timed single point.
        if (c.acquisition == kSinglePoint && ao().hardwareTimedSinglePointFlag == 0) continue;
        build(1);
        setTiming<int32_t>(4935, c.timingType);
        setTiming<int32_t>(4864, c.acquisition);
        setTiming<uint64_t>(4880, c.samples);
        setTiming<uint32_t>(8608, c.value8608);
        if (c.buffer != 0) setDevice<uint64_t>(6253, c.buffer);
        ASSERT_EQ(analyzeAndCompile(), 0);
        // Holds for the on-demand row as well, because 8608 set to 1 makes the task count as
        // hardware timed.
        EXPECT_EQ(timing().getHardwareTimedFlag(), 1u);
        EXPECT_EQ(record().lastSegmentSamples, c.first);
        EXPECT_EQ(record().segmentSamples, c.chunk);
        EXPECT_EQ(record().segmentCount, c.chunks);
        EXPECT_EQ(record().notFinite, c.acquisition == kFinite ? 0 : 1);
        EXPECT_EQ(record().outputBufferNotEmpty, c.buffer != 0 ? 1 : 0);
        // No row sets a rate, so this is the default of 1000 samples per second: 2e7 / 1000.
        EXPECT_EQ(record().sampleClockDivisor, 20000u);
        EXPECT_EQ(timing().getSettingsManager().settings.wordB, 0u);
        EXPECT_EQ(runtime().addedSettings().count(timingID()), 1u);
    }

    // Finite counts outside what the board repeats are refused; nothing is committed.
    build(1);
    timed(kFinite);
    setTiming<uint64_t>(4880, 1);
    // The table shows that a finite task without a buffer takes k - 1 whatever count of 100 it was
    // given, so the buffer is asked for here to bring the count of 1 into play.
    setDevice<uint64_t>(6253, 1000);
    EXPECT_EQ(analyzeAndCompile(), -200077);
    EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kSamplesOutOfRangeLine);
    // The refusal must come before the timing settings reach the runtime, or a rejected task would
    // leave a part behind.
    EXPECT_EQ(runtime().addedSettings().count(timingID()), 0u);
}

TEST_P(AOTask, TriggersOfAnUntimedTaskAreRefusedAndATimedOneFillsTheTriggerFields) {
    const struct {
        nQATTR100::tAttributeID type;
        int32_t value;
        uint32_t line;
    } cases[] = {{5011, 10150, tAORefactorTimingExpert::kStartTriggerUntimedLine},
                 {4966, 10152, tAORefactorTimingExpert::kPauseTriggerUntimedLine}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        build(1);
        // The timing type is left alone, so the task is still untimed when its trigger is set.
        setTiming<int32_t>(c.type, c.value);
        EXPECT_EQ(analyzeAndCompile(), -200262);
        EXPECT_EQ(mStatus.getLine(), c.line);
        // Two pairs of property and value: the trigger type first, then the timing type 4935 it
        // conflicts with.
        EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{43, 83, 43, 83}));
        EXPECT_EQ(propertyID(mStatus, 0), c.type);
        EXPECT_EQ(propertyID(mStatus, 1), 4935u);
    }

    // No trigger is set on this task, so the fields must show the untriggered state: both
    // noStartTrigger flags on, the C and D fields off.
    build(1);
    timed();
    ASSERT_EQ(analyzeAndCompile(), 0);
    EXPECT_EQ(record().timingCommitted, 1);
    EXPECT_EQ(record().noStartTriggerA, 1);
    EXPECT_EQ(record().noStartTriggerB, 1);
    EXPECT_EQ(record().startTriggerC, 0);
    EXPECT_EQ(record().startTriggerD, 0);
    // The start delay of 2 ticks, the board's smallest.
    EXPECT_EQ(record().startTriggerVerification, 2u);
}

TEST_P(AOTask, OnDemandAndSinglePointConflictsAreRefused) {
    build(1);
    timed();
    // 8608 belongs with on-demand timing; together with the sample clock it is an error.
    setTiming<uint32_t>(8608, 1);
    EXPECT_EQ(analyzeAndCompile(), -200831);
    EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kSignalWithoutOnDemandLine);

    // A plain return rather than a skip, since the first half of the test has already been checked
    // on this board.
    if (ao().hardwareTimedSinglePointFlag == 0) return;
    build(1);
    // The timing type stays on demand here, and hardware-timed single point cannot run that way.
    setTiming<int32_t>(4864, kSinglePoint);
    EXPECT_EQ(analyzeAndCompile(), -200997);
    EXPECT_EQ(mStatus.getLine(), tAORefactorTimingExpert::kOnDemandSinglePointLine);
    EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{166, 83, 0, 166, 83}));
}

TEST_P(AOTask, TimingSettingsAreAddedUpdatedAndWithdrawnWhenNoLongerTimed) {
    build(1);
    timed();
    ASSERT_EQ(analyzeAndCompile(), 0);
    const auto& added = runtime().addedSettings();
    ASSERT_EQ(added.count(timingID()), 1u);
    EXPECT_EQ(added.at(timingID()).supervisor, "nQVELR100::tAOTimingSupervisor");
    EXPECT_EQ(added.at(timingID()).environment, (nQRTX220::testing::tEnvironment{2, 0, {}}));
    const auto& identifier = timing().getSettingsManager().settings.identifier;
    EXPECT_EQ(identifier,
              nQRTL100::tGeneralIdentifier(nQVELRU_TEST::kAODev1, "AOTiming", 0, mStatus));
    // Compiling again keeps the timing part's id and updates it in place. The expected list has
    // one element, a linksModified of 0, and is not an empty list: exactly one update, with no
    // link changed.
    ASSERT_EQ(analyzeAndCompile(), 0);
    EXPECT_EQ(runtimeCalls(tCall::kUpdate, timingID()), std::vector<uint32_t>{0});

    setTiming<int32_t>(4935, kOnDemand);
    ASSERT_EQ(analyzeAndCompile(), 0);
    // The part is removed once, and timingID() still gives the id it had, which is what lets the
    // test look the removal up.
    EXPECT_EQ(runtimeCalls(tCall::kRemove, timingID()).size(), 1u);
    EXPECT_EQ(timing().getSettingsManager().committed, 0u);
    EXPECT_EQ(timing().getHardwareTimedFlag(), 0u);
}

TEST_P(AOTask, WaitForNextSampleClockFieldsTakeTheAttributes) {
    build(1);
    setTiming<uint32_t>(8941, 5);
    setTiming<uint32_t>(8942, 7);
    const struct {
        int32_t mode;
        uint32_t code;
    } modes[] = {{12523, 0}, {12524, 1}, {12525, 2}, {12547, 3}};
    for (const auto& m : modes) {
        // The mode is written straight to the attribute and the fill function called directly, so
        // one expert serves the four modes without a compile.
        timingAttribute<int32_t>(8943).setCoercedValue(m.mode, mStatus);
        // The code starts at 99 so that the 0 expected for mode 12523 proves the field was
        // written; a and b start at 0 for the same reason.
        uint32_t a = 0, b = 0, code = 99;
        timing().fillWaitForNextSampleClockSettings(a, b, code, mStatus);
        // 8941 comes out doubled, 5 as 10, while 8942 passes through unchanged as 7.
        EXPECT_EQ(a, 10u);
        EXPECT_EQ(b, 7u);
        EXPECT_EQ(code, m.code);
    }
    EXPECT_EQ(mStatus.code, 0);
}

// ---- the framework's view -------------------------------------------------------------------

TEST_P(AOTask, QueriesAndExportFollowTheirOrders) {
    build(1);
    auto& t = timing();
    nQSTAT100::tStatus2 status;
    // Addresses are compared: a query must hand out the attribute that the route, trigger or
    // expert itself uses, or a value set through it would not take effect there.
    EXPECT_EQ(t.queryTimingAttributePtr(5731, status),
              &t.getSampleClockOutputRoute()->getOutputTerminalsAttribute());
    EXPECT_EQ(t.queryTimingAttributePtr(5011, status),
              &t.getStartTrigger()->getTriggerTypeAttribute());
    EXPECT_EQ(t.queryTimingAttributePtr(4966, status),
              &t.getPauseTrigger()->getTriggerTypeAttribute());
    EXPECT_EQ(t.queryTimingAttributePtr(8904, status), &t.maximumRate());
    EXPECT_EQ(t.queryTimingAttributePtr(4932, status), &t.getRateAttribute());
    EXPECT_EQ(t.queryTimingAttributePtr(6379, status), &t.getDivisorAttribute());
    // An unknown id gives null without an error, so a caller has to test the pointer and not the
    // status.
    EXPECT_EQ(t.queryTimingAttributePtr(1, status), nullptr);
    EXPECT_EQ(status.code, 0);

    nQOBJ100::tRecordingObjectWriter writer;
    t.exportTimingAttributes(writer, status);
    ASSERT_EQ(status.code, 0);
    // Holds the expected ids plus 8904. The maximum rate can be queried but is not exported, and
    // watching for it makes the comparison fail if it ever appears on the tape.
    const std::set<uint32_t> watched = {4932, 6379, 5011, 6230, 6344, 4966,  4880, 4864, 4935,
                                        8608, 8981, 8941, 8942, 8943, 12540, 5731, 8904};
    std::vector<uint32_t> ids;
    // An id is recognised by its value alone, so a 32-bit attribute value equal to a watched id
    // would be picked up as well.
    for (const auto& value : writer.tape())
        if (value.kind == nQOBJ100::tStreamValueKind::kU32 && watched.count(value.bits) != 0)
            ids.push_back(static_cast<uint32_t>(value.bits));
    EXPECT_EQ(ids, (std::vector<uint32_t>{4932, 6379, 5011, 6230, 6344, 4966, 4880, 4864, 4935,
                                          8608, 8981, 8941, 8942, 8943, 12540, 5731}));
}

TEST_P(AOTask, ControlContributionsFollowTheTiming) {
    // The two flags differ in the middle row: a task counted as timed through 8608 commits and
    // uncommits its timing part but adds nothing to the start and stop lists.
    const struct {
        const char* name;
        int32_t timingType;
        uint32_t value8608;
        bool timed;
        bool startAndStop;
    } cases[] = {{"sample clock", kSampleClock, 0, true, true},
                 {"on demand counted as timed", kOnDemand, 1, true, false},
                 {"on demand", kOnDemand, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(1);
        setTiming<int32_t>(4935, c.timingType);
        setTiming<uint32_t>(8608, c.value8608);
        ASSERT_EQ(analyzeAndCompile(), 0);
        const uint32_t id = timingID();
        // Calls one of the expert's add methods through a member pointer, with a new adder and
        // status each time, so the lists cannot mix.
        const auto list = [&](auto add) {
            nQVELRU_TEST::tRecordingAdder adder;
            nQSTAT100::tStatus2 status;
            (timing().*add)(adder, status);
            EXPECT_EQ(status.code, 0);
            return adder.items;
        };
        using T = tAORefactorTimingExpert;
        const auto only = [&](uint32_t code) {
            return c.startAndStop ? std::vector<Op>{Op{id, code}} : std::vector<Op>{};
        };
        // Start and stop each have an opening and a closing operation of the timing part: 4100 and
        // 2, then 3 and 4101. Other experts' operations go between them, as the end-to-end test
        // shows for the DMA writer.
        EXPECT_EQ(list(&T::addStartOperationsFirst), only(4100));
        EXPECT_EQ(list(&T::addStartOperationsLast), only(2));
        EXPECT_EQ(list(&T::addStopOperationsFirst), only(3));
        EXPECT_EQ(list(&T::addStopOperationsLast), only(4101));
        const auto commit = list(&T::addCommitControlOperations);
        const auto uncommit = list(&T::addUncommitControlOperations);
        // Counted rather than compared as a whole, because the timing routes may put operations of
        // their own into these two lists.
        EXPECT_EQ(std::count(commit.begin(), commit.end(), Op{id, 1}), c.timed ? 1 : 0);
        EXPECT_EQ(std::count(uncommit.begin(), uncommit.end(), Op{id, 4}), c.timed ? 1 : 0);
        if (c.timed) {
            // Commit and uncommit mirror each other: the timing part is committed after whatever
            // else this expert adds and released before it.
            EXPECT_EQ(commit.back(), (Op{id, 1}));
            EXPECT_EQ(uncommit.front(), (Op{id, 4}));
        }
    }
}

// ---- channel agreement ----------------------------------------------------------------------

TEST_P(AOTask, ChannelsDisagreeingAtEachPositionAreNamedInOrder) {
    // Listed in the order the analysis compares them. At p = 1, for example, 6204, 6192 and 6202
    // differ and 6204 must be named; at p = 3 only 6202 is left.
    const struct {
        nQATTR100::tAttributeID id;
        uint32_t other;
    } positions[] = {{308, 10054}, {6204, 10235}, {6192, 1}, {6202, 1}};
    // 6287 sits between 6204 and 6192; a channel's verification writes it from the user's
    // value, which every board's range holds at 0, so channels cannot differ there.
    for (std::size_t p = 0; p < std::size(positions); ++p) {
        SCOPED_TRACE(positions[p].id);
        build(2);
        // This one and every later one differ; the first in the order is named.
        auto* second = mChannels[1];
        const auto differ = [&](nQATTR100::tAttributeID id, int32_t value) {
            if (id == 308) second->transferMechanism().setCoercedValue(value, mStatus);
            if (id == 6204) second->transferCondition().setCoercedValue(value, mStatus);
            if (id == 6287) second->attribute6287().setCoercedValue(value, mStatus);
            if (id == 6192) second->groundingAllowed().setCoercedValue(value, mStatus);
            if (id == 6202) second->attribute6202().setCoercedValue(value, mStatus);
        };
        for (std::size_t q = p; q < std::size(positions); ++q)
            differ(positions[q].id, static_cast<int32_t>(positions[q].other));
        // The status was used for the writes above, so the analysis gets an empty one.
        mStatus = nQSTAT100::tStatus2();
        impl().analyzeChannels(mStatus);
        EXPECT_EQ(mStatus.code, -200106);
        EXPECT_EQ(mStatus.getLine(), tAORefactorDeviceExpert::kChannelsDisagreeLine);
        const auto kinds = itemKinds(mStatus);
        // Guards the three-element slice below; the items after the property id are left open.
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(std::vector<uint32_t>(kinds.begin(), kinds.begin() + 3),
                  (std::vector<uint32_t>{1, 0, 43}));
        EXPECT_EQ(propertyID(mStatus, 0), positions[p].id);
    }
}

TEST_P(AOTask, OnboardRegenerationNeedsRegenerationAndATransfer) {
    const struct {
        const char* name;
        int32_t regeneration;
        bool requestProgrammedIO;
        int32_t code;
    } cases[] = {{"regeneration off", 10158, false, -200656},
                 {"regeneration on", 10097, false, 0},
                 {"programmed I/O asked for", 10097, true, -200819}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(1);
        deviceAttribute<int32_t>(5203).setCoercedValue(c.regeneration, mStatus);
        // Written as a coerced value, with no request from the user, and the analysis still has to
        // pick it up.
        channelAttribute<uint32_t>(0, 6202).setCoercedValue(1, mStatus);
        if (c.requestProgrammedIO) request<int32_t>(mChannels[0]->transferMechanism(), 10264);
        mStatus = nQSTAT100::tStatus2();
        impl().analyzeChannels(mStatus);
        EXPECT_EQ(mStatus.code, c.code);
        EXPECT_EQ(impl().getAnalysis().first6202, 1u);
        // requested308 follows the user's request and not the value, so it stays 0 in the rows
        // that leave the transfer mechanism alone.
        EXPECT_EQ(impl().getAnalysis().requested308, c.requestProgrammedIO ? 1u : 0u);
    }
    // Any other mode leaves the flag as it was.
    deviceAttribute<int32_t>(5203).setCoercedValue(10381, mStatus);
    mStatus = nQSTAT100::tStatus2();
    impl().analyzeChannels(mStatus);
    EXPECT_EQ(impl().getAnalysis().regeneration, 1u);
}

TEST_P(AOTask, ATaskWithoutChannelsIsNotAnalyzedAndNotCompiled) {
    build(0);
    // The steps are called one by one so that each code can be checked: analysis without channels
    // passes quietly, and it is compile that refuses.
    mStatus = nQSTAT100::tStatus2();
    impl().analyzeChannels(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    impl().compile(mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    EXPECT_EQ(mStatus.getLine(), tAORefactorDeviceExpert::kNoChannelsLine);
}

// ---- compile decisions ----------------------------------------------------------------------

TEST_P(AOTask, CompileDecidesBufferMechanismAndConditionForEveryChannel) {
    const struct {
        const char* name;
        int32_t timingType;
        bool requestBuffer;
        uint64_t buffer;       // coerced 6253 before the compile, state kept
        int32_t requested308;  // 0: none
        int32_t code;
        uint64_t bufferAfter;
        int32_t mechanism;
        int32_t condition;  // the one asked for stays, except on the DMA path
    } cases[] = {
        {"on demand resets a buffer nobody asked for", kOnDemand, false, 500, 0, 0, 0, 10264,
         10239},
        {"on demand with a buffer asked for", kOnDemand, true, 500, 0, -200217, 500, 10264, 0},
        {"a transfer asked for gets a buffer", kSampleClock, false, 0, 10204, 0, 1000, 10204,
         10239},
        {"a buffered task takes the default mechanism", kSampleClock, true, 4000, 0, 0, 4000, 10054,
         10242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(2);
        setTiming<int32_t>(4935, c.timingType);
        auto& buffer = deviceAttribute<uint64_t>(6253);
        // The first two rows differ only here. Both put 500 in the buffer attribute of an
        // on-demand task, but an unrequested 500 is reset to 0 while a requested one is an error
        // and stays.
        if (c.requestBuffer)
            request<uint64_t>(buffer, c.buffer);
        else
            buffer.setCoercedValue(c.buffer, mStatus);
        if (c.requested308 != 0)
            for (auto* channel : mChannels)
                request<int32_t>(channel->transferMechanism(), c.requested308);
        request<int32_t>(mChannels[0]->transferCondition(), 10239);
        request<int32_t>(mChannels[1]->transferCondition(), 10239);
        // The boards with deep onboard memory take no request condition with interrupts.
        const int32_t code = c.mechanism == 10204 && deepMemory() ? -200452 : c.code;
        EXPECT_EQ(analyzeAndCompile(), code);
        // Checked on refused tasks too: in the third row the buffer has already been raised from 0
        // to 1000 when a deep-memory board rejects the condition.
        EXPECT_EQ(buffer.peekCoercedValue(), c.bufferAfter);
        if (code != 0) {
            EXPECT_FALSE(itemKinds(mStatus).empty());
            continue;
        }
        // The decision is stored with the expert and written back to both channels, and the two
        // must agree.
        EXPECT_EQ(impl().getTransferMechanism(), static_cast<uint32_t>(c.mechanism));
        for (auto* channel : mChannels) {
            EXPECT_EQ(channel->transferMechanism().peekCoercedValue(), c.mechanism);
            EXPECT_EQ(channel->transferCondition().peekCoercedValue(), c.condition);
            // Nobody asked for 6287: the expert set it off everywhere.
            EXPECT_EQ(channel->attribute6287().peekCoercedValue(), 0u);
            EXPECT_EQ(channel->attribute6287().getState(), nQEXP200::iAttribute::kStateUserSet);
            // The channels share the expert's one strategy object, so the address is compared.
            EXPECT_EQ(channel->groundReference().getCommittalStrategy(),
                      &impl().getGroundDACReferenceStrategy());
        }
    }
}

TEST_P(AOTask, GroundingAndOnboardRegenerationLimitsAreRefused) {
    build(2);
    // One channel asking for 304 is enough; the report pairs it with 6192, which was not set to
    // allow it.
    request<uint32_t>(channelAttribute<uint32_t>(1, 304), 1);
    EXPECT_EQ(analyzeAndCompile(), -200669);
    EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{43, 83, 43, 83}));
    EXPECT_EQ(propertyID(mStatus, 0), 304u);
    EXPECT_EQ(propertyID(mStatus, 1), 6192u);

    build(1);
    timed();
    channelAttribute<uint32_t>(0, 6202).setCoercedValue(1, mStatus);
    // The limit plus one sample. The sample count is read before the analysis and again in the
    // last check, so it must already stand once the task is built and must not change in between.
    request<uint64_t>(deviceAttribute<uint64_t>(6253),
                      impl().getOnboardMemory().samples + uint64_t{1});
    EXPECT_EQ(analyzeAndCompile(), -200341);
    // Item 263 gives the limit, the same number as the onboard buffer attribute 8971, and 84 the
    // size asked for.
    EXPECT_EQ(intrinsic<uint64_t>(mStatus, 263),
              deviceAttribute<uint64_t>(8971).peekCoercedValue());
    EXPECT_EQ(intrinsic<uint64_t>(mStatus, 84), impl().getOnboardMemory().samples + uint64_t{1});
}

// The boards with deep onboard memory take it in powers of two; the others only whole.
TEST_P(AOTask, OnboardBufferSizesFromTheTable) {
    constexpr uint32_t kMemory = 32u << 20;  // 16 Mi samples
    if (!deepMemory()) {
        build(2, kMemory);
        // Bytes to two-byte samples, then shared by two channels: 33554432 / 2 / 2 = 8388608. It
        // is the only size these boards accept, so 100 is refused and item 19 lists this one
        // value.
        const uint64_t share = (kMemory / 2) / 2;
        setDevice<uint64_t>(8971, 100);
        EXPECT_EQ(analyzeAndCompile(), -200077);
        EXPECT_EQ(mStatus.getLine(), tAORefactorDeviceExpert::kOnboardSizeLine);
        EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{1, 43, 36, 19}));
        EXPECT_EQ(item<nQSTAT100::tIntrinsicTypeReportable<uint64_t>>(mStatus, 19).getValues(),
                  std::vector<uint64_t>{share});
        EXPECT_EQ(record().onBoardMemorySized, 0u);
        return;
    }
    // Sizes are samples per channel and round up to a power of two: 100 becomes 128, which is 128
    // * 2 channels * 2 bytes = 512 bytes. In the last row 3000000 bytes give a share of 750000;
    // 600000 is above the highest power of two below that, 524288, so the whole share is taken.
    const struct {
        const char* name;
        uint32_t memory;
        uint64_t requested;  // 0: not asked
        uint64_t coerced;
        uint32_t chosenBytes;
    } cases[] = {
        {"not asked", kMemory, 0, 8388608, kMemory},
        {"between entries", kMemory, 5000000, 8388608, kMemory},
        {"small", kMemory, 100, 128, 512},
        {"on an entry", kMemory, 128, 128, 512},
        {"above the last entry", 3000000, 600000, 750000, 3000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(2, c.memory);
        timed(kFinite);
        setDevice<uint64_t>(6253, 100);
        if (c.requested != 0) setDevice<uint64_t>(8971, c.requested);
        ASSERT_EQ(analyzeAndCompile(), 0);
        EXPECT_EQ(deviceAttribute<uint64_t>(8971).peekCoercedValue(), c.coerced);
        EXPECT_EQ(record().onBoardMemorySized, 1u);
        EXPECT_EQ(record().onBoardBufferSize, c.chosenBytes);
        // Half of the chosen bytes, capped at 4096: 512 bytes give 256, and the larger memories
        // reach the cap. In samples per channel that is 256 / 2 / 2 = 64, or 1024 at the cap.
        const uint32_t half = std::min<uint32_t>(c.chosenBytes / 2, 4096);
        EXPECT_EQ(record().halfMemoryTransferBytes, half);
        EXPECT_EQ(impl().getOnboardMemory().halfMemoryShare, half / 2 / 2);
        // Two channels of two-byte samples make the factor 4; the flag is set when the share fills
        // the chosen bytes without a remainder.
        EXPECT_EQ(impl().getOnboardMemory().divisibleA, c.chosenBytes == c.coerced * 4 ? 1u : 0u);
        EXPECT_EQ(record().onBoardDataBytes, 2u * 2u * 1000u);  // 4880's default
    }

    build(2, kMemory);
    // Larger than the 8388608 share itself, so there is nothing to round up to. The 600000 in the
    // table was also above the last power of two but still within its share.
    setDevice<uint64_t>(8971, 9000000);
    EXPECT_EQ(analyzeAndCompile(), -200077);
    EXPECT_EQ(mStatus.getLine(), tAORefactorDeviceExpert::kOnboardSizeNotInTableLine);
    const auto& sizes =
        item<nQSTAT100::tIntrinsicTypeReportable<uint64_t>>(mStatus, 19).getValues();
    ASSERT_FALSE(sizes.empty());
    // The report lists the sizes that would have been accepted, from 16 up to the full share.
    EXPECT_EQ(sizes.front(), 16u);
    EXPECT_EQ(sizes.back(), 8388608u);

    // An odd memory leaves neither share divisible; continuous without onboard regeneration
    // writes no total.
    build(2, 2002);
    timed(kContinuous);
    setDevice<uint64_t>(6253, 100);
    ASSERT_EQ(analyzeAndCompile(), 0);
    EXPECT_EQ(impl().getOnboardMemory().divisibleA, 0u);
    EXPECT_EQ(impl().getOnboardMemory().divisibleB, 0u);
    EXPECT_EQ(impl().getOnboardMemory().halfMemoryShare, 250u);
    EXPECT_EQ(record().onBoardDataBytes, 0u);
}

}  // namespace
