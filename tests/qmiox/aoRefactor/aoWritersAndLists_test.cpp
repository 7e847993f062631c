// The AO device expert's runtime parts per path on every board with analog output: what the
// interrupt, DMA and immediate paths commit (read back from what the runtime received), the
// stream setters and DMA operations in order, the withdrawals when the path changes, the buffer
// behaviour, every failure with its items, the control lists, the data terminal and the
// on-demand reads of 10730 to 10733.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"
#include "qmiox/aoRefactor/aoTaskFixture.h"
#include "qmiox/sleepTimeMilliseconds.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qobj/tBytesObjectReader.h"
#include "qrtl/tControlOperation.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tRouteTestFixture.h"

namespace {

using namespace nQVELRU_TEST::aoTask;
using nQBUFR100::tBufferOutputStreamKernelModeSettings;
using nQBUFR100::tBufferOutputStreamUserModeSettings;
using nQVELRU_TEST::tName;
using Op = nQRTL100::tControlOperation;
using tField = tBufferOutputStreamUserModeSettings::tField;
using tOps = std::vector<Op>;
using U = tBufferOutputStreamUserModeSettings;

constexpr uint32_t kNone = 0xFFFFFFFF;

// Runs on the boards of the Boards instantiation. A test arranges a task with build and the
// setters, compiles it through analyzeAndCompile, and then judges the expert by what the fake
// runtime and the fake DMA expert recorded. Both keep a running log, so a test that wants the
// calls of one recompile clears them just before it.
class AOWriters : public nQVELRU_TEST::tAOTaskFixture {
  public:
    // Reached by the arrangements of a case table too.
    using tAOTaskFixture::setTiming;
    using tAOTaskFixture::timed;

    // The last settings the runtime accepted under that id, read back into a new T; null when
    // it received none.
    template <class T>
    std::unique_ptr<T> received(uint32_t id) {
        // The scan runs to the end, so the latest accepted call wins. Removals are not looked at:
        // settings withdrawn afterwards are still returned, so a non-null result does not prove
        // that the part is still committed. Tests of a withdrawal look at the committed flag or at
        // settingsCalls instead. After clearCalls the result is null until the part is sent again.
        const nQRTL100::tSettingsSnapshot* last = nullptr;
        for (const auto& call : runtime().calls())
            if ((call.call == tCall::kAdd || call.call == tCall::kUpdate) &&
                call.primitiveID == id && call.statusOnExit >= 0)
                last = &call.settings;
        if (last == nullptr) return nullptr;
        auto object = std::make_unique<T>();
        nQOBJ100::tBytesObjectReader reader(last->bytes);
        int32_t status = 0;
        object->readExternal(reader, status);
        EXPECT_EQ(status, 0);
        // No bytes may be left over. A field that the settings write but do not read back would
        // otherwise pass unnoticed.
        EXPECT_EQ(reader.remaining(), 0u);
        return object;
    }
    // Adds, updates and removals of settings since the last clearCalls, as (call, id).
    std::vector<std::pair<tCall, uint32_t>> settingsCalls() {
        // The status of a call is not looked at here, so a refused add or update is listed too,
        // unlike in received. The order is the order of issue, which is what the tests of a path
        // change compare by index.
        std::vector<std::pair<tCall, uint32_t>> calls;
        for (const auto& call : runtime().calls())
            if (call.call == tCall::kAdd || call.call == tCall::kUpdate ||
                call.call == tCall::kRemove)
                calls.emplace_back(call.call, call.primitiveID);
        return calls;
    }
    nQBUFX100::testing::tOutputDMAExpertRecord& dma() {
        return *nQBUFX100::testing::recordOf(impl().getDMAOutputExpert());
    }
    // The tests use 10264 for programmed I/O, 10204 for interrupts and 10054 for DMA. The value
    // goes to each channel of the task, so the channels never disagree about the path.
    void requestMechanism(int32_t mechanism) {
        for (auto* channel : mChannels) request<int32_t>(channel->transferMechanism(), mechanism);
    }
    // A timed task with a buffer of that size.
    void buffered(uint64_t buffer, int32_t acquisition = kFinite) {
        // Timing comes first, then the buffer size. A size of 0 is still set explicitly, which is
        // how the case of a task without a buffer but with a transfer is arranged.
        timed(acquisition);
        setDevice<uint64_t>(6253, buffer);
    }
    // 6287 on every channel as the framework marks a user's value, past its range.
    void request6287() {
        for (auto* channel : mChannels) {
            nQSTAT100::tStatus2 status;
            // Dropping the range first lets the value 1 reach the writer's own checks instead of
            // being stopped at the attribute.
            channel->attribute6287().setRange(nullptr);
            mFacade.setAttributeAsUser(channel->attribute6287(), 1u, status);
        }
    }
    // Counted in 2-byte samples. Where it is above 1, sample counts and buffers have to fill whole
    // groups: 1001 samples on one channel split a pair and are refused, while a board with a bound
    // of 1 takes them.
    uint32_t alignment() const { return ao().indexBound; }
    std::vector<uint32_t> dacIndexes() const {
        std::vector<uint32_t> indexes;
        for (auto* channel : mChannels) indexes.push_back(channel->getDACIndex());
        return indexes;
    }
    void expectChannelsWriteTo(uint32_t writerID) {
        // Samples are 2 bytes wide and interleaved in channel order, so the third channel starts
        // at byte 4 of each sample aggregate. The ID is that of whatever takes the data on the
        // path: a stream when buffered, the immediate writer otherwise.
        for (std::size_t i = 0; i < mChannels.size(); ++i) {
            EXPECT_EQ(mChannels[i]->getDataSpecification().getPrimitiveID(), writerID) << i;
            EXPECT_EQ(mChannels[i]->getDataSpecification().getByteOffset(), 2 * i) << i;
        }
    }
    void expectDACModes(uint32_t id, int32_t mode) {
        // The tests expect mode 1 for a buffered task, 2 for a task that updates point by point on
        // a clock, and 0 for plain on-demand output. A failed ASSERT leaves this helper but not
        // the test that called it.
        auto dac = received<nQVELR100::tAO_DACSettings>(id);
        ASSERT_NE(dac, nullptr);
        ASSERT_EQ(dac->channels.size(), mChannels.size());
        for (std::size_t i = 0; i < mChannels.size(); ++i) {
            EXPECT_EQ(dac->channels[i].dacIndex, mChannels[i]->getDACIndex());
            EXPECT_EQ(dac->channels[i].updateMode, mode);
        }
    }
    tOps list(void (tAORefactorDeviceExpert::*add)(tAORefactorDeviceExpert::tAdder&,
                                                   nQSTAT100::tStatus2&)) {
        // Takes a pointer to one of the expert's four list methods, so that commit, start, stop
        // and uncommit go through the same recording and the same status check.
        nQVELRU_TEST::tRecordingAdder adder;
        nQSTAT100::tStatus2 status;
        (impl().*add)(adder, status);
        EXPECT_EQ(status.code, 0);
        // The DMA expert's markers carry its call count; only their list matters here.
        for (auto& op : adder.items)
            if (op.primitiveID >= nQBUFX100::testing::kMarkerBase) op.code = 0;
        return adder.items;
    }
    // What addTerminals hands the framework.
    std::vector<nQMEX200::tTerminal> terminals() {
        // A local adder that copies what it is handed, so the returned terminals do not depend on
        // the expert's later compiles.
        struct tTerminals : nQEXP200::iItemAdder<nQMEX200::tTerminal> {
            void add(const nQMEX200::tTerminal& t, nQSTAT100::tStatus2&) override {
                items.push_back(t);
            }
            std::vector<nQMEX200::tTerminal> items;
        } adder;
        uint32_t provided = 0;
        nQSTAT100::tStatus2 status;
        impl().addTerminals(adder, provided, status);
        EXPECT_EQ(status.code, 0);
        // This is 1 even when no terminal is handed over, as after an onboard-only compile. It
        // says that the expert has answered, so callers must look at the list itself to learn
        // whether there is a terminal.
        EXPECT_EQ(provided, 1u);
        return adder.items;
    }
    template <class tAdd>
    tOps timingList(tAdd add) {
        // Asks the timing expert directly. The tests build their expected lists around these
        // results, so they check where the timing operations stand in the device expert's list
        // without spelling out what they are.
        nQVELRU_TEST::tRecordingAdder adder;
        nQSTAT100::tStatus2 status;
        (timing().*add)(adder, status);
        return adder.items;
    }
};

INSTANTIATE_TEST_SUITE_P(Boards, AOWriters,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(true)),
                         nQVELRU_TEST::aoBoardName);

tOps operator+(tOps a, const tOps& b) {
    // The left side is taken by value and extended, so the chains in the control list test read in
    // the order in which the operations are expected.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- interrupt path -------------------------------------------------------------------------

TEST_P(AOWriters, TheInterruptPathCommitsBothStreamsAndItsWriterAndNamesTheUserModeStream) {
    // The numbers below follow from two channels of 2-byte samples. One aggregate is 4 bytes, 3000
    // samples per channel make a task of 12000 bytes, and the buffer holds 2000 aggregates.
    build(2);
    buffered(2000);
    setTiming<uint64_t>(4880, 3000);
    requestMechanism(10204);
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    const uint32_t user = expert.userModeStream.primitiveID;
    const uint32_t kernel = expert.kernelModeStream.primitiveID;
    const uint32_t writer = expert.interruptWriter.primitiveID;
    // Half the FIFO per channel, or with deep memory the share of its 4096-byte half transfer.
    const uint64_t half = deepMemory() ? 4096 / 2 / 2 : expert.getOnboardMemory().samples / 2 / 2;
    // Counted in samples over both channels. With deep memory, half is 4096 / 2 / 2 = 1024 samples
    // per channel, so the chunk is 2048 samples and the writer's transferBytes is 4096.
    const uint64_t chunk = 2 * half;

    const auto& stream = expert.userModeStream.settings;
    // The journal pins the order of the setters as well as their set. A setter that is added,
    // dropped or moved fails here even if the values that arrive are the same.
    EXPECT_EQ(
        stream.getSetterJournal(),
        (std::vector<tField>{U::kBehavior, U::kSleepTime, U::kKernelPrimitiveID,
                             U::kMainBufferSizeInSampleAggregates, U::kSampleAggregateSizeInBytes,
                             U::kIsRegenerationFromMainBufferAllowed, U::kAccessorDeployment,
                             U::kUseOnlyOnboardMemory, U::kSampleAggregatesProducedPrimitiveID,
                             U::kSampleAggregatesProducedControlCode,
                             U::kDeviceFIFOTransferRequestConditionInBytes}));
    // The local hides the member function from its own initializer onwards, so this call and the
    // later ones in the test have to go through this->.
    auto received = this->received<tBufferOutputStreamUserModeSettings>(user);
    ASSERT_NE(received, nullptr);
    const std::pair<tField, uint32_t> values[] = {
        {U::kBehavior, 3},
        {U::kSleepTime, 1},
        {U::kKernelPrimitiveID, kernel},
        {U::kMainBufferSizeInSampleAggregates, 2000},
        {U::kSampleAggregateSizeInBytes, 4},
        {U::kIsRegenerationFromMainBufferAllowed, 1},
        {U::kAccessorDeployment, 1},
        {U::kUseOnlyOnboardMemory, 0},
        {U::kSampleAggregatesProducedPrimitiveID, timingID()},
        {U::kSampleAggregatesProducedControlCode, 258},
        // The threshold of "half full or less" in bytes, limited to the task's bytes.
        {U::kDeviceFIFOTransferRequestConditionInBytes,
         static_cast<uint32_t>(std::min<uint64_t>(2 * half * 2, 12000))},
    };
    for (const auto& [field, value] : values) EXPECT_EQ(received->get(field), value) << field;
    // Committing the stream accepts its changes once. A second acceptance would mean that the
    // settings were handled twice in one compile.
    EXPECT_EQ(stream.getAcceptChangesCount(), 1u);
    auto kernelPart = this->received<tBufferOutputStreamKernelModeSettings>(kernel);
    ASSERT_NE(kernelPart, nullptr);
    EXPECT_EQ(kernelPart->getAccessorDeployment(), 1u);

    auto interrupt = this->received<nQVELR100::tAOInterruptWriterSettings>(writer);
    ASSERT_NE(interrupt, nullptr);
    EXPECT_EQ(interrupt->taskBytes, 12000u);
    EXPECT_EQ(interrupt->transferBytes, 2 * chunk);
    EXPECT_EQ(interrupt->fifoFigure, 2 * alignment());
    EXPECT_EQ(interrupt->constant, 100000u);
    EXPECT_EQ(interrupt->continuous, 0);
    EXPECT_EQ(interrupt->onBoardOnly, 0u);
    EXPECT_EQ(interrupt->blockBytes, 12000u);
    EXPECT_EQ(interrupt->notFullCondition, 0u);
    EXPECT_EQ(interrupt->writerBlock.timingPrimitiveID, timingID());
    // The writer is linked to the kernel-mode stream, while the terminal and the channels below
    // name the user-mode stream. The two are joined by the kernel primitive ID set on the
    // user-mode settings; a mix-up of the IDs would leave the data in a stream that the interrupt
    // writer does not read.
    EXPECT_EQ(interrupt->writerBlock.streamPrimitiveID, kernel);
    EXPECT_EQ(interrupt->writerBlock.factoryClassName.get(),
              "nQVELR100::tAOInterruptWriterFactory");
    expectDACModes(expert.dac.primitiveID, 1);

    auto timingSettings = this->received<nQVELR100::tAORefactorTimingSettings>(timingID());
    ASSERT_NE(timingSettings, nullptr);
    // A buffered task passes its DAC indexes to the timing part, in channel order, and a request
    // condition that tells the paths apart: 1 for interrupts here, 2 in the DMA test. Without a
    // buffer the index list stays empty.
    EXPECT_EQ(timingSettings->record.buffered, 1u);
    EXPECT_EQ(timingSettings->record.requestCondition, 1);
    EXPECT_EQ(timingSettings->record.attribute6202Value, 0u);
    EXPECT_EQ(timingSettings->record.dacIndexes, dacIndexes());
    EXPECT_EQ(timingSettings->record.constant19, 1u);
    EXPECT_EQ(timingSettings->record.constant20, 0u);

    ASSERT_NE(expert.getDataTerminal(), nullptr);
    const auto& terminal = *expert.getDataTerminal();
    EXPECT_EQ(terminal.getStreamFlavor(), expert.getBufferOutputStreamFlavor());
    // The kind is 1 for the stream's terminal and 2 for the immediate writer's in the non-buffered
    // test. Masking differs likewise: 0 here, 1 there.
    EXPECT_EQ(terminal.getEnvironment().getKind(), 1u);
    EXPECT_EQ(terminal.getRawDataWidth(), 4u);
    EXPECT_EQ(terminal.getPrimitiveID(), user);
    EXPECT_EQ(terminal.getMaskingEnabled(), 0u);
    expectChannelsWriteTo(user);
    for (auto* channel : mChannels)
        EXPECT_EQ(channel->transferCondition().peekCoercedValue(), 10239);
    // No DMA operation beyond the set-up of initialize.
    EXPECT_EQ(dma().slots(), std::vector<uint32_t>{44});
}

// Which condition a task gets, what its interrupt chunk is and when the buffer is too small.
TEST_P(AOWriters, TheRequestConditionFollowsTheBufferAndTheChunkItsCondition) {
    const uint64_t samples = 1u << 19;  // 1 MiB of 2-byte samples
    // With deep memory this is 1024 samples per channel, and otherwise (1 << 19) / 4 = 131072. The
    // second case uses half + 1, the smallest buffer above that limit, so an off-by-one in the
    // comparison shows.
    const uint64_t half = deepMemory() ? 4096 / 2 / 2 : samples / 2 / 2;
    // When nothing is asked for, the condition is derived: 10239 if regeneration is allowed or the
    // buffer exceeds half the memory, else 10235. Under 10239 the chunk is 2 * 2 * half bytes,
    // which is 4096 with deep memory; under 10235 it is 4 bytes, one sample for each of the two
    // channels. A board with deep memory refuses a condition that is asked for, even one it would
    // derive itself.
    const struct {
        const char* name;
        uint64_t buffer;
        int32_t regeneration;
        int32_t requested;  // 6204 asked for, or 0
        int32_t condition;
        uint64_t transferBytes;  // the interrupt writer's field 2
        int32_t code;
    } cases[] = {
        {"regeneration keeps half full", 8, 10097, 0, 10239, 2 * 2 * half, 0},
        {"a buffer above half the memory", half + 1, 10158, 0, 10239, 2 * 2 * half, 0},
        {"a small buffer without regeneration", 2, 10158, 0, 10235, 2 * 2, 0},
        {"asked for on deep memory", 1000, 10097, 10235, 0, 0, deepMemory() ? -200452 : 0},
        {"too small for one chunk", 2, 10158, 10239, 0, 0, deepMemory() ? -200452 : -200294},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(2);
        buffered(c.buffer, kContinuous);
        setDevice<int32_t>(5203, c.regeneration);
        requestMechanism(10204);
        if (c.requested != 0)
            for (auto* channel : mChannels)
                request<int32_t>(channel->transferCondition(), c.requested);
        const int32_t code = c.code;
        ASSERT_EQ(analyzeAndCompile(), code);
        if (code == -200452) {
            // The first item is of kind 1, yet index 0 below finds 6204. The index of propertyID
            // counts the property items alone, not the whole list.
            EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{1, 43}));
            EXPECT_EQ(propertyID(mStatus, 0), 6204u);
        }
        if (code != 0) {
            // A refused configuration must not leave an interrupt writer behind. The loop then
            // moves on, because there are no settings to read back.
            EXPECT_EQ(impl().interruptWriter.committed, 0u);
            continue;
        }
        const int32_t condition = c.requested != 0 ? c.requested : c.condition;
        // Where a condition was asked for, it has to stand unchanged. The table's condition and
        // transferBytes are 0 in those rows because they are not compared.
        EXPECT_EQ(mChannels[0]->transferCondition().peekCoercedValue(), condition);
        auto writer =
            received<nQVELR100::tAOInterruptWriterSettings>(impl().interruptWriter.primitiveID);
        ASSERT_NE(writer, nullptr);
        if (c.requested == 0) {
            EXPECT_EQ(writer->transferBytes, c.transferBytes);
            EXPECT_EQ(writer->continuous, 1);
        }
    }
}

// ---- DMA path and the path changes ----------------------------------------------------------

TEST_P(AOWriters, TheDMAPathRunsTheDMAExpertInOrderAndRecompilesWithdrawTheOtherPath) {
    // The task starts on the interrupt path, so that the switch to DMA has an interrupt writer and
    // two streams to withdraw. The IDs are noted beforehand for comparison with the removals.
    build(2);
    buffered(2000);
    setTiming<uint64_t>(4880, 3000);
    requestMechanism(10204);
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    const uint32_t user = expert.userModeStream.primitiveID;
    const uint32_t kernel = expert.kernelModeStream.primitiveID;
    const uint32_t interruptWriter = expert.interruptWriter.primitiveID;
    const uint32_t dmaWriter = expert.dmaWriter.primitiveID;
    // Three distinct numbers planted in the fake DMA expert show where each one ends up: 700 as
    // the writer's DMA tap, 701 as its transfer coordinator, and 702 as the stream that the
    // channels write to. If two were swapped, the checks below would name the culprit.
    dma().transferPrimitiveID0 = 700;
    dma().transferPrimitiveID1 = 701;
    dma().streamPrimitiveID = 702;
    dma().calls.clear();
    runtime().clearCalls();

    requestMechanism(10054);
    ASSERT_EQ(analyzeAndCompile(), 0);
    const auto calls = settingsCalls();
    // The interrupt writer and both streams go before the DMA writer comes.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], std::make_pair(tCall::kUpdate, expert.dac.primitiveID));
    EXPECT_EQ(calls[1], std::make_pair(tCall::kRemove, interruptWriter));
    EXPECT_EQ(calls[2], std::make_pair(tCall::kRemove, user));
    EXPECT_EQ(calls[3], std::make_pair(tCall::kRemove, kernel));
    EXPECT_EQ(calls[4], std::make_pair(tCall::kAdd, dmaWriter));

    // The memory is first divided by the channel count and then multiplied back, so a remainder
    // that does not give every channel a sample is dropped. The last factor is the 2 bytes of a
    // sample.
    const uint32_t onboardBytes =
        static_cast<uint32_t>(expert.getOnboardMemory().samples / 2 * 2 * 2);
    // Slot and value of each call, in order. 57 and 58 carry the buffer behaviour and its sleep
    // time in milliseconds, 22 and 28 the block multiple and its switch, both 0 as no multiple was
    // set. 10 is the aggregate of 4 bytes, 14 the 3000 samples and 17 the buffer of 2000. A new
    // call on the DMA expert has to be entered at its place.
    const std::vector<std::pair<uint32_t, uint64_t>> expected = {{57, 3},
                                                                 {58, 1},
                                                                 {22, 0},
                                                                 {28, 0},
                                                                 {6, 0},
                                                                 {8, 0},
                                                                 {10, 4},
                                                                 {48, 1},
                                                                 {53, 0},
                                                                 {14, 3000},
                                                                 {12, 0},
                                                                 {16, 0},
                                                                 {17, 2000},
                                                                 {19, 0},
                                                                 {50, timingID()},
                                                                 {52, 258},
                                                                 {55, 0},
                                                                 {60, 1},
                                                                 {61, onboardBytes},
                                                                 {62, 2 * alignment()},
                                                                 {45, 0},
                                                                 {43, 0},
                                                                 {42, 0},
                                                                 {4, 0},
                                                                 {41, 702}};
    std::vector<std::pair<uint32_t, uint64_t>> got;
    for (const auto& call : dma().calls) got.emplace_back(call.slot, call.value);
    EXPECT_EQ(got, expected);
    // This is the call on slot 16. Its argument is a rate, recorded apart from the integer value,
    // which is why its pair above shows 0.
    EXPECT_EQ(dma().calls[11].rate, 1000.0);
    const auto& block = dma().configuration.attributes();
    // Key 0x10003 holds the transfer condition. It is 0x1000C for this task and becomes 0x1000D
    // for the small buffer without regeneration further down, while the channels report 10242 in
    // both cases.
    EXPECT_EQ(block, (std::map<uint32_t, uint32_t>{
                         {0, 4}, {2, 2 * alignment()}, {3, 4}, {0x10003, 0x1000C}}));

    auto writer = received<nQVELR100::tAO_DMAWriterSettings>(dmaWriter);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->continuousFlag, 0);
    EXPECT_EQ(writer->attribute6202Value, 0u);
    EXPECT_EQ(writer->writerBlock.transferCoordinatorPrimitiveID, 701u);
    EXPECT_EQ(writer->writerBlock.bufferDMATapPrimitiveID, 700u);
    EXPECT_EQ(writer->writerBlock.timingPrimitiveID, timingID());
    EXPECT_EQ(writer->writerBlock.factoryClassName.get(), "nQVELR100::tAO_DMAWriterFactory");
    auto timingSettings = received<nQVELR100::tAORefactorTimingSettings>(timingID());
    ASSERT_NE(timingSettings, nullptr);
    EXPECT_EQ(timingSettings->record.requestCondition, 2);
    EXPECT_EQ(timingSettings->record.buffered, 1u);
    EXPECT_EQ(timingSettings->record.dacIndexes, dacIndexes());
    for (auto* channel : mChannels)
        EXPECT_EQ(channel->transferCondition().peekCoercedValue(), 10242);
    expectChannelsWriteTo(702);
    EXPECT_EQ(expert.getLast8981(), 0u);

    // "Empty" is what the DMA configuration is given; the channels still get "not full".
    build(2);
    // Two samples per channel with regeneration ruled out: the small buffer that gives the
    // interrupt path its other condition too.
    buffered(2);
    setDevice<int32_t>(5203, 10158);
    ASSERT_EQ(analyzeAndCompile(), 0);
    uint32_t transfer = 0;
    ASSERT_TRUE(dma().configuration.getU32Attribute(0x10003, transfer));
    EXPECT_EQ(transfer, 0x1000Du);
    EXPECT_EQ(mChannels[0]->transferCondition().peekCoercedValue(), 10242);

    // Back to interrupts: the DMA writer goes and the DMA expert lets go of its transfer.
    build(2);
    buffered(2000);
    ASSERT_EQ(analyzeAndCompile(), 0);
    // Cleared after the DMA compile, so that the single slot 46 expected below belongs to the
    // change of path and not to the set-up.
    dma().calls.clear();
    runtime().clearCalls();
    requestMechanism(10204);
    ASSERT_EQ(analyzeAndCompile(), 0);
    // Index 1, since the DAC update comes first, as in the change in the other direction. The ID
    // is read through impl() because expert was bound before the later builds.
    EXPECT_EQ(settingsCalls().at(1), std::make_pair(tCall::kRemove, impl().dmaWriter.primitiveID));
    EXPECT_EQ(dma().slots(), std::vector<uint32_t>{46});
}

TEST_P(AOWriters, TheDMABlockMultipleMustDivideTheBufferAndFillWholeWords) {
    // 1000 is a multiple of 4 but leaves 1 when divided by 3, hence the refusal of the second row.
    // In the third row the division works out, but a block of one sample on one channel is a
    // single 2-byte word, which is half a group on a board with an index bound of 2.
    const struct {
        const char* name;
        uint32_t channels;
        uint64_t buffer;
        uint64_t multiple;
        int32_t code;
    } cases[] = {
        {"a multiple that divides", 2, 1000, 4, 0},
        {"one that does not", 2, 1000, 3, -200877},
        {"odd words on one channel", 1, 1000, 1, alignment() > 1 ? -200917 : 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.channels);
        buffered(c.buffer);
        setTiming<uint64_t>(8981, c.multiple);
        ASSERT_EQ(analyzeAndCompile(), c.code);
        if (c.code == 0) {
            EXPECT_EQ(impl().getLast8981(), c.multiple);
            // After the set-up (44) and the behaviour (57, 58): the multiple and its switch.
            EXPECT_EQ(dma().calls.at(3).slot, 22u);
            EXPECT_EQ(dma().calls.at(3).value, c.multiple);
            EXPECT_EQ(dma().calls.at(4).slot, 28u);
            EXPECT_EQ(dma().calls.at(4).value, 1u);
            continue;
        }
        EXPECT_EQ(impl().dmaWriter.committed, 0u);
        // Only the divisibility error has a third item, of kind 84. In both errors the item of
        // kind 36 holds the refused multiple.
        const std::vector<uint32_t> kinds =
            c.code == -200877 ? std::vector<uint32_t>{166, 36, 84} : std::vector<uint32_t>{166, 36};
        EXPECT_EQ(itemKinds(mStatus), kinds);
        EXPECT_EQ(intrinsic<uint64_t>(mStatus, 36), c.multiple);
    }
}

// ---- non-buffered paths ---------------------------------------------------------------------

TEST_P(AOWriters, ANonBufferedTimedTaskWaitsForTheSampleClockAndAnOnDemandOneDoesNot) {
    // Set before the build. The deviceFlag of 1 expected in the immediate writer's and the wait
    // part's settings goes back to this property.
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00025, 1);
    build(2);
    timed(kContinuous);
    // Without a buffer a hardware-timed task writes point by point.
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    const uint32_t immediate = expert.immediateWriter.primitiveID;
    const uint32_t wait = expert.waitForNextSampleClock.primitiveID;
    auto writer = received<nQVELR100::tAOImmedWriterSettings>(immediate);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->writerFormat, 2u);
    // The immediate writer is not paced here and has no timing link. Waiting for the clock is left
    // to the separate wait part, which is the one linked to the timing primitive. With 8608 set,
    // further down, it is the other way round.
    EXPECT_EQ(writer->paced, 0u);
    EXPECT_EQ(writer->writerBlock.linkedPrimitiveID, expert.dac.primitiveID);
    EXPECT_EQ(writer->writerBlock.timingPrimitiveID, 0u);
    EXPECT_EQ(writer->writerBlock.factoryClassName.get(), "nQVELR100::tAOImmedWriterFactory");
    EXPECT_EQ(writer->writerBlock.deviceFlag, 1u);
    auto waitSettings = received<nQVELR100::tAOWaitForNextSampleClockSettings>(wait);
    ASSERT_NE(waitSettings, nullptr);
    EXPECT_EQ(waitSettings->attribute8941Value, 100u);
    EXPECT_EQ(waitSettings->linkedPrimitiveID, timingID());
    EXPECT_EQ(waitSettings->deviceFlag, 1u);
    expectDACModes(expert.dac.primitiveID, 2);
    auto timingSettings = received<nQVELR100::tAORefactorTimingSettings>(timingID());
    ASSERT_NE(timingSettings, nullptr);
    EXPECT_EQ(timingSettings->record.buffered, 0u);
    EXPECT_TRUE(timingSettings->record.dacIndexes.empty());
    ASSERT_NE(expert.getDataTerminal(), nullptr);
    const auto& terminal = *expert.getDataTerminal();
    EXPECT_EQ(terminal.getStreamFlavor(), expert.getOutputStreamFlavor());
    EXPECT_EQ(terminal.getEnvironment().getKind(), 2u);
    EXPECT_EQ(terminal.getRawDataWidth(), 4u);  // 2n, whatever the model
    EXPECT_EQ(terminal.getPrimitiveID(), immediate);
    EXPECT_EQ(terminal.getMaskingEnabled(), 1u);
    expectChannelsWriteTo(immediate);
    for (auto* channel : mChannels) {
        // Nobody set 6287 in this test. The compile itself writes 0 to it and leaves it in the
        // user-set state.
        EXPECT_EQ(channel->attribute6287().peekCoercedValue(), 0u);
        EXPECT_EQ(channel->attribute6287().getState(), nQEXP200::iAttribute::kStateUserSet);
    }
    // The expert that waits is made once, answered by the query and bound to the part.
    auto* waiter = expert.getWaitForNextSampleClockExpert();
    ASSERT_NE(waiter, nullptr);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(expert.queryExpertInterface(
                  nQEXP200::iWaitForNextSampleClockExpert::getInterfaceClass(), status),
              static_cast<nQOBJ100::tObject*>(waiter));
    runtime().clearCalls();
    // The call has to arrive at the runtime under the wait part's ID, which shows that the expert
    // is bound to the committed primitive.
    waiter->waitForNextSampleClock(-1.0, nullptr, status);
    ASSERT_FALSE(runtime().calls().empty());
    EXPECT_EQ(runtime().calls().back().primitiveID, wait);
    ASSERT_EQ(analyzeAndCompile(), 0);
    // The second compile must keep the same object. A caller that obtained it through the query
    // would otherwise hold a pointer to a replaced expert.
    EXPECT_EQ(expert.getWaitForNextSampleClockExpert(), waiter);

    // On demand: the wait writer is withdrawn, the DACs update at once.
    runtime().clearCalls();
    setTiming<int32_t>(4935, kOnDemand);
    ASSERT_EQ(analyzeAndCompile(), 0);
    EXPECT_EQ(expert.waitForNextSampleClock.committed, 0u);
    const auto calls = settingsCalls();
    // Searched for rather than indexed: what matters is that the wait part is withdrawn, not where
    // among the calls.
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(tCall::kRemove, wait)),
              calls.end());
    expectDACModes(expert.dac.primitiveID, 0);

    // On demand paced by the update clock (8608): no wait writer, the timing part is linked.
    build(2);
    setTiming<int32_t>(4935, kOnDemand);
    setTiming<uint32_t>(8608, 1);
    ASSERT_EQ(analyzeAndCompile(), 0);
    writer = received<nQVELR100::tAOImmedWriterSettings>(impl().immediateWriter.primitiveID);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->paced, 1u);
    EXPECT_EQ(writer->writerBlock.timingPrimitiveID, timingID());
    EXPECT_EQ(impl().waitForNextSampleClock.committed, 0u);
    // A new task that never needed the wait part has no expert for it. In the task above, one had
    // been made before the change to on-demand.
    EXPECT_EQ(impl().getWaitForNextSampleClockExpert(), nullptr);
    expectDACModes(impl().dac.primitiveID, 2);
}

// Written from onboard memory, a task without a buffer streams nothing: the terminal of an
// earlier compile must not outlive the stream it named.
TEST_P(AOWriters, AnOnboardOnlyRecompileWithoutABufferLeavesNoDataTerminal) {
    build(2);
    buffered(1000, kContinuous);
    requestMechanism(10204);
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    const uint32_t user = expert.userModeStream.primitiveID;
    // Proves that a terminal existed and named the user-mode stream. Without this the empty result
    // after the recompile would say little.
    auto handed = terminals();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].getPrimitiveID(), user);

    setDevice<uint64_t>(6253, 0);
    requestMechanism(10264);
    request6287();
    ASSERT_EQ(analyzeAndCompile(), 0);
    // Confirms that the recompile really took the onboard-only route, so that the missing terminal
    // is not owed to some other path.
    ASSERT_EQ(expert.getAnalysis().first6287, 1u);
    EXPECT_EQ(expert.userModeStream.committed, 0u);
    EXPECT_EQ(expert.getDataTerminal(), nullptr);
    EXPECT_TRUE(terminals().empty());

    // Streaming again, the immediate writer's terminal stands.
    for (auto* channel : mChannels) request<uint32_t>(channel->attribute6287(), 0u);
    ASSERT_EQ(analyzeAndCompile(), 0);
    handed = terminals();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].getPrimitiveID(), expert.immediateWriter.primitiveID);
    EXPECT_EQ(handed[0].getMaskingEnabled(), 1u);
}

// A buffered recompile withdraws the immediate and wait writers first.
TEST_P(AOWriters, ABufferedRecompileWithdrawsTheImmediateAndWaitWriters) {
    build(1);
    timed(kContinuous);
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    ASSERT_EQ(expert.waitForNextSampleClock.committed, 1u);
    runtime().clearCalls();
    // No mechanism is requested, so the buffered task goes to DMA, the default once there is a
    // buffer.
    setDevice<uint64_t>(6253, 1000);
    ASSERT_EQ(analyzeAndCompile(), 0);
    const auto calls = settingsCalls();
    ASSERT_GE(calls.size(), 3u);
    // Both writers go before the DAC settings change to buffered updating, so neither is left
    // linked to a DAC part configured for another path.
    EXPECT_EQ(calls[0], std::make_pair(tCall::kRemove, expert.immediateWriter.primitiveID));
    EXPECT_EQ(calls[1], std::make_pair(tCall::kRemove, expert.waitForNextSampleClock.primitiveID));
    EXPECT_EQ(calls[2], std::make_pair(tCall::kUpdate, expert.dac.primitiveID));
    EXPECT_EQ(expert.immediateWriter.committed, 0u);
}

// ---- buffer behaviour -----------------------------------------------------------------------

TEST(AOSleepTime, SecondsBecomeWholeMillisecondsWithinTheU32Range) {
    // Fractions are cut off, not rounded: 0.0029 s is 2.9 ms and gives 2. Negative values and NaN
    // give 0, and everything from 4294967.295 s upwards gives the largest u32. The limits have to
    // be applied before the conversion, because converting a NaN or an out-of-range double to an
    // integer is undefined in C++.
    const std::pair<double, uint32_t> cases[] = {
        {0.001, 1},
        {0.0029, 2},
        {0.0, 0},
        {-1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {4294967.2949, 4294967294u},
        {4294967.295, 0xFFFFFFFFu},
        {1e300, 0xFFFFFFFFu},
        {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
    };
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(nQVELX100::sleepTimeMilliseconds(seconds), milliseconds) << seconds;
}

TEST_P(AOWriters, TheWaitModeSetsTheBufferBehaviourOfEitherPath) {
    // The behaviour number is the same on both paths: 4 for 12524, 2 for 12525 and 3 for 12547.
    // Only 12547 uses the sleep time, and the 2.5 s set below become 2500 ms. The default seen in
    // the path tests, behaviour 3 with 1 ms, has the form of 12547.
    const struct {
        int32_t mode;
        std::vector<std::pair<uint32_t, uint64_t>> dmaCalls;  // slots 57 and 58
        std::vector<tField> setters;
    } cases[] = {
        {12524, {{57, 4}}, {U::kBehavior}},
        {12525, {{57, 2}}, {U::kBehavior}},
        {12547, {{57, 3}, {58, 2500}}, {U::kBehavior, U::kSleepTime}},
        {12523, {}, {}},  // no behaviour of its own
    };
    for (const auto& c : cases) {
        for (int32_t mechanism : {10054, 10204}) {
            SCOPED_TRACE(::testing::Message() << c.mode << " with " << mechanism);
            build(2);
            buffered(1000, kContinuous);
            // Only interrupts have to be asked for, as a buffered task without a request takes the
            // DMA path.
            if (mechanism == 10204) requestMechanism(10204);
            setDevice<double>(8882, 2.5);
            auto& mode = deviceAttribute<int32_t>(8881);
            // The value and the state are set directly on the attribute, which marks the mode as
            // requested without going through the facade.
            mode.setCoercedValue(c.mode, mStatus);
            mode.setState(nQEXP200::iAttribute::kStateRequested);
            ASSERT_EQ(analyzeAndCompile(), 0);
            if (mechanism == 10054) {
                std::vector<std::pair<uint32_t, uint64_t>> got;
                for (const auto& call : dma().calls)
                    if (call.slot == 57 || call.slot == 58) got.emplace_back(call.slot, call.value);
                EXPECT_EQ(got, c.dmaCalls);
                continue;
            }
            const auto& journal = impl().userModeStream.settings.getSetterJournal();
            // The behaviour setters have to open the journal, ahead of the link to the kernel
            // stream and the buffer size. Comparing just the prefix keeps this test independent of
            // the setters that follow.
            EXPECT_EQ(std::vector<tField>(journal.begin(), journal.begin() + c.setters.size()),
                      c.setters);
            const auto& stream = impl().userModeStream.settings;
            if (!c.setters.empty()) {
                EXPECT_EQ(stream.get(U::kBehavior), c.dmaCalls.front().second);
            }
            if (c.setters.size() == 2) {
                EXPECT_EQ(stream.get(U::kSleepTime), 2500u);
            }
        }
    }

    // Asked for on a task without a buffer: refused, with the attributes that conflict.
    build(1);
    setDevice<int32_t>(8881, 12524);
    EXPECT_EQ(analyzeAndCompile(), -200923);
    // Five attributes, each with its value. The index counts attributes, so 3 and 4 below are the
    // last two of them.
    EXPECT_EQ(itemKinds(mStatus), (std::vector<uint32_t>{43, 25, 43, 25, 43, 25, 43, 25, 43, 25}));
    EXPECT_EQ(propertyID(mStatus, 0), 8881u);
    EXPECT_EQ(propertyID(mStatus, 3), 6253u);
    EXPECT_EQ(propertyID(mStatus, 4), 6177u);
    EXPECT_EQ(impl().immediateWriter.committed, 0u);
}

// ---- failures -------------------------------------------------------------------------------

TEST_P(AOWriters, EachRefusalOfTheWriterConfigurationWithItsItems) {
    using D = tAORefactorDeviceExpert;
    const bool aligned = alignment() > 1;
    const bool singlePoint = ao().hardwareTimedSinglePointFlag != 0;
    // The line tells apart which check refused the task, and the order of the checks shows in the
    // rows. Single point with a buffer and programmed I/O gives -200690 rather than -200767;
    // single point with DMA and no buffer gives -200769 rather than -200768. The arrangements are
    // lambdas without captures, as they are stored as plain function pointers.
    const struct {
        const char* name;
        void (*arrange)(AOWriters&);
        int32_t code;
        uint32_t line;
        std::vector<uint32_t> kinds;
        bool applies;
    } cases[] = {
        {"a buffer for programmed I/O",
         [](AOWriters& t) {
             t.buffered(100);
             t.requestMechanism(10264);
         },
         -200767,
         D::kBufferWithoutTransferLine,
         {43, 25, 43, 25},
         true},
        // The channels refuse 6287 with a transfer asked for; the default one is the
        // writer's to refuse.
        {"onboard-only writes with a buffer",
         [](AOWriters& t) {
             t.buffered(100);
             t.request6287();
         },
         -200169,
         D::kOnboardOnlyBufferedLine,
         {43, 25, 43, 25},
         true},
        {"a sample count that splits a pair",
         [](AOWriters& t) {
             t.buffered(100);
             t.setTiming<uint64_t>(4880, 1001);
         },
         -200692,
         D::kSamplesNotAlignedLine,
         {43, 83, 43, 83},
         aligned},
        {"a buffer that splits a pair",
         [](AOWriters& t) {
             t.buffered(1001);
             t.requestMechanism(10204);
         },
         -200693,
         D::kBufferNotAlignedLine,
         {43, 83, 43, 83},
         aligned},
        {"single point with a transfer",
         [](AOWriters& t) {
             t.timed(kSinglePoint);
             t.requestMechanism(10054);
         },
         -200769,
         D::kSinglePointWithoutPIOLine,
         {43, 25},
         singlePoint},
        {"no buffer with a transfer",
         [](AOWriters& t) {
             t.buffered(0, kContinuous);
             t.requestMechanism(10204);
         },
         -200768,
         D::kNoBufferWithoutPIOLine,
         {43, 25, 43, 25},
         true},
        {"single point with a buffer",
         [](AOWriters& t) {
             t.buffered(100, kSinglePoint);
             t.requestMechanism(10264);
         },
         -200690,
         D::kSinglePointWithBufferLine,
         {43, 25, 43, 25},
         singlePoint},
        {"onboard-only writes paced by the update clock",
         [](AOWriters& t) {
             t.setTiming<int32_t>(4935, kOnDemand);
             t.setTiming<uint32_t>(8608, 1);
             t.request6287();
         },
         -200830,
         D::kOnboardOnlyPacedLine,
         {},
         true},
        {"onboard-only writes in single point",
         [](AOWriters& t) {
             t.timed(kSinglePoint);
             t.request6287();
         },
         -200995,
         D::kOnboardOnlySinglePointLine,
         {},
         singlePoint},
    };
    for (const auto& c : cases) {
        // A board without paired samples or without hardware-timed single point cannot produce
        // these errors, so such rows are passed over.
        if (!c.applies) continue;
        SCOPED_TRACE(c.name);
        // One channel, so that an odd count gives an odd number of samples in total. With two
        // channels 1001 would make 2002 and split no pair.
        build(1);
        c.arrange(*this);
        ASSERT_EQ(analyzeAndCompile(), c.code);
        EXPECT_EQ(mStatus.getLine(), c.line);
        EXPECT_EQ(itemKinds(mStatus), c.kinds);
    }
    // Alignment items: the count, then the channel count.
    build(1);
    buffered(100);
    setTiming<uint64_t>(4880, 1001);
    if (aligned) {
        ASSERT_EQ(analyzeAndCompile(), -200692);
        EXPECT_EQ(propertyID(mStatus, 0), 4880u);
        EXPECT_EQ(intrinsic<uint64_t>(mStatus, 83), 1001u);
        EXPECT_EQ(propertyID(mStatus, 1), 8577u);
        EXPECT_EQ(impl().dmaWriter.committed, 0u);
    } else {
        EXPECT_EQ(analyzeAndCompile(), 0);
    }
}

// ---- control lists and the terminal ---------------------------------------------------------

TEST_P(AOWriters, TheControlListsOfEachPath) {
    using T = tAORefactorTimingExpert;
    using D = tAORefactorDeviceExpert;
    const uint32_t marker = nQBUFX100::testing::kMarkerBase;
    // Control codes in these lists: 1 commits a part, 2 starts it, 3 stops it and 4 uncommits it.
    // 4100 goes to a writer before the streams start, and 4101 after they have stopped.
    for (int32_t path : {10264, 10204, 10054}) {
        SCOPED_TRACE(path);
        build(1);
        if (path == 10264)
            timed(kContinuous);  // with the wait writer
        else
            buffered(1000, kContinuous);
        if (path == 10204) requestMechanism(10204);
        ASSERT_EQ(analyzeAndCompile(), 0);
        auto& e = impl();
        const uint32_t dac = e.dac.primitiveID, wait = e.waitForNextSampleClock.primitiveID;
        const uint32_t iw = e.interruptWriter.primitiveID, dw = e.dmaWriter.primitiveID;
        const uint32_t user = e.userModeStream.primitiveID, kernel = e.kernelModeStream.primitiveID;
        const uint32_t immediate = e.immediateWriter.primitiveID;
        const tOps timingCommit = timingList(&T::addCommitControlOperations);
        const tOps timingUncommit = timingList(&T::addUncommitControlOperations);
        const tOps startFirst = timingList(&T::addStartOperationsFirst);
        const tOps startLast = timingList(&T::addStartOperationsLast);
        const tOps stopFirst = timingList(&T::addStopOperationsFirst);
        const tOps stopLast = timingList(&T::addStopOperationsLast);
        // If the timing list were empty, the sums below would still match while no longer showing
        // where the timing operations belong.
        ASSERT_FALSE(timingCommit.empty());
        tOps commit, start, stop, uncommit;
        if (path == 10264) {
            // The DAC and the wait part are committed before timing and uncommitted after it, in
            // reverse. The immediate writer appears in the stop list alone; at the start it is the
            // wait part that gets 4100.
            commit = tOps{{dac, 1}, {wait, 1}} + timingCommit;
            start = startFirst + tOps{{wait, 4100}} + startLast;
            stop = stopFirst + tOps{{immediate, 3}} + stopLast;
            uncommit = timingUncommit + tOps{{wait, 4}, {dac, 4}};
        } else if (path == 10204) {
            // The writer is prepared with 4100, then the streams start, then the writer itself.
            // That way the streams are running when it begins to take data from them. On the way
            // back the writer stops first, then the streams, and 4101 closes.
            commit = tOps{{dac, 1}} + timingCommit + tOps{{iw, 1}, {user, 1}, {kernel, 1}};
            start = startFirst + tOps{{iw, 4100}, {user, 2}, {kernel, 2}, {iw, 2}} + startLast;
            stop = stopFirst + tOps{{iw, 3}, {user, 3}, {kernel, 3}, {iw, 4101}} + stopLast;
            uncommit = tOps{{user, 4}, {kernel, 4}, {iw, 4}} + timingUncommit + tOps{{dac, 4}};
        } else {
            // The same shape as for interrupts, with the DMA expert's own operations in place of
            // the two streams. Markers 0 to 3 stand for its commit, start, stop and uncommit
            // lists, so the test fixes their place without knowing their content.
            commit = tOps{{dac, 1}} + timingCommit + tOps{{dw, 1}, {marker + 0, 0}};
            start = startFirst + tOps{{dw, 4100}, {marker + 1, 0}, {dw, 2}} + startLast;
            stop = stopFirst + tOps{{dw, 3}, {marker + 2, 0}, {dw, 4101}} + stopLast;
            uncommit = tOps{{marker + 3, 0}, {dw, 4}} + timingUncommit + tOps{{dac, 4}};
        }
        EXPECT_EQ(list(&D::addCommitOperations), commit);
        EXPECT_EQ(list(&D::addStartOperations), start);
        EXPECT_EQ(list(&D::addStopOperations), stop);
        EXPECT_EQ(list(&D::addUncommitOperations), uncommit);

        const auto handed = terminals();
        ASSERT_EQ(handed.size(), 1u);
        // On the DMA path the terminal comes from the DMA expert, not from a stream of the device
        // expert, so its fixed marker ID is expected.
        EXPECT_EQ(handed[0].getPrimitiveID(), path == 10054
                                                  ? nQBUFX100::testing::kOutputMarkerTerminalID
                                              : path == 10204 ? user
                                                              : immediate);
    }
    // A failed status adds nothing.
    nQVELRU_TEST::tRecordingAdder adder;
    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -1, "test", 1);
    // The error is already there when the methods are called. They must add nothing to the list
    // and keep the code as it is.
    impl().addCommitOperations(adder, failed);
    impl().addUncommitOperations(adder, failed);
    EXPECT_TRUE(adder.items.empty());
    EXPECT_EQ(failed.code, -1);
}

// ---- on-demand retrieval --------------------------------------------------------------------

TEST_P(AOWriters, PerChannelValuesAreReadOnDemandAndTheirNamesOnceAfterEachRead) {
    const uint32_t n = boardChannels();
    build(n);
    ASSERT_EQ(analyzeAndCompile(), 0);
    auto& expert = impl();
    const uint32_t dac = expert.dac.primitiveID;
    // 0, 4, 0, 1 over the channels the board has.
    const uint32_t answers[] = {0, 4, 0, 1};
    std::vector<uint8_t> bytes;
    std::vector<tName> flagged;
    uint32_t expected = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // The control returns a little-endian u32 per channel: 4 becomes the bytes 4, 0, 0, 0.
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(answers[i] >> (8 * b)));
        expected |= answers[i];
        if (answers[i] != 0) flagged.push_back(mChannels[i]->getChannelName());
    }
    // Control 259 answers for 10730 and 10731, control 260 for 10732 and 10733. The second answer
    // is zero for all channels, so a mix-up of the two shows at once.
    runtime().setControlOutput(dac, 259, bytes);
    runtime().setControlOutput(dac, 260, std::vector<uint8_t>(4 * n, 0));
    auto& flags = deviceAttribute<uint32_t>(10730);
    auto& names = deviceAttribute<std::vector<tName>>(10731);
    auto& otherFlags = deviceAttribute<uint32_t>(10732);
    auto& otherNames = deviceAttribute<std::vector<tName>>(10733);
    runtime().clearCalls();

    nQSTAT100::tStatus2 status;
    EXPECT_EQ(flags.getCoercedValue(status), expected);
    ASSERT_EQ(status.code, 0);
    // A read of the value is one control with no input and room for 4 bytes per channel. The names
    // then come from this same read, so the pair describes one moment.
    ASSERT_EQ(runtime().calls().size(), 1u);
    const auto& control = runtime().calls()[0];
    EXPECT_EQ(control.call, tCall::kControl);
    EXPECT_EQ(control.primitiveID, dac);
    EXPECT_EQ(control.controlCode, 259u);
    EXPECT_TRUE(control.input.empty());
    EXPECT_EQ(control.outputCapacity, 4 * n);
    EXPECT_EQ(names.getCoercedValue(status), flagged);
    EXPECT_EQ(status.code, 0);
    // A second read of the names without a new read of the values.
    EXPECT_TRUE(names.getCoercedValue(status).empty());
    // Handing out the names uses them up. The refusal comes with an empty list, so names from an
    // older read cannot be taken for current ones.
    EXPECT_EQ(status.code, -201194);
    EXPECT_EQ(status.getLine(), tAORefactorDeviceExpert::kNamesNotFreshLine);

    // The other pair keeps its own names and freshness.
    status.clear();
    EXPECT_EQ(flags.getCoercedValue(status), expected);
    // The other pair is read between the value and the names of the first one. If they shared one
    // freshness flag, the names of the first pair would be refused at the end.
    EXPECT_EQ(otherFlags.getCoercedValue(status), 0u);
    EXPECT_TRUE(otherNames.getCoercedValue(status).empty());
    EXPECT_EQ(runtime().calls().back().controlCode, 260u);
    EXPECT_EQ(names.getCoercedValue(status), flagged);
    EXPECT_EQ(status.code, 0);

    // A failed read changes neither value nor names, and leaves no names to answer, not even
    // those of the good read before it.
    EXPECT_EQ(flags.getCoercedValue(status), expected);
    // The next control fails. The good read before it left the names fresh and unread, which is
    // the state in which a failure could let outdated names through.
    runtime().failCall(tCall::kControl, 1, -88888);
    nQSTAT100::tStatus2 failed;
    flags.getCoercedValue(failed);
    EXPECT_EQ(failed.code, -88888);
    EXPECT_EQ(flags.peekCoercedValue(), expected);
    // The stored names stay as they were, and only the freshness goes. It is the flag, not an
    // empty list, that makes the next read of the names fail.
    EXPECT_EQ(expert.get10730Names().channels, flagged);
    EXPECT_EQ(expert.get10730Names().fresh, 0u);
    nQSTAT100::tStatus2 after;
    names.getCoercedValue(after);
    EXPECT_EQ(after.code, -201194);

    // Nothing else is served; a failed status reads nothing.
    nQSTAT100::tStatus2 other;
    // 6253 is a valid attribute of the device but not one that is read on demand, so it is turned
    // away with an error instead of being ignored.
    expert.retrieveAttribute(deviceAttribute<uint64_t>(6253), other);
    EXPECT_EQ(other.code, -50150);
    runtime().clearCalls();
    nQSTAT100::tStatus2 held;
    nQVELR100::setError(held, -1, "test", 1);
    expert.retrieveAttribute(flags, held);
    EXPECT_TRUE(runtime().calls().empty());
}

}  // namespace

namespace {

// Each path's compile with every allocation in turn failing, from the expert's creation to its
// destruction, on a board of each generation.
class AOWriterSweep : public AOWriters {};

INSTANTIATE_TEST_SUITE_P(Generations, AOWriterSweep,
                         ::testing::Values(&nQVELRU_TEST::modelNamed("PCI-Z850"),
                                           &nQVELRU_TEST::modelNamed("PCI-Z890")),
                         nQVELRU_TEST::aoBoardName);

TEST_P(AOWriterSweep, EachPathCompilesWhollyOrFailsAndLeavesNothing) {
    // Made unarmed: the test's own storage is not under test.
    nQVELRU_TEST::tPhysicalChannels where({tName(u"ao0")});
    const tName name(u"c0");
    for (int32_t path : {10264, 10204, 10054}) {
        SCOPED_TRACE(path);
        // The whole life of an expert lies inside the lambda, so anything still allocated when it
        // returns was left behind by this run. The returned code tells the sweep whether the run
        // succeeded. The returns are spelled as int32_t because a lambda without a declared return
        // type needs the same type from each.
        nQVELRU_TEST::sweepAllocationFailures("AO writers", [&] {
            nQSTAT100::tStatus2 status;
            auto expert = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
            // No expert means that the allocation failed before there was a status to report it,
            // so the code is supplied here.
            if (!expert) return int32_t{-50352};
            expert->initialize(mFacade, device(), status);
            auto* channel = dynamic_cast<tAORefactorChannelExpert*>(
                expert->createChannel(name, where.where, status));
            if (status.code < 0 || channel == nullptr) return status.code;
            auto& e = *expert->getImplementation();
            nQEXP200::iAttribute* found =
                e.getTimingExpert()->queryTimingAttributePtr(4935, status);
            auto* timingType = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(
                static_cast<nQOBJ100::tObject*>(found));
            // A missing attribute without an error is turned into -1, so that a run cut short does
            // not count as a success.
            if (timingType == nullptr) return status.code < 0 ? status.code : int32_t{-1};
            // With the sample clock and no buffer, path 10264 covers the wait part as well as the
            // immediate writer.
            mFacade.setAttributeAsUser(*timingType, kSampleClock, status);
            if (path != 10264) {
                auto* buffer = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint64_t>>(
                    static_cast<nQOBJ100::tObject*>(e.queryDeviceAttributePtr(6253, status)));
                if (buffer != nullptr) mFacade.setAttributeAsUser(*buffer, uint64_t{1000}, status);
            }
            // DMA needs no request, as it is what a buffered task gets by default.
            if (path == 10204)
                mFacade.setAttributeAsUser(channel->transferMechanism(), path, status);
            e.analyzeChannels(status);
            e.compile(status);
            return status.code;
        });
    }
}

// A compile that ran out of storage leaves the task as compilable as it was: the next one,
// with storage to spare, compiles the path whole.
TEST_P(AOWriterSweep, ACompileThatRanOutOfStorageLeavesTheTaskCompilable) {
    for (int32_t path : {10264, 10204, 10054}) {
        SCOPED_TRACE(path);
        build(1);
        timed();
        if (path != 10264) setDevice<uint64_t>(6253, 1000);
        if (path == 10204) request<int32_t>(mChannels[0]->transferMechanism(), path);
        // A full compile before the sweep makes the swept ones recompiles, in which the parts are
        // already committed and must survive a failure.
        ASSERT_EQ(analyzeAndCompile(), 0);
        // A new status per run, so that the error of one failed attempt does not stop the next.
        // The same task is compiled over and over, and damage left by a failed run would carry
        // into the next.
        auto compile = [&] {
            nQSTAT100::tStatus2 status;
            impl().analyzeChannels(status);
            impl().compile(status);
            return status.code;
        };
        nQVELRU_TEST::tSweepWork work;
        work.run = compile;
        // The observation is itself a compile with storage to spare. It yields "0" if the task is
        // still intact, and an error code as text if the failed run left it unusable.
        work.observe = [&] { return std::to_string(compile()); };
        nQVELRU_TEST::sweepAllocationFailures("AO recompile", work);
    }
}

}  // namespace
