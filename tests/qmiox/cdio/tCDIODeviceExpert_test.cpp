// Correlated digital tasks through the registered device expert: static and clocked compiles in
// both directions, the checks and decisions of a clocked compile, and the runtime parts, lists
// and terminals of each stream path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qdig/tDigControlProviderExpert.h"
#include "qdig/testing.h"
#include "qexp/getDefaultContinuousBufferSize.h"
#include "qmior/status.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"
#include "qmiox/cdio/tCDIODeviceExpert.h"
#include "qmiox/cdio/tCDIOInputStreamSettingsBuilder.h"
#include "qmiox/cdio/tCDIOOutputStreamSettingsBuilder.h"
#include "qobj/testing.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtx2/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tAIChannelRecords.h"
#include "support/tDigitalTaskFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::descriptionItems;
using nQVELRU_TEST::kDigitalDevice;
using nQVELRU_TEST::reportItemKinds;
using nQVELX100::tCDIODeviceExpert;
using nQVELX100::tCDIODeviceNode;
using nQVELX100::tCDIOInputStreamSettingsBuilder;
using nQVELX100::tCDIOOutputStreamSettingsBuilder;
using tControlList = std::vector<nQRTL100::tControlOperation>;

// Channel types that start() hands to setChannelType(). Tests also use them to choose the matching
// ids: the transfer mechanism is 8803 for input and 8806 for output.
constexpr int32_t kInput = 10151;
constexpr int32_t kOutput = 10153;

// Keeps the operations in the order they were added, so a test can compare a whole list, order
// included. Items pile up across calls; a test that reuses one adder for several lists has to
// clear items in between.
class tListAdder : public nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
  public:
    void add(const nQRTL100::tControlOperation& item, nQSTAT100::tStatus2&) override {
        items.push_back(item);
    }
    tControlList items;
};

// Counterpart of tListAdder for terminals. What matters here is how many there are and which comes
// last, so order is kept as well.
class tTerminalAdder : public nQEXP200::iItemAdder<nQMEX200::tTerminal> {
  public:
    void add(const nQMEX200::tTerminal& item, nQSTAT100::tStatus2&) override {
        items.push_back(item);
    }
    std::vector<nQMEX200::tTerminal> items;
};

// A test calls start() first, then sets attributes with request(), requestOnChannel() or
// clocked(), then calls compile(), and last looks at node(), builder() and the report left in
// mStatus. The attributes live in the expert, so requests add up from one compile to the next
// within a test.
class CDIOExpert : public nQVELRU_TEST::tDigitalTaskFixture {
  protected:
    // The status and its report belong to this class, and the expert is released while the base
    // fixture is still set up. Tests that loop over directions or boards also call this by hand,
    // so it has to work with mExpert already reset.
    void TearDown() override {
        mStatus = nQSTAT100::tStatus2();
        mExpert.reset();
        nQVELRU_TEST::tDigitalTaskFixture::TearDown();
    }

    // The board and device are registered before the expert is made and initialized, and the
    // channel type is set before createChannel(), which has no argument for it. A failing ASSERT
    // here leaves start() but not the calling test.
    void start(const char* model, int32_t type, const std::u16string& lines = u"Dev1/port0/line0:3") {
        addBoard(nQVELRU_TEST::modelNamed(model)->productId);
        nQRTX220::testing::addDevice(kDigitalDevice, u"Dev1");
        ASSERT_TRUE(makeExpert(tCDIODeviceExpert::kClassName));
        ASSERT_EQ(initialize(), 0);
        setChannelType(type);
        nQSTAT100::tStatus2 status;
        mChannel = createChannel(lines, status);
        ASSERT_EQ(status.code, 0);
        ASSERT_NE(mChannel, nullptr);
    }
    // Needs the expert that start() makes: the cast result is dereferenced without a check, and
    // node() and attribute() rely on it too.
    tCDIODeviceExpert& expert() { return *dynamic_cast<tCDIODeviceExpert*>(mExpert.get()); }
    tCDIODeviceNode& node() { return *expert().getDeviceNode(); }

    nQEXP200::iAttribute* attribute(nQATTR100::tAttributeID id) {
        nQSTAT100::tStatus2 status;
        return expert().getAttributePtr(id, status);
    }
    // Sets the value as a user request, which the expert treats differently from a default it may
    // choose itself. T has to be the exact value type of the attribute, since the cast gives null
    // otherwise; hence the spelled-out argument in calls such as request<uint64_t>(6253, 5000).
    template <class T>
    void request(nQATTR100::tAttributeID id, const T& value) {
        nQSTAT100::tStatus2 status;
        auto* found = dynamic_cast<nQEXP200::tAttribute<T>*>(attribute(id));
        ASSERT_NE(found, nullptr) << id;
        mFacade.setAttributeAsUser(*found, value, status);
        ASSERT_EQ(status.code, 0) << id;
    }
    // Same as request(), but for attributes looked up through the channel, such as the transfer
    // mechanisms 8803 and 8806. It needs mChannel, so start() must have run.
    template <class T>
    void requestOnChannel(nQATTR100::tAttributeID id, const T& value) {
        nQSTAT100::tStatus2 status;
        auto* found =
            dynamic_cast<nQEXP200::tAttribute<T>*>(mChannel->queryChannelAttributePtr(id, status));
        ASSERT_NE(found, nullptr) << id;
        mFacade.setAttributeAsUser(*found, value, status);
        ASSERT_EQ(status.code, 0) << id;
    }
    // Reads what the last compile settled on rather than what was requested. An id that is not
    // found, or that holds another type than T, gives T{} instead of a failure.
    template <class T>
    T coerced(nQATTR100::tAttributeID id) {
        auto* found = dynamic_cast<nQEXP200::tAttribute<T>*>(attribute(id));
        return found != nullptr ? found->peekCoercedValue() : T{};
    }
    // A clocked task with a sample clock of its own.
    void clocked() {
        // 10388 in 4935 makes the next compile a clocked one, and 10390 turns the task back to
        // static. The source in 6226 is needed as well: a clocked compile without it is refused.
        request<int32_t>(4935, 10388);
        request<tName>(6226, tName(u"/Dev1/PFI0"));
    }
    // Begins with a fresh status, so an error from an earlier compile cannot leak into this one.
    // The status stays in mStatus afterwards for the checks on report items.
    int32_t compile() {
        mStatus = nQSTAT100::tStatus2();
        mExpert->compile(mStatus);
        return mStatus.code;
    }
    // Gives null when the expert holds a builder of another kind, which is how tests tell the
    // modes and directions apart. A change between static and clocked replaces the builder, so a
    // pointer from before the change must not be used after it.
    template <class T>
    T* builder() {
        return dynamic_cast<T*>(mExpert->getStreamBuilder());
    }
    // The caller names one of the list methods by member pointer, so a single helper can fetch any
    // of them. The list comes through the control provider, as opposed to the tests below that
    // call a stream builder directly.
    tControlList list(void (nQEXP200::iControlProviderExpert::*which)(
        nQEXP200::iControlProviderExpert::tAdder&, nQSTAT100::tStatus2&)) {
        auto* provider =
            dynamic_cast<nQDIGX100::tDigControlProviderExpert*>(mExpert->getControlProviderExpert());
        tListAdder adder;
        nQSTAT100::tStatus2 status;
        (static_cast<nQEXP200::iControlProviderExpert*>(provider)->*which)(adder, status);
        return adder.items;
    }
    std::vector<nQRTX220::testing::tCall> runtimeCalls(nQRTX220::testing::tCall kind) {
        std::vector<nQRTX220::testing::tCall> calls;
        for (const auto& call : mFacade.runtime().calls())
            if (call.call == kind) calls.push_back(call.call);
        return calls;
    }
    // Description items are compared as text, kind first and value after the colon: for id 4935
    // the item looked for is "43:4935".
    bool hasAttributeItem(uint32_t id) {
        for (const std::string& item : descriptionItems(mStatus))
            if (item == "43:" + std::to_string(id)) return true;
        return false;
    }

    // Set by start() and replaced at its next call. A test that builds its expert by hand leaves
    // this alone and must not use requestOnChannel().
    nQDIGX100::tDigChannelExpert* mChannel = nullptr;
    nQSTAT100::tStatus2 mStatus;
};

// ---- static and clocked ----------------------------------------------------------------------

TEST_F(CDIOExpert, AStaticTaskTakesProgrammedIOWithoutAReport) {
    for (const int32_t type : {kInput, kOutput}) {
        SCOPED_TRACE(type);
        start("PCI-Z840", type);
        ASSERT_EQ(compile(), 0);
        // Mode 0 is the static task and mode 1 the clocked one.
        EXPECT_EQ(node().mode, 0u);
        EXPECT_EQ(type == kInput ? node().inputTransferMechanism : node().outputTransferMechanism,
                  10264u);
        EXPECT_NE(builder<nQDIGX100::tStaticDigStreamBuilder>(), nullptr);
        // gtest runs SetUp and TearDown once per test, so a loop does it by hand to give the next
        // start() a fresh fixture.
        mExpert.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(CDIOExpert, AStaticTaskRefusesAUserMechanismOtherThanProgrammedIO) {
    // Each direction has its own mechanism attribute. The report has to name that one together
    // with the timing attribute 4935, because the two requests contradict each other.
    for (const auto& [type, mechanismID] : {std::pair{kInput, 8803u}, std::pair{kOutput, 8806u}}) {
        SCOPED_TRACE(type);
        start("PCI-Z840", type);
        requestOnChannel<int32_t>(mechanismID, 10054);
        EXPECT_EQ(compile(), tCDIODeviceExpert::kErrStaticTransfer);
        EXPECT_TRUE(hasAttributeItem(4935));
        EXPECT_TRUE(hasAttributeItem(mechanismID));
        mExpert.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(CDIOExpert, HardwareTimedSinglePointIsRefusedInBothModes) {
    start("PCI-Z840", kInput);
    // The boards' ranges leave 12522 out; the check stands behind them.
    nQSTAT100::tStatus2 status;
    dynamic_cast<nQEXP200::tAttribute<int32_t>*>(attribute(4864))->setCoercedValue(12522, status);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrStaticHWTSP);
    EXPECT_TRUE(hasAttributeItem(4935));
    EXPECT_TRUE(hasAttributeItem(6252));
    // 4864 still holds the forced 12522, so the same value now reaches the clocked check, which
    // has an error code of its own.
    clocked();
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrClockedHWTSP);
    // A failed compile changes neither the mode nor the builder.
    EXPECT_EQ(node().mode, 0u);
    EXPECT_NE(builder<nQDIGX100::tStaticDigStreamBuilder>(), nullptr);
}

TEST_F(CDIOExpert, SwitchingModesReplacesTheBuilderAfterItsSettingsLeftTheRuntime) {
    start("PCI-Z840", kInput);
    ASSERT_EQ(compile(), 0);
    clocked();
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto* input = builder<tCDIOInputStreamSettingsBuilder>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(node().mode, 1u);
    // committed is 1 for a part whose settings are in the runtime and goes back to 0 when they are
    // removed.
    EXPECT_EQ(input->dmaTap.committed, 1u);
    // Copied now because the builder that owns the FIFO part is gone by the time the id is checked
    // below.
    const uint32_t fifoID = input->fifo.primitiveID;

    // A second clocked compile keeps the builder and updates its settings.
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(builder<tCDIOInputStreamSettingsBuilder>(), input);

    // Back to static: the clocked parts leave the runtime before the static builder is made.
    request<int32_t>(4935, 10390);
    // Drops the calls of the two clocked compiles, so a removal found below must come from the
    // change back to static.
    mFacade.runtime().clearCalls();
    ASSERT_EQ(compile(), 0);
    EXPECT_NE(builder<nQDIGX100::tStaticDigStreamBuilder>(), nullptr);
    EXPECT_EQ(node().mode, 0u);
    EXPECT_EQ(mFacade.runtime().addedSettings().count(fifoID), 0u);
    bool removedFIFO = false;
    for (const auto& call : mFacade.runtime().calls())
        if (call.call == nQRTX220::testing::tCall::kRemove && call.primitiveID == fifoID)
            removedFIFO = true;
    EXPECT_TRUE(removedFIFO);
    // Taking the settings out is not enough: the reserved id has to be given back too, or ids
    // would pile up with each change of mode.
    EXPECT_EQ(mFacade.runtime().reservedIDs().count(fifoID), 0u);
}

TEST_F(CDIOExpert, AClockedOutputTaskGetsTheOutputBuilderWithItsReadBackStreams) {
    start("PXIe-Z866", kOutput);
    clocked();
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto* output = builder<tCDIOOutputStreamSettingsBuilder>();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->dmaTap.committed, 1u);
    EXPECT_EQ(output->immediateStream.committed, 1u);
    EXPECT_EQ(output->readBackStream.committed, 1u);
    // The read-back stream refers to the immediate stream by primitive id in its first word, so
    // the two parts have to stay paired.
    EXPECT_EQ(output->readBackStream.settings.words[0], output->immediateStream.primitiveID);
    EXPECT_EQ(output->getReadBackTerminal().getPrimitiveID(), output->readBackStream.primitiveID);
    // The default output buffer of a DMA task.
    EXPECT_EQ(coerced<uint64_t>(6253), 1000u);
    EXPECT_EQ(node().outputRequestCondition, 10242u);
}

// ---- the clocked checks --------------------------------------------------------------------

TEST_F(CDIOExpert, APortThatCannotBeClockedIsRefusedWithItsFirstLine) {
    // Two lines are asked for, yet the report carries just the first, Dev1/port1/line0, as text
    // item 108.
    start("PXIe-Z866", kInput, u"Dev1/port1/line0:1");
    clocked();
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrPortNotClocked);
    EXPECT_TRUE(nQVELRU_TEST::hasDeviceItem(mStatus, kDigitalDevice));
    EXPECT_EQ(nQVELRU_TEST::textItem(mStatus, 108), u"Dev1/port1/line0");
}

TEST_F(CDIOExpert, TheSampleClockNeedsASourceOfItsOwn) {
    start("PCI-Z840", kInput);
    // Asks for clocked timing alone instead of calling clocked(), which would also set the source
    // in 6226.
    request<int32_t>(4935, 10388);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrNoSampleClockSource);
    // This refusal is a bare code with no report attached.
    EXPECT_EQ(mStatus.getDescription(), nullptr);
}

TEST_F(CDIOExpert, AnInputChannelThatCannotBeClockedIsRefused) {
    start("PCI-Z840", kInput);
    clocked();
    // A 0 here marks the channel as one that cannot be clocked. The report names it beside 4935,
    // the request it conflicts with.
    requestOnChannel<uint32_t>(6288, 0);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrChannelNotClocked);
    EXPECT_TRUE(hasAttributeItem(4935));
    EXPECT_TRUE(hasAttributeItem(6288));
}

TEST_F(CDIOExpert, FiniteSamplesPerChannelLieBetweenOneAndOneBelowTheLargestWord) {
    struct tCase {
        uint64_t samples;
        int32_t code;
    };
    start("PCI-Z840", kInput);
    clocked();
    request<int32_t>(4864, 10178);
    // Both sides of both limits: 0 fails and 1 passes, 4294967294 (2^32 - 2) passes and 4294967295
    // (2^32 - 1) fails. The first case is refused and the second compiles on the same expert, so a
    // refusal must not stick.
    for (const tCase& c : {tCase{0, -200077}, tCase{1, 0}, tCase{4294967294ull, 0},
                           tCase{4294967295ull, -200077}}) {
        request<uint64_t>(4880, c.samples);
        EXPECT_EQ(compile(), c.code) << c.samples;
    }
}

TEST_F(CDIOExpert, AContinuousCountBeyondThirtyTwoBitsSaturates) {
    start("PCI-Z840", kInput);
    clocked();
    // 2^32 + 5 would become 5 if it were cut to 32 bits, so the expected 0xFFFFFFFF tells
    // saturation from truncation. 4864 stays at its default; the finite limit of the test above
    // does not apply.
    request<uint64_t>(4880, (uint64_t{1} << 32) + 5);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(node().samplesPerChannel, 0xFFFFFFFFu);
    EXPECT_EQ(coerced<uint64_t>(6252), 0xFFFFFFFFu);
}

TEST_F(CDIOExpert, TheRateWarningComesOnlyAboveTheMaximumAndOnlyOnAGoodStatus) {
    start("PCI-Z840", kInput);
    clocked();
    // 1e7 sits exactly on this board's maximum and must pass without a warning; 1.5e7 lies above
    // it.
    request<double>(4932, 1e7);
    EXPECT_EQ(compile(), 0);
    request<double>(4932, 1.5e7);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kWarnRateAboveMaximum);
    mStatus = nQSTAT100::tStatus2();
    // A positive code stands for a warning that is already there, and the rate warning must not
    // replace it. The helper compile() would reset the status, so the expert is called directly.
    mStatus.code = 1;
    mExpert->compile(mStatus);
    EXPECT_EQ(mStatus.code, 1);
}

// samples goes to 4880 and sampleMode to 4864. expected is checked twice, in the coerced attribute
// 6252 and in the node's bufferSize, which have to agree.
struct tInputBufferCase {
    const char* name;
    int32_t sampleMode;
    uint64_t samples;
    double rate;  // 0: left at its default
    uint64_t expected;
};

class CDIOInputBuffer : public CDIOExpert, public ::testing::WithParamInterface<tInputBufferCase> {};

TEST_P(CDIOInputBuffer, TheDefaultInputBufferFollowsTheTask) {
    const tInputBufferCase& c = GetParam();
    start("PCI-Z840", kInput);
    clocked();
    request<int32_t>(4864, c.sampleMode);
    request<uint64_t>(4880, c.samples);
    // A rate that the user set leads to another default than an untouched one, so a case with 0.0
    // must not request anything, not even the default value.
    if (c.rate != 0.0) request<double>(4932, c.rate);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(coerced<uint64_t>(6252), c.expected);
    EXPECT_EQ(node().bufferSize, c.expected);
}

// Small counts are raised and large ones kept: finite 10 becomes 34 while 5000 stays, and
// continuous 500 becomes 10000 while 20000 stays. With a user rate of 5e5 the size comes from
// getDefaultContinuousBufferSize() instead, so that case has no fixed number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDIOInputBuffer,
    ::testing::Values(tInputBufferCase{"FiniteFew", 10178, 10, 0.0, 34},
                      tInputBufferCase{"FiniteMany", 10178, 5000, 0.0, 5000},
                      tInputBufferCase{"ContinuousDefaultRate", 10123, 500, 0.0, 10000},
                      tInputBufferCase{"ContinuousDefaultRateMore", 10123, 20000, 0.0, 20000},
                      tInputBufferCase{"ContinuousUserRate", 10123, 500, 5e5,
                                       nQMEX200::getDefaultContinuousBufferSize(5e5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDIOExpert, BufferAndMechanismMustAgree) {
    start("PCI-Z840", kInput);
    clocked();
    // 10264 is programmed I/O, which works without a buffer: the default size becomes 0 and the
    // immediate tap is the one committed.
    requestOnChannel<int32_t>(8803, 10264);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(coerced<uint64_t>(6252), 0u);
    EXPECT_NE(builder<tCDIOInputStreamSettingsBuilder>()->immediateTap.committed, 0u);

    // The programmed I/O request is still in force, so a buffer the user asks for contradicts it,
    // and the report names both attributes.
    request<uint64_t>(6252, 100);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrBufferAndTransfer);
    EXPECT_TRUE(hasAttributeItem(8803));
    EXPECT_TRUE(hasAttributeItem(6252));
}

TEST_F(CDIOExpert, AnInputRequestConditionFollowsTheHalfFIFO) {
    struct tCase {
        uint64_t samples;
        uint32_t expected;
    };
    start("PCI-Z840", kInput);
    clocked();
    requestOnChannel<int32_t>(8803, 10204);
    // The FIFO of this board is 2044 deep, so half of it is 1022. A count of 500 stays below that
    // and gets 10241; 1022 reaches it exactly and gets 10237.
    for (const tCase& c : {tCase{500, 10241}, tCase{1022, 10237}}) {
        request<uint64_t>(4880, c.samples);
        ASSERT_EQ(compile(), 0) << mStatus.code;
        EXPECT_EQ(node().inputRequestCondition, c.expected) << c.samples;
    }
}

// One row sets up the task and lists what the node must hold afterwards. fromFIFOOnly is checked
// even when the compile is refused, while condition counts only for code 0.
struct tOutputDefaultsCase {
    const char* name;
    int32_t sampleMode;
    uint64_t samples;
    uint64_t coercedBuffer;  // 6253 at its default with this coerced value
    int32_t mechanism;       // 0: left alone
    int32_t code;
    uint32_t fromFIFOOnly;
    uint32_t condition;
};

class CDIOOutputDefaults : public CDIOExpert,
                           public ::testing::WithParamInterface<tOutputDefaultsCase> {};

TEST_P(CDIOOutputDefaults, TheOutputBufferDefaultsFollowTheFIFO) {
    const tOutputDefaultsCase& c = GetParam();
    start("PCI-Z840", kOutput);
    clocked();
    request<int32_t>(5203, 10158);
    request<int32_t>(4864, c.sampleMode);
    request<uint64_t>(4880, c.samples);
    if (c.mechanism != 0) requestOnChannel<int32_t>(8806, c.mechanism);
    nQSTAT100::tStatus2 status;
    dynamic_cast<nQEXP200::tAttribute<uint64_t>*>(attribute(6253))
        ->setCoercedValue(c.coercedBuffer, status);
    EXPECT_EQ(compile(), c.code);
    EXPECT_EQ(node().outputFromFIFOOnly, c.fromFIFOOnly);
    if (c.code == 0) {
        EXPECT_EQ(node().outputRequestCondition, c.condition);
    }
    if (c.code == tCDIODeviceExpert::kErrBufferBelowCondition) {
        // The number in the report is the whole FIFO depth of 2044, not the half that the
        // condition is named after.
        EXPECT_EQ(descriptionItems(mStatus), std::vector<std::string>{"100:u2044"});
    }
}

// Sizes are chosen around the 2044-deep FIFO. A finite 2000 fits, so output runs from the FIFO
// alone; 3000 does not. With interrupts (10204) the buffer counts instead: 1500 is above the half
// of 1022 and compiles, 900 is below it and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDIOOutputDefaults,
    ::testing::Values(
        tOutputDefaultsCase{"FiniteFitsTheFIFO", 10178, 2000, 1000, 0, 0, 1, 10242},
        tOutputDefaultsCase{"FiniteBeyondTheFIFO", 10178, 3000, 1000, 0, 0, 0, 10242},
        tOutputDefaultsCase{"InterruptsTakeTheHalfFIFOCondition", 10123, 1000, 1500, 10204, 0, 0,
                            10239},
        tOutputDefaultsCase{"InterruptsBelowTheHalfFIFO", 10123, 1000, 900, 10204, -200294, 0,
                            0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDIOExpert, OnboardOnlyOutputChecksTheFIFOInOrder) {
    start("PXIe-Z866", kOutput);
    clocked();
    // Turns on output from onboard memory alone. The FIFO of this board holds 2047, so the 5000
    // requested next is too large and the later 2000 fits.
    requestOnChannel<uint32_t>(8805, 1);
    request<uint64_t>(6253, 5000);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrOnboardBufferTooLarge);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{141, 100}));
    request<uint64_t>(6253, 2000);
    // The buffer fits now, so the compile gets past the size check and is refused for the value in
    // 5203 instead.
    request<int32_t>(5203, 10158);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrOnboardRegeneration);
    request<int32_t>(5203, 10097);
    request<int32_t>(4864, 10178);
    // The buffer is still 2000, so only the 3000 samples of the finite task can exceed 2047. The
    // report shows the difference: its second item is kind 48 here and was kind 100 for the
    // buffer.
    request<uint64_t>(4880, 3000);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrOnboardBufferTooLarge);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{141, 48}));
}

TEST_F(CDIOExpert, AUserWaitModeNeedsAClockedTaskWithABuffer) {
    start("PCI-Z840", kInput);
    // The task is still static at this point, so a wait mode has nothing to wait on and is
    // refused. The request stays in place and is accepted once clocked() has run.
    request<int32_t>(8754, 12524);
    EXPECT_EQ(compile(), tCDIODeviceExpert::kErrWaitModeWithoutBuffer);
    EXPECT_EQ(reportItemKinds(mStatus).size(), 8u);
    clocked();
    // 0.0125 s is 12.5 ms; the node holds whole milliseconds, and the fraction is dropped to give
    // 12.
    request<double>(8880, 0.0125);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(node().waitMode, 12524u);
    EXPECT_EQ(node().sleepTimeMs, 12u);
}

TEST_F(CDIOExpert, AnUnsetWaitModeSleepsOnAClockedTaskAndSleepTimesSaturate) {
    start("PCI-Z840", kInput);
    clocked();
    // In milliseconds this is 4294967295, the largest 32-bit value, so the expected sleep time
    // lies right at the top of the range.
    request<double>(8880, 4294967.295);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(node().waitMode, 12547u);
    // The chosen default has to reach the attribute as well as the node, so a caller reading 8754
    // sees the mode in use.
    EXPECT_EQ(coerced<int32_t>(8754), 12547);
    EXPECT_EQ(node().sleepTimeMs, 4294967295u);
}

TEST_F(CDIOExpert, TheDirectionOfTheFirstChannelChoosesTheBufferAttributes) {
    start("PCI-Z840", kOutput);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(6253, status), attribute(6253));
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(6252, status), attribute(6252));
    EXPECT_EQ(status.code, 0);

    // The second half needs an expert without a channel. start() would make one, so its other
    // steps are repeated here by hand.
    nQVELRU_TEST::tDigitalTaskFixture::TearDown();
    nQVELRU_TEST::tDigitalTaskFixture::SetUp();
    addBoard(nQVELRU_TEST::modelNamed("PCI-Z840")->productId);
    ASSERT_TRUE(makeExpert(tCDIODeviceExpert::kClassName));
    ASSERT_EQ(initialize(), 0);
    // Without a channel the base answers, which knows none of them.
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(6252, status), attribute(6252));
}

TEST_F(CDIOExpert, NineDeviceAttributesAreExported) {
    start("PCI-Z840", kInput);
    nQOBJ100::tRecordingObjectWriter writer;
    nQSTAT100::tStatus2 status;
    mExpert->exportDeviceAttributes(writer, status);
    ASSERT_EQ(status.code, 0);
    // Each value follows its id; 8970 is not among them.
    const std::vector<uint32_t> expected = {6252, 4625, 8754, 8880, 6253, 8971, 5203, 8881, 8882,
                                            nQDIGX100::kChannelTypeAttributeID};
    const auto& tape = writer.tape();
    ASSERT_EQ(tape.size(), 2 * expected.size()) << nQOBJ100::printTape(tape);
    // Ids sit at the even places of the tape and their values at the odd ones. Order is part of
    // the check; the values are not compared.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tape[2 * i], nQOBJ100::tStreamValue::u32(expected[i]));
}

// ---- the stream builders -------------------------------------------------------------------

TEST_F(CDIOExpert, TheInputInterruptPathFillsItsPartsAndKeepsAnUnchangedTerminal) {
    start("PCI-Z840", kInput);
    clocked();
    requestOnChannel<int32_t>(8803, 10204);
    requestOnChannel<int32_t>(8804, 10237);
    request<uint64_t>(4880, 2000);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto& input = *builder<tCDIOInputStreamSettingsBuilder>();
    EXPECT_EQ(input.fifo.settings.conditionCode, 1);
    const auto& tap = input.interruptTap.settings;
    // The tap finds its neighbours by primitive id, so the kernel buffer and the FIFO need their
    // ids before the tap's settings are filled.
    EXPECT_EQ(tap.kernelStreamPart, input.kernelBuffer.primitiveID);
    EXPECT_EQ(tap.fifoPart, input.fifo.primitiveID);
    // Twice the FIFO depth: 2 * 2044 = 4088. The threshold below is half of it, 2044 / 2 = 1022,
    // as condition 10237 asks for.
    EXPECT_EQ(tap.doubleFIFO, 4088u);
    EXPECT_EQ(tap.mode, 0);  // continuous
    EXPECT_EQ(tap.interruptThreshold, 1022u);
    // The 2000 samples requested do not show up here or in the user buffer's total: a continuous
    // task has no end, and 0 stands for that.
    EXPECT_EQ(tap.samples, 0u);
    EXPECT_EQ(input.userBuffer.settings.getTotalSampleAggregatesToAcquire(), 0u);
    EXPECT_EQ(input.getDataTerminal().getPrimitiveID(), input.userBuffer.primitiveID);

    tTerminalAdder terminals;
    uint32_t provided = 0;
    nQSTAT100::tStatus2 status;
    // Handing out the terminal leaves the changed mark at 0. The next compile alters nothing, so
    // it must not raise the mark and make a reader connect again.
    input.addTerminals(terminals, provided, status);
    EXPECT_EQ(provided, 1u);
    ASSERT_EQ(terminals.items.size(), 1u);
    EXPECT_EQ(input.getTerminalChanged(), 0u);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(input.getTerminalChanged(), 0u);

    // Then DMA: the interrupt parts leave, the DMA tap comes, the FIFO is updated.
    requestOnChannel<int32_t>(8803, 10054);
    mFacade.runtime().clearCalls();
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(input.interruptTap.committed, 0u);
    EXPECT_EQ(input.userBuffer.committed, 0u);
    EXPECT_EQ(input.kernelBuffer.committed, 0u);
    EXPECT_EQ(input.dmaTap.committed, 1u);
    // Both paths share the FIFO part, so it stays in the runtime through the change. An add call
    // with its id would mean it had been put in a second time.
    for (const auto& call : mFacade.runtime().calls())
        if (call.primitiveID == input.fifo.primitiveID) {
            EXPECT_NE(call.call, nQRTX220::testing::tCall::kAdd);
        }
    terminals.items.clear();
    // The terminal belonged to the user buffer, which has left the runtime, so the DMA path adds
    // none.
    input.addTerminals(terminals, provided, status);
    EXPECT_TRUE(terminals.items.empty());
}

TEST_F(CDIOExpert, TheInputDMAPathCallsTheExpertInOrder) {
    start("PCI-Z840", kInput);
    clocked();
    request<int32_t>(4864, 10178);
    request<uint64_t>(4880, 1000);
    // 300 does not divide 1000 evenly (100 is left over), so the interval is refused before the
    // DMA tap is committed. The 250 requested later goes into 1000 four times.
    request<uint64_t>(8980, 300);
    EXPECT_EQ(compile(), tCDIOInputStreamSettingsBuilder::kErrIntervalNotDivisor);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{166, 36, 84}));
    auto* input = builder<tCDIOInputStreamSettingsBuilder>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->dmaTap.committed, 0u);

    request<uint64_t>(8980, 250);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    const auto* record = nQBUFX100::testing::recordOf(input->getDMAExpert());
    ASSERT_NE(record, nullptr);
    std::vector<uint32_t> slots;
    for (const auto& call : record->operations) slots.push_back(call.slot);
    // Set up at initialize; the refused interval stopped the first compile right after the
    // set-up of the transfer; the second ran to the end.
    EXPECT_EQ(slots, (std::vector<uint32_t>{44, 6, 10, 12, 16, 50, 14, 6, 10, 12, 16, 50, 14, 22,
                                            28, 17, 48, 54, 55, 8, 45, 43, 42, 4}));
    // Index 0 is the 44 from initialize, and the sequence 6, 10, 12, 16, 50, 14 fills 1 to 6 and
    // again 7 to 12. So 13 is slot 22 with the interval and 15 is slot 17 with the 1000 samples. A
    // call added earlier shifts both indexes.
    EXPECT_EQ(record->operations[13].value, 250u);
    EXPECT_EQ(record->operations[15].value, 1000u);
    // 1 stands for a finite task; the continuous task above had 0.
    EXPECT_EQ(input->dmaTap.settings.mode, 1);
    EXPECT_EQ(input->fifo.settings.conditionCode, 0);  // 10241 for a finite DMA task
}

TEST_F(CDIOExpert, InputListsFollowTheCommittedParts) {
    start("PCI-Z840", kInput);
    clocked();
    requestOnChannel<int32_t>(8803, 10204);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto& input = *builder<tCDIOInputStreamSettingsBuilder>();
    // Stop is the exact reverse of start, and uncommit the reverse of commit. The interrupt tap is
    // started after the user buffer and stopped before it, so the buffer is running for as long as
    // the tap is. Keep the pairs mirrored when adding an operation.
    const uint32_t u = input.userBuffer.primitiveID;
    const uint32_t f = input.fifo.primitiveID;
    const uint32_t i = input.interruptTap.primitiveID;
    tListAdder adder;
    nQSTAT100::tStatus2 status;
    input.addCommitOperations(adder, status);
    EXPECT_EQ(adder.items, (tControlList{{u, 1}, {f, 1}, {i, 1}}));
    adder.items.clear();
    input.addStartOperations(adder, status);
    EXPECT_EQ(adder.items, (tControlList{{f, 4100}, {i, 4100}, {u, 2}, {i, 2}}));
    adder.items.clear();
    input.addStopOperations(adder, status);
    EXPECT_EQ(adder.items, (tControlList{{i, 3}, {u, 3}, {i, 4101}, {f, 4101}}));
    adder.items.clear();
    input.addUncommitOperations(adder, status);
    EXPECT_EQ(adder.items, (tControlList{{i, 4}, {f, 4}, {u, 4}}));
}

TEST_F(CDIOExpert, OutputInterruptConditionsSetTheFIFOCodeAndThreshold) {
    struct tCase {
        int32_t condition;
        int32_t code;
        uint32_t threshold;
        uint32_t transferCount;
    };
    start("PCI-Z840", kOutput);
    clocked();
    requestOnChannel<int32_t>(8806, 10204);
    request<int32_t>(4864, 10178);
    request<uint64_t>(4880, 100);
    // Larger than the FIFO depth of 2044, so neither condition below is refused for too small a
    // buffer. It also differs from the 100 samples, which shows that transferCount follows the
    // sample count in a finite task.
    request<uint64_t>(6253, 3000);
    // Condition 10242 gives FIFO code 2 with a threshold of 1, and 10239 gives code 1 with half
    // the FIFO, 2044 / 2 = 1022.
    for (const tCase& c : {tCase{10242, 2, 1, 100}, tCase{10239, 1, 1022, 100}}) {
        requestOnChannel<int32_t>(8807, c.condition);
        ASSERT_EQ(compile(), 0) << mStatus.code;
        auto& output = *builder<tCDIOOutputStreamSettingsBuilder>();
        EXPECT_EQ(output.fifo.settings.conditionCode, c.code);
        EXPECT_EQ(output.interruptTap.settings.interruptThreshold, c.threshold);
        EXPECT_EQ(output.interruptTap.settings.transferCount, c.transferCount);
        EXPECT_EQ(output.interruptTap.settings.mode, 1);
    }
}

TEST_F(CDIOExpert, OnboardRegenerationNeedsABoardThatCanDoIt) {
    for (const char* model : {"PXIe-Z866", "PCI-Z840"}) {
        SCOPED_TRACE(model);
        start(model, kOutput);
        clocked();
        requestOnChannel<int32_t>(8806, 10204);
        requestOnChannel<uint32_t>(8805, 1);
        // 2000 fits the FIFO of either board (2047 and 2044), so the different outcomes come from
        // what the board can do and not from the size.
        request<uint64_t>(6253, 2000);
        const bool capable = std::string(model) == "PXIe-Z866";
        ASSERT_EQ(compile(), capable ? 0 : tCDIOOutputStreamSettingsBuilder::kErrOnboardRegeneration)
            << mStatus.code;
        if (capable) {
            auto& output = *builder<tCDIOOutputStreamSettingsBuilder>();
            EXPECT_EQ(output.interruptTap.settings.mode, 2);
            // No sample count is requested here; the transfer count is the size of the buffer that
            // is written once and then repeated from the FIFO.
            EXPECT_EQ(output.interruptTap.settings.transferCount, 2000u);
        }
        mExpert.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(CDIOExpert, OutputImmediatePathClearsTheFIFOsSecondWordAndTerminalsEndWithTheReadBack) {
    start("PCI-Z840", kOutput);
    clocked();
    requestOnChannel<int32_t>(8806, 10264);
    // Programmed I/O and a buffer exclude each other, so the size goes to 0 together with the
    // mechanism. The change to DMA below likewise sets both before it compiles.
    request<uint64_t>(6253, 0);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto& output = *builder<tCDIOOutputStreamSettingsBuilder>();
    EXPECT_EQ(output.fifo.settings.secondWord, 0u);
    EXPECT_EQ(output.immediateTap.committed, 1u);

    requestOnChannel<int32_t>(8806, 10054);
    request<uint64_t>(6253, 1000);
    ASSERT_EQ(compile(), 0) << mStatus.code;
    EXPECT_EQ(output.fifo.settings.secondWord, 0u);
    EXPECT_EQ(output.immediateTap.committed, 0u);
    tTerminalAdder terminals;
    uint32_t provided = 0;
    nQSTAT100::tStatus2 status;
    output.addTerminals(terminals, provided, status);
    ASSERT_FALSE(terminals.items.empty());
    // The data terminals come first and the read-back terminal last, an order that callers can use
    // to find it.
    EXPECT_EQ(terminals.items.back().getPrimitiveID(), output.readBackStream.primitiveID);

    // Removal keeps the read-back streams in the runtime.
    output.removeAllSettingsFromRuntime(status);
    EXPECT_EQ(output.dmaTap.committed, 0u);
    EXPECT_EQ(output.fifo.committed, 0u);
    EXPECT_EQ(output.readBackStream.committed, 1u);
    EXPECT_EQ(mFacade.runtime().addedSettings().count(output.readBackStream.primitiveID), 1u);
}

TEST_F(CDIOExpert, OutputListsPutTheDMAExpertInItsPlace) {
    start("PCI-Z840", kOutput);
    clocked();
    ASSERT_EQ(compile(), 0) << mStatus.code;
    auto& output = *builder<tCDIOOutputStreamSettingsBuilder>();
    const uint32_t f = output.fifo.primitiveID;
    const uint32_t d = output.dmaTap.primitiveID;
    tListAdder adder;
    nQSTAT100::tStatus2 status;
    output.addCommitOperations(adder, status);
    ASSERT_EQ(adder.items.size(), 3u);
    // The recording DMA expert leaves a marker id where its own operations would go: base + 0 for
    // commit and base + 2 for stop. This shows its place among the operations of the tap and the
    // FIFO.
    EXPECT_EQ(adder.items[0].primitiveID, nQBUFX100::testing::kMarkerBase + 0);
    EXPECT_EQ(adder.items[1], (nQRTL100::tControlOperation{d, 1}));
    EXPECT_EQ(adder.items[2], (nQRTL100::tControlOperation{f, 1}));
    adder.items.clear();
    output.addStopOperations(adder, status);
    ASSERT_EQ(adder.items.size(), 4u);
    // The tap stops before the DMA expert does, and the 4101 operations of the FIFO and the tap
    // come after both.
    EXPECT_EQ(adder.items[0], (nQRTL100::tControlOperation{d, 3}));
    EXPECT_EQ(adder.items[1].primitiveID, nQBUFX100::testing::kMarkerBase + 2);
    EXPECT_EQ(adder.items[2], (nQRTL100::tControlOperation{f, 4101}));
    EXPECT_EQ(adder.items[3], (nQRTL100::tControlOperation{d, 4101}));
}

TEST_F(CDIOExpert, TheDeviceExpertsListsReachTheBuilderThroughTheControlProvider) {
    start("PCI-Z840", kInput);
    clocked();
    ASSERT_EQ(compile(), 0) << mStatus.code;
    // The second compile is deliberate: were the builder registered again each time, its
    // operations would be in the list twice.
    ASSERT_EQ(compile(), 0) << mStatus.code;
    // Registered once however often compiled; the routes' commit operations come first.
    const tControlList commit = list(&nQEXP200::iControlProviderExpert::addCommitOperations);
    auto& input = *builder<tCDIOInputStreamSettingsBuilder>();
    // A builder adds one commit operation for its FIFO, so counting entries with that id counts
    // how often the builder was asked.
    uint32_t builderEntries = 0;
    for (const auto& operation : commit)
        if (operation.primitiveID == input.fifo.primitiveID) ++builderEntries;
    EXPECT_EQ(builderEntries, 1u);
}

TEST_F(CDIOExpert, AClockedCompileHoldsUpUnderAllocationFailure) {
    // start() is not used because making and initializing the expert has to happen inside the
    // sweep. The names and the channel chain are built outside it, and chain points at
    // configuration, which therefore has to outlive it.
    addBoard(nQVELRU_TEST::modelNamed("PCI-Z840")->productId);
    nQRTX220::testing::addDevice(kDigitalDevice, u"Dev1");
    const tName lines(u"Dev1/port0/line0:1");
    const nQEXP200::tPhysicalChannelConfiguration configuration({lines});
    const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
    const tName source(u"/Dev1/PFI0");
    nQEXP200::testing::tRuntimeTaskFacade& facade = mFacade;
    nQVELRU_TEST::sweepAllocationFailures("tCDIODeviceExpert", [&] {
        nQSTAT100::tStatus2 status;
        auto expert = nQVELRU_TEST::createByName<nQDIGX100::tDigDeviceExpert>(
            tCDIODeviceExpert::kClassName);
        // An expert that could not be created is turned into an error code, so the run counts as
        // failed and nothing below touches a null pointer.
        if (expert == nullptr) return -50352;
        expert->initialize(facade,
                           nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)),
                           status);
        // The attributes looked up next are dereferenced, which needs an expert that was
        // initialized.
        if (status.code < 0) return status.code;
        auto* cdio = dynamic_cast<tCDIODeviceExpert*>(expert.get());
        auto* timing = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(cdio->getAttributePtr(4935, status));
        auto* sourceAttribute =
            dynamic_cast<nQEXP200::tAttribute<tName>*>(cdio->getAttributePtr(6226, status));
        facade.setAttributeAsUser(*timing, 10388, status);
        facade.setAttributeAsUser(*sourceAttribute, source, status);
        if (status.code < 0) return status.code;
        // No check stands between these two calls, so compile() is also tried with a status that
        // createChannel() has already failed.
        expert->createChannel(lines, chain, status);
        expert->compile(status);
        return status.code;
    });
}


// A stream builder whose set-up ran out of storage is not kept: the next compile, with storage
// there again, puts a new one in its place instead of failing on the half-made one.
TEST_F(CDIOExpert, AStreamBuilderWhoseSetUpFailedIsReplacedAtTheNextCompile) {
    for (const int32_t type : {kInput, kOutput}) {
        SCOPED_TRACE(type);
        start("PCI-Z840", type);
        // Starting from a compiled static task means the clocked compile has to make a new stream
        // builder, the step under test.
        ASSERT_EQ(compile(), 0);
        clocked();
        std::vector<int32_t> notSetUp;
        nQVELRU_TEST::tSweepWork work;
        // The part that runs while allocations fail. Its own result is handed to the sweep, and
        // whether the builder survived is judged afterwards in observe.
        work.run = [&] {
            nQSTAT100::tStatus2 status;
            mExpert->compile(status);
            return status.code;
        };
        work.observe = [&] {
            // Unarmed: the same clocked task again, then back to static for the next run.
            nQSTAT100::tStatus2 status;
            mExpert->compile(status);
            // A null-pointer error with storage available again is the sign that the half-made
            // builder was kept, so such results are collected and must stay at none.
            if (status.code == nQVELR100::kErrNullPointer) notSetUp.push_back(status.code);
            // Going back to static discards the clocked builder, so the next run has to create one
            // again. clocked() then restores the requests ahead of that run, outside the part
            // where allocations fail.
            request<int32_t>(4935, 10390);
            nQSTAT100::tStatus2 back;
            mExpert->compile(back);
            clocked();
            return std::string();
        };
        nQVELRU_TEST::sweepAllocationFailures("clocked compile", work);
        EXPECT_EQ(notSetUp.size(), 0u);
        mExpert.reset();
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

// Runs once for each record in the device model table, so a board added there is covered without a
// new test.
class CDIOOnEveryBoard : public CDIOExpert,
                         public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
};

TEST_P(CDIOOnEveryBoard, CompilesStaticAndClockedInBothDirections) {
    const nQVELRLP100::tDeviceModelRecord& model = *GetParam();
    // The skip leaves the test body, so the reads through clockedDIO below are reached only for
    // models that have it.
    if (model.clockedDIO == nullptr) GTEST_SKIP() << "no correlated digital I/O";
    for (const int32_t type : {kInput, kOutput}) {
        SCOPED_TRACE(type);
        start(model.modelName, type);
        ASSERT_EQ(compile(), 0) << mStatus.code;
        EXPECT_NE(builder<nQDIGX100::tStaticDigStreamBuilder>(), nullptr);
        clocked();
        ASSERT_EQ(compile(), 0) << mStatus.code;
        const uint32_t fifoDepth = model.clockedDIO->fifoDepth;
        if (type == kInput) {
            auto* input = builder<tCDIOInputStreamSettingsBuilder>();
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->dmaTap.committed, 1u);
            // The supervisor class comes from the model record, so the builder has to take it from
            // the board in use and not from a fixed name.
            EXPECT_EQ(input->fifo.supervisorClassName, model.clockedDIO->classes->inputFIFOSupervisor);
        } else {
            auto* output = builder<tCDIOOutputStreamSettingsBuilder>();
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(output->dmaTap.settings.threshold, 0u);  // continuous: left as it was
            EXPECT_EQ(output->fifo.supervisorClassName,
                      model.clockedDIO->classes->outputFIFOSupervisor);
        }
        // The depths that the numbers in the tests above are built on. A new clocked model with
        // another depth fails here until this line knows it.
        EXPECT_EQ(fifoDepth, std::string(model.modelName) == "PXIe-Z866" ? 2047u : 2044u);
        mExpert.reset();
        TearDown();
        SetUp();
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, CDIOOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         [](const auto& info) {
                             // gtest accepts just letters, digits and underscores in the names of
                             // parameterized tests, so "PCI-Z840" becomes "PCI_Z840". The names
                             // also have to stay distinct after the replacement.
                             std::string name = info.param->modelName;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
