// The AI device expert's compile: the transfer decision over buffer size, timing, single point
// and mechanism with its reports, the default buffer sizes, the onboard-only condition, 8970,
// the store-back into the channels, and the control lists and terminal of each path.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/getDefaultContinuousBufferSize.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qrtl/tControlOperation.h"
#include "qsig/interfaces.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAITaskDriver.h"

namespace nQRTL100 {
// This lives in the operation's own namespace so that argument-dependent lookup from inside
// googletest finds it. A failed comparison of two lists then prints entries such as {17,4100}, the
// primitive and its code, where it would otherwise dump raw bytes.
inline std::ostream& operator<<(std::ostream& out, const tControlOperation& op) {
    return out << "{" << op.primitiveID << "," << op.code << "}";
}
}  // namespace nQRTL100

namespace {

using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIDeviceExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tOperation = nQRTL100::tControlOperation;
using tOperations = std::vector<tOperation>;

// The helper timing() turns these into attribute values: kOnDemand sets 4935 to 10390, and the
// other three set it to 10388 and differ in the value they give 4864.
enum class tTiming { kOnDemand, kFinite, kContinuous, kSinglePoint };
// Read back from the taps by path() after a compile. kNone is what a refused compile has to leave.
enum class tPath { kNone, kImmediate, kKernel, kDMA };
// Kept negative and held in signed fields because 0 is a real request for the buffer size: 0 is
// written to 6252 as a user value, while -1 means the attribute is not touched at all.
constexpr int64_t kDefault = -1;

// A test calls setUp with a board, sets the timing and the channel attributes as a user would,
// compiles, and then reads codes, taps and lists. Tests that go through several boards or values
// call TearDown and SetUp themselves at the end of each pass. The last SetUp is then undone by
// googletest's own TearDown, so the calls stay paired.
class AICompile : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    // The order matters. The channel pointers come from the expert's digitizer, so they are
    // dropped before the expert goes, and the expert goes before the base fixture takes down the
    // facade and device it was initialized with.
    void TearDown() override {
        mChannels.clear();
        mExpert.reset();
        mStatus.clear();
        tAIBoardFixture::TearDown();
    }
    // Differs from googletest's SetUp only in the case of the first letter, and nothing calls it
    // by itself: each test names its board here. The assertions end only this helper when they
    // fail, not the test that called it.
    void setUp(const char* model, uint32_t channels = 2) {
        setUpBoard(&nQVELRU_TEST::modelNamed(model));
        mExpert = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
        mExpert->initialize(mFacade, device(), mStatus);
        ASSERT_EQ(mStatus.code, 0);
        for (uint32_t i = 0; i < channels; ++i) {
            // One digit is appended to the prefix, so i = 1 gives the physical channel "ai1" and
            // the channel name "cai1". This holds for at most ten channels, since the character
            // after '9' is no digit.
            const std::u16string physical = u"ai" + std::u16string(1, char16_t(u'0' + i));
            const nQEXP200::tPhysicalChannelConfiguration where({tName(physical)});
            mChannels.push_back(mExpert->getDigitizer()->createChannelExpert(
                tName(u"c" + physical), where, mExpert->getCalibrationDataRetriever(), nullptr,
                mStatus));
        }
        ASSERT_EQ(mStatus.code, 0);
    }
    // T has to be the value type the attribute really has, for instance int32_t for 4935, double
    // for 4932 and uint64_t for 4880. The cast is checked, so a wrong T shows up as a null pointer
    // and a failed expectation that prints the id.
    template <class T>
    nQEXP200::tAttribute<T>& timingAttribute(nQATTR100::tAttributeID id) {
        nQSTAT100::tStatus2 status;
        auto* found = nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(static_cast<nQOBJ100::tObject*>(
            mExpert->getTimingExpert()->queryTimingAttributePtr(id, status)));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Callers spell T out, because a plain literal would deduce int where the attribute holds a
    // uint64_t or a double.
    template <class T>
    void set(nQATTR100::tAttributeID id, const T& value) {
        mFacade.setAttributeAsUser(timingAttribute<T>(id), value, mStatus);
        ASSERT_EQ(mStatus.code, 0) << "setting " << id;
    }
    // On demand ends after the timing type, and single point ends before the sample count, so
    // samples and pretrigger count for the finite and continuous kinds alone. timing(kFinite, 100,
    // 10) sets 4935 to 10388, 4932 to 1000.0, 4864 to 10178, 4880 to 100, 5145 to 10150 and 5189
    // to 10.
    void timing(tTiming kind, uint64_t samples = 100, uint32_t pretrigger = 0) {
        if (kind == tTiming::kOnDemand) {
            set<int32_t>(4935, 10390);
            return;
        }
        set<int32_t>(4935, 10388);
        set<double>(4932, 1000.0);
        set<int32_t>(4864, kind == tTiming::kFinite       ? 10178
                           : kind == tTiming::kContinuous ? 10123
                                                          : 12522);
        if (kind == tTiming::kSinglePoint) return;
        set<uint64_t>(4880, samples);
        // Zero leaves 5145 and 5189 unset, which is how most tests get a task without a reference
        // trigger.
        if (pretrigger == 0) return;
        set<int32_t>(5145, 10150);
        set<uint32_t>(5189, pretrigger);
    }
    // The attribute is given as a pointer to the channel's accessor, so one call sets the same
    // value on every channel of the task. With no channels the loop does nothing and the status
    // stays as it was.
    template <class tAttr, class tValue>
    void onChannels(tAttr& (tAIChannelExpert::*attribute)(), const tValue& value) {
        for (auto* channel : mChannels) mFacade.setAttributeAsUser((channel->*attribute)(), value, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // Makes 6252 a value given by the user, also when size is 0. The decision treats that
    // differently from an attribute that was never set, so tests of the default size must not call
    // this.
    void bufferSize(uint64_t size) {
        mFacade.setAttributeAsUser(mExpert->bufferSize(), size, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // The cast to a reference throws std::bad_cast if the attribute is of another value type,
    // which ends the test at this line and not at a later comparison.
    nQEXP200::tAttribute<uint64_t>& attribute8970() {
        nQSTAT100::tStatus2 status;
        return dynamic_cast<nQEXP200::tAttribute<uint64_t>&>(
            *mExpert->queryDeviceAttributePtr(8970, status));
    }
    // The answer comes from the taps' committed counts, not from the stored mechanism, so it shows
    // what reached the runtime. The two immediate taps count as one path. The checks run from DMA
    // down, so if several taps were committed the first match is the one reported.
    tPath path() const {
        if (mExpert->dmaTap.committed) return tPath::kDMA;
        if (mExpert->interruptTap.committed) return tPath::kKernel;
        if (mExpert->immediateTap.committed || mExpert->immediateDMATap.committed)
            return tPath::kImmediate;
        return tPath::kNone;
    }
    // A new driver is put around the expert on each call, so a test can take the lists again after
    // a second compile and see the new state.
    nQVELRU_TEST::tTaskDriver::tControlLists lists() {
        nQVELRU_TEST::tTaskDriver::tControlLists out;
        nQVELRU_TEST::tTaskDriver driver(*mExpert);
        EXPECT_EQ(driver.controlLists(out), 0);
        return out;
    }
    // The timing expert's own list of a phase, for the places it takes in the expert's.
    template <class tAdd>
    tOperations timingList(tAdd add) {
        tOperations out;
        // The adder appends through a reference to out, which keeps the order in which the timing
        // expert hands its operations over. The expected lists are built from this, so they follow
        // whatever timing expert the board has and do not copy its operations into the test.
        struct tAdder : nQEXP200::iItemAdder<tOperation> {
            explicit tAdder(tOperations& to) : to(to) {}
            void add(const tOperation& item, nQSTAT100::tStatus2&) override { to.push_back(item); }
            tOperations& to;
        } adder(out);
        nQSTAT100::tStatus2 status;
        (mExpert->getTimingExpert()->*add)(adder, status);
        return out;
    }
    // An empty part adds nothing. The callers use that for the subsystem's start operation,
    // passing an empty list when the timing expert does not need it.
    static tOperations join(std::initializer_list<tOperations> parts) {
        tOperations out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    }

    nQVELRU_TEST::tByClassPtr<tAIDeviceExpert> mExpert;
    // Not owned: these are the pointers createChannelExpert returned, and they are good only as
    // long as mExpert lives.
    std::vector<tAIChannelExpert*> mChannels;
};

// ---- the decision ---------------------------------------------------------------------------

struct tDecisionCase {
    // Becomes the test's name through the generator below, so it must be unique in the table and
    // made of letters, digits and underscores only.
    const char* name;
    const char* board;
    int64_t bufferSize;  // kDefault: 6252 not set
    tTiming timing;
    int32_t mechanism;  // 0: 6177 not set
    uint32_t pretrigger;
    // 0 stands for success with or without a warning. Any other value must match exactly, and only
    // then is the line below compared.
    int32_t code;
    uint32_t line;
    tPath path;
    int64_t size6252;          // after the compile; kDefault: not looked at
    int32_t storedMechanism;   // into every channel on success
};

// Rows named Given set 6252 and rows named Default leave it alone. Where they succeed, 10264 ends
// on the immediate path, 10204 on the kernel path and 10054 on DMA. A refusal can still leave a
// chosen size behind: DefaultSinglePointInterrupts fails with -200845, yet 6252 reads 0 afterwards
// because the default was decided first.
const tDecisionCase kDecisionCases[] = {
    {"Given0Interrupts", "PCI-Z880", 0, tTiming::kFinite, 10204, 0, -200845, 1116, tPath::kNone, 0, 0},
    {"Given0DMA", "PCI-Z880", 0, tTiming::kFinite, 10054, 0, -200734, 1126, tPath::kNone, 0, 0},
    {"Given0NoBuffer", "PCI-Z880", 0, tTiming::kFinite, 10264, 0, 0, 0, tPath::kImmediate, 0, 10264},
    {"GivenUntimed", "PCI-Z880", 500, tTiming::kOnDemand, 10264, 0, -200217, 1087, tPath::kNone, 500, 0},
    {"GivenWithoutTransfer", "PCI-Z880", 500, tTiming::kFinite, 10264, 0, -200847, 1094, tPath::kNone, 500, 0},
    {"GivenSinglePoint", "PCI-Z880", 500, tTiming::kSinglePoint, 10204, 0, -200690, 1101, tPath::kNone, 500, 0},
    {"GivenInterrupts", "PCI-Z880", 500, tTiming::kFinite, 10204, 0, 0, 0, tPath::kKernel, 500, 10204},
    {"GivenDMA", "PCI-Z880", 500, tTiming::kFinite, 10054, 0, 0, 0, tPath::kDMA, kDefault, 10054},
    {"DefaultUntimedNoBuffer", "PCI-Z880", kDefault, tTiming::kOnDemand, 0, 0, 0, 0, tPath::kImmediate, kDefault, 10264},
    {"DefaultUntimedDMA", "PCI-Z880", kDefault, tTiming::kOnDemand, 10054, 0, -200218, 1067, tPath::kNone, kDefault, 0},
    {"DefaultTimedNoBuffer", "PCI-Z880", kDefault, tTiming::kFinite, 10264, 0, 0, 0, tPath::kImmediate, 0, 10264},
    {"DefaultSinglePointInterrupts", "PCI-Z880", kDefault, tTiming::kSinglePoint, 10204, 0, -200845, 1116, tPath::kNone, 0, 0},
    {"DefaultSinglePointDMA", "PCI-Z880", kDefault, tTiming::kSinglePoint, 10054, 0, -200734, 1126, tPath::kNone, 0, 0},
    {"DefaultSinglePointMechanism", "PCI-Z880", kDefault, tTiming::kSinglePoint, 0, 0, 0, 0, tPath::kImmediate, 0, 10264},
    {"DefaultBufferedInterrupts", "PCI-Z880", kDefault, tTiming::kFinite, 10204, 0, 0, 0, tPath::kKernel, 100, 10204},
    {"DefaultBufferedMechanismIsDMA", "PCI-Z880", kDefault, tTiming::kFinite, 0, 0, 0, 0, tPath::kDMA, kDefault, 10054},
    {"NoBufferWithPretrigger", "PCI-Z880", kDefault, tTiming::kFinite, 10264, 10, -200077, 1262, tPath::kNone, 0, 0},
};

class AIDecision : public AICompile, public ::testing::WithParamInterface<tDecisionCase> {};

TEST_P(AIDecision, CodeLinePathAndStoredValues) {
    const auto& c = GetParam();
    setUp(c.board);
    timing(c.timing, 100, c.pretrigger);
    if (c.bufferSize != kDefault) bufferSize(static_cast<uint64_t>(c.bufferSize));
    if (c.mechanism != 0) onChannels(&tAIChannelExpert::transferMechanism, c.mechanism);
    mExpert->compile(mStatus);
    if (c.code == 0) {
        EXPECT_GE(mStatus.code, 0);  // warnings of the timing pass
    } else {
        EXPECT_EQ(mStatus.code, c.code);
    }
    if (c.code != 0) {
        EXPECT_EQ(mStatus.getLine(), c.line);
        EXPECT_STREQ(mStatus.getSourceFile(), tAIDeviceExpert::kSourceFile);
        EXPECT_STREQ(mStatus.getComponent(), "qvelru");
        // Nothing stored into the channels and no subsystem committed.
        EXPECT_EQ(mExpert->subsystem.committed, 0u);
    } else {
        // In DefaultSinglePointMechanism the test sets no mechanism, so reading 10264 here proves
        // that the compile wrote its own choice into the channels and did not merely leave a user
        // value in place.
        for (auto* channel : mChannels) {
            EXPECT_EQ(channel->transferMechanism().peekCoercedValue(), c.storedMechanism);
        }
        EXPECT_EQ(mExpert->subsystem.committed, 1u);
    }
    // Checked for both outcomes: a refused row expects kNone, so a tap committed before the
    // refusal would be caught here.
    EXPECT_EQ(path(), c.path);
    if (c.size6252 != kDefault) {
        EXPECT_EQ(mExpert->bufferSize().peekCoercedValue(), static_cast<uint64_t>(c.size6252));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AIDecision, ::testing::ValuesIn(kDecisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No board lets a user set 6284 to anything but 0, so its two refusals are reached through
// the decision itself.
TEST_F(AICompile, ARequested6284RefusesAGivenAndADefaultBuffer) {
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        setUp("PCI-Z880");
        if (given) bufferSize(500);
        // The values are filled in by hand, so neither compile nor the timing expert takes part.
        // They describe two channels, 100 samples at 1000.0 and interrupts, which
        // DefaultBufferedInterrupts accepts, so the 6284 request is what causes the refusal.
        nQVELX100::tAITransferValues values;
        values.channelCount = 2;
        values.sampleRate = 1000.0;
        values.sampleTimingType = 10388;
        values.mechanism = 10204;
        values.mechanismSet = true;
        values.value6284 = 1;
        values.value6284Requested = true;
        values.timing.samplesPerChannel = 100;
        mExpert->decideTransfer(values, mStatus);
        EXPECT_EQ(mStatus.code, given ? -200215 : -200260);
        EXPECT_EQ(mStatus.getLine(), given ? 1080u : 1051u);
        EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus).size(), given ? 4u : 8u);
        // The user's 500 stays as given. In the other pass the default of 100 has already been
        // written when the refusal comes, so the size changes even though no path is committed.
        EXPECT_EQ(mExpert->bufferSize().peekCoercedValue(), given ? 500u : 100u);
        EXPECT_EQ(path(), tPath::kNone);
        // Each pass needs a board and expert of its own, as the first pass leaves a user value in
        // 6252 that would turn the second into the given case again.
        TearDown();
        SetUp();
    }
}

// No mechanism is set here, unlike in the table's GivenUntimed row, and the code is the same. The
// layout has the pair 43, 25 twice, once for each of the two attributes in conflict.
TEST_F(AICompile, ConflictingAttributesNameBothAttributes) {
    setUp("PCI-Z880");
    timing(tTiming::kOnDemand);
    bufferSize(500);
    mExpert->compile(mStatus);
    ASSERT_EQ(mStatus.code, -200217);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{43, 25, 43, 25}));
}

// No mechanism is set either, so with two channels the compile makes its own choice and succeeds
// with the single point flag at 1. Three channels are refused with a report of one item.
TEST_F(AICompile, PairedSinglePointNeedsAnEvenChannelCount) {
    for (const char* board : {"PCI-Z880", "PCI-Z890"}) {
        for (uint32_t channels : {3u, 2u}) {
            SCOPED_TRACE(std::string(board) + " " + std::to_string(channels));
            setUp(board, channels);
            timing(tTiming::kSinglePoint);
            mExpert->compile(mStatus);
            if (channels == 3) {
                EXPECT_EQ(mStatus.code, -200820);
                EXPECT_EQ(mStatus.getLine(), 983u);
                EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{51}));
            } else {
                EXPECT_GE(mStatus.code, 0);
                EXPECT_EQ(mExpert->getSinglePointFlag(), 1u);
            }
            TearDown();
            SetUp();
        }
    }
}

// The expected report has exactly one item, and attributeItem is its entry in the layout.
struct tThresholdCase {
    const char* name;
    bool threshold;
    int32_t condition;  // 0: not set
    int32_t mechanism;
    int32_t code;
    uint32_t line;
    uint32_t attributeItem;
};

// Each of the three boards goes through the three cases. The first two break the rule that
// threshold and condition come together, one from each side. The third sets both, so only the
// mechanism is left to object to.
TEST_F(AICompile, CustomThresholdNeedsItsConditionAndDMAOnTheBoardsThatHaveIt) {
    const tThresholdCase cases[] = {
        {"threshold without condition", true, 0, 10054, -200944, 1011, 122},
        {"condition without threshold", false, 12577, 10054, -200943, 1017, 122},
        {"threshold on interrupts", true, 12577, 10204, -200945, 1024, 43},
    };
    for (const char* board : {"PCI-Z880", "PCI-Z890", "PXIe-Z866"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(board) + ": " + c.name);
            setUp(board);
            timing(tTiming::kFinite);
            onChannels(&tAIChannelExpert::transferMechanism, c.mechanism);
            // The suffix makes the literal unsigned for the template that deduces the value's
            // type. Its size plays no part in the expectations; what counts is that the user set
            // it.
            if (c.threshold) onChannels(&tAIChannelExpert::fifoThreshold, 8u);
            if (c.condition != 0) onChannels(&tAIChannelExpert::transferCondition, c.condition);
            mExpert->compile(mStatus);
            EXPECT_EQ(mStatus.code, c.code);
            EXPECT_EQ(mStatus.getLine(), c.line);
            EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus),
                      (std::vector<uint32_t>{c.attributeItem}));
            TearDown();
            SetUp();
        }
    }
}

// A finite task gets its own sample count but not less than 34, so 10 becomes 34 and 500 stays
// 500. A continuous one gets the largest of the rate's default, the sample count and 34, and
// asking for 7 more than the rate's default yields just that number.
TEST_F(AICompile, DefaultBufferSizes) {
    struct tCase {
        tTiming timing;
        uint64_t samples;
        uint64_t expected;
    };
    // The rate must equal the one timing() writes to 4932. If that helper's 1000.0 changes, this
    // has to change with it, or the continuous cases compare against the default of another rate.
    const uint64_t continuous = nQMEX200::getDefaultContinuousBufferSize(1000.0);
    const tCase cases[] = {
        {tTiming::kFinite, 10, 34},
        {tTiming::kFinite, 500, 500},
        {tTiming::kContinuous, 10, std::max<uint64_t>(continuous, 34)},
        {tTiming::kContinuous, continuous + 7, continuous + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        setUp("PCI-Z880");
        timing(c.timing, c.samples);
        onChannels(&tAIChannelExpert::transferMechanism, 10204);
        mExpert->compile(mStatus);
        EXPECT_GE(mStatus.code, 0);
        EXPECT_EQ(mExpert->bufferSize().peekCoercedValue(), c.expected);
        TearDown();
        SetUp();
    }
}

// An unknown rate (an external sample clock) gives 10000 samples per channel, or the samples
// asked for when they are more.
TEST_F(AICompile, AContinuousTaskAtAnUnknownRateGetsTenThousandSamples) {
    for (uint64_t samples : {500u, 20000u}) {
        SCOPED_TRACE(samples);
        setUp("PCI-Z880");
        // The member sampleRate is left out on purpose, since that is the unknown rate. The second
        // rate is given and must not stand in for it: 500 samples still end at 10000, while 20000
        // samples stay 20000.
        nQVELX100::tAITransferValues values;
        values.channelCount = 2;
        values.secondRate = 1000.0;
        values.sampleTimingType = 10388;
        values.mechanism = 10204;
        values.mechanismSet = true;
        values.timing.continuous = 1;
        values.timing.samplesPerChannel = samples;
        mExpert->decideTransfer(values, mStatus);
        EXPECT_EQ(mExpert->bufferSize().peekCoercedValue(), std::max<uint64_t>(samples, 10000));
        EXPECT_EQ(path(), tPath::kKernel);
        TearDown();
        SetUp();
    }
}

// No mechanism is set, so DMA is the compile's own choice. The condition 12546, the overwrite mode
// 10159 and the request mode 3 are checked together because they are stored in different places:
// the channels, the expert and the device FIFO's settings.
TEST_F(AICompile, AReferenceTriggeredDMATaskThatFitsTheOnboardMemoryReadsItOnly) {
    setUp("PCI-Z840");
    timing(tTiming::kFinite, 100, 10);
    mExpert->compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    EXPECT_EQ(path(), tPath::kDMA);
    for (auto* channel : mChannels) EXPECT_EQ(channel->transferCondition().peekCoercedValue(), 12546);
    EXPECT_EQ(mExpert->overwriteMode().peekCoercedValue(), 10159);
    EXPECT_EQ(mExpert->deviceFIFO.settings.requestMode, 3);
}

TEST_F(AICompile, A8970OfTheOnboardMemoryPerChannelOnEveryBoard) {
    for (const auto* model : nQVELRLP100::kDeviceModelTable) {
        SCOPED_TRACE(model->modelName);
        // The oldest boards take one channel where the terminal is the external one.
        const uint32_t channels = model->generationTag == nQVELRLP100::kGenerationTagYld ? 1 : 2;
        setUp(model->modelName, channels);
        // A marker value, so that a compile that left 8970 alone would show as 123 and not as a
        // plausible figure.
        attribute8970().setDefault(123, mStatus);
        timing(tTiming::kFinite);
        mExpert->compile(mStatus);
        ASSERT_GE(mStatus.code, 0);
        const uint32_t bytes = model->analogInput->dataPath->bytesPerSample;
        // The onboard bytes are turned into samples and then shared among the channels. With 8192
        // bytes, 2 bytes a sample and 2 channels, for example, 8192 / 2 / 2 gives 2048. Both
        // divisions are whole-number ones and drop the rest.
        EXPECT_EQ(attribute8970().peekCoercedValue(), mExpert->getOnboardMemoryBytes() / bytes / channels);
        TearDown();
        SetUp();
    }
}

// With no channels the division that yields 8970 would have a zero divisor, so the compile has to
// skip it and keep the marker 123. The compile's code is not checked here, only the value it
// leaves.
TEST_F(AICompile, WithoutChannels8970StaysAndNothingDivides) {
    setUp("PCI-Z840", 0);
    attribute8970().setDefault(123, mStatus);
    timing(tTiming::kFinite);
    mExpert->compile(mStatus);
    EXPECT_EQ(attribute8970().peekCoercedValue(), 123u);
}

TEST_F(AICompile, TheSubsystemIsAddedOnceThenUpdatedWithItsTimingFlag) {
    setUp("PCI-Z880");
    timing(tTiming::kFinite);
    onChannels(&tAIChannelExpert::transferMechanism, 10204);
    mExpert->compile(mStatus);
    mExpert->compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    nQSTAT100::tStatus2 status;
    // The expected flag is asked of the timing expert and not written as a constant, since it is
    // that expert that decides whether the subsystem needs a start of its own.
    const uint32_t flag = mExpert->getTimingExpert()->needsSubsystemStart(status) ? 1 : 0;
    EXPECT_EQ(mExpert->subsystem.settings.timingFlag, flag);
    std::vector<nQRTX220::testing::tCall> calls;
    // The runtime logs the calls for all primitives, so they are narrowed to the subsystem's id
    // and to adds and updates. Two compiles must leave one add followed by one update; a second
    // add would register the same id again.
    for (const auto& call : mFacade.runtime().calls())
        if (call.primitiveID == mExpert->subsystem.primitiveID &&
            (call.call == nQRTX220::testing::tCall::kAdd ||
             call.call == nQRTX220::testing::tCall::kUpdate)) {
            calls.push_back(call.call);
            if (call.call == nQRTX220::testing::tCall::kUpdate) {
                EXPECT_EQ(call.linksModified, 0u);
            }
        }
    EXPECT_EQ(calls, (std::vector<nQRTX220::testing::tCall>{nQRTX220::testing::tCall::kAdd,
                                                          nQRTX220::testing::tCall::kUpdate}));
}

// ---- the lists and terminals ----------------------------------------------------------------

TEST_F(AICompile, AKernelBufferTaskListsTheStreamsAroundTheSubsystem) {
    setUp("PCI-Z880");
    timing(tTiming::kFinite);
    onChannels(&tAIChannelExpert::transferMechanism, 10204);
    mExpert->compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    auto& e = *mExpert;
    // The ids are given out at run time, so the expected lists are built from the managers' own
    // ids.
    const uint32_t sub = e.subsystem.primitiveID;
    const uint32_t stream = e.userModeStream.primitiveID;
    nQSTAT100::tStatus2 status;
    const bool subsystemStart = e.getTimingExpert()->needsSubsystemStart(status);
    const auto l = lists();
    using tT = nQVELX100::tAITimingExpert;
    // The timing expert's operations come before the subsystem's at commit, and uncommit below has
    // them the other way round.
    EXPECT_EQ(l.commit, join({timingList(&tT::addCommitControlOperations), {{sub, 1}}}));
    // The stream is started before anything can produce data for it, and the subsystem's own start
    // with code 2 comes last, and only if the timing expert asks for it. Stop runs the other way
    // and ends with the stream.
    EXPECT_EQ(l.start, join({{{stream, 2}, {sub, 4100}},
                             timingList(&tT::addStartOperations),
                             subsystemStart ? tOperations{{sub, 2}} : tOperations{}}));
    EXPECT_EQ(l.stop, join({timingList(&tT::addStopOperations), {{sub, 3}, {sub, 4101}, {stream, 3}}}));
    EXPECT_EQ(l.uncommit, join({{{sub, 4}}, timingList(&tT::addUncommitControlOperations)}));
    std::vector<nQMEX200::tTerminal> terminals;
    uint32_t provided = 0;
    nQVELRU_TEST::tTaskDriver driver(e);
    EXPECT_EQ(driver.terminals(terminals, provided), 0);
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0].getPrimitiveID(), stream);
    EXPECT_EQ(provided, 1u);
    // The flag is 1 after initialize, as the expert's other tests check, and must be 0 once the
    // compile is done and the terminals have been handed out.
    EXPECT_EQ(e.getTerminalChangedFlag(), 0u);
}

TEST_F(AICompile, ADMATaskListsTheDMAExpertWithTheAccessoryMarkersAndHandsItsTerminals) {
    setUp("PCI-Z880");
    timing(tTiming::kFinite);
    auto& e = *mExpert;
    nQSTAT100::tStatus2 status;
    // The accessory sequence has to be asked for before the compile. The markers 0xFFFFFFF0 to
    // 0xFFFFFFF7 expected in the lists below come from it.
    ASSERT_NE(e.queryExpertInterface(nQSIG100::iAccessoryControlOperationSequence::getInterfaceClass(), status), nullptr);
    e.compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    ASSERT_EQ(path(), tPath::kDMA);
    const uint32_t sub = e.subsystem.primitiveID;
    const auto l = lists();
    // Accessory markers are 0xFFFFFFF0 + step, DMA expert markers 0xFFFFFFE0 + list.
    auto ids = [](const tOperations& list) {
        std::vector<uint32_t> out;
        for (const auto& op : list) out.push_back(op.primitiveID);
        return out;
    };
    using tT = nQVELX100::tAITimingExpert;
    auto timingIDs = [&](auto add) { return ids(timingList(add)); };
    auto expect = [](std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const bool subsystemStart = e.getTimingExpert()->needsSubsystemStart(status);
    EXPECT_EQ(ids(l.commit), expect({{0xFFFFFFF0u}, timingIDs(&tT::addCommitControlOperations),
                                     {sub, 0xFFFFFFF1u, 0xFFFFFFE0u}}));
    // The DMA expert's start comes first and the subsystem's optional start last, with the
    // accessory's steps 2 and 3 ahead of the timing expert. The subsystem's id therefore appears
    // twice when it needs a start, otherwise once.
    EXPECT_EQ(ids(l.start),
              expect({{0xFFFFFFE1u, sub, 0xFFFFFFF2u, 0xFFFFFFF3u},
                      timingIDs(&tT::addStartOperations),
                      subsystemStart ? std::vector<uint32_t>{sub} : std::vector<uint32_t>{}}));
    EXPECT_EQ(ids(l.stop), expect({timingIDs(&tT::addStopOperations),
                                   {sub, 0xFFFFFFF4u, 0xFFFFFFF5u, sub, 0xFFFFFFE2u}}));
    EXPECT_EQ(ids(l.uncommit), expect({{0xFFFFFFE3u, 0xFFFFFFF6u, sub},
                                       timingIDs(&tT::addUncommitControlOperations),
                                       {0xFFFFFFF7u}}));
    std::vector<nQMEX200::tTerminal> terminals;
    // Starts at a value the call would not give, so that the 0 below proves the answer was written
    // and not left over.
    uint32_t provided = 9;
    nQVELRU_TEST::tTaskDriver driver(e);
    EXPECT_EQ(driver.terminals(terminals, provided), 0);
    EXPECT_TRUE(terminals.empty());  // not the expert's own
    EXPECT_EQ(provided, 0u);         // the DMA expert's answer
    const auto& calls = nQBUFX100::testing::recordOf(e.getDMAInputExpert())->calls;
    EXPECT_EQ(calls.back(), "addTerminals");
}

TEST_F(AICompile, ASinglePointCompileListsTheWaitAndALaterOneDropsIt) {
    setUp("PCI-Z880");
    timing(tTiming::kSinglePoint);
    mExpert->compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    auto& e = *mExpert;
    const uint32_t wait = e.waitForNextSampleClock.primitiveID;
    const uint32_t sub = e.subsystem.primitiveID;
    auto l = lists();
    // Gives the operation's index, or the list's size when it is absent. That is why presence is
    // asserted before two positions are compared: a missing wait would otherwise just look like a
    // late one.
    auto at = [](const tOperations& list, tOperation op) {
        return std::find(list.begin(), list.end(), op) - list.begin();
    };
    ASSERT_LT(at(l.commit, {wait, 1}), static_cast<long>(l.commit.size()));
    EXPECT_LT(at(l.commit, {wait, 1}), at(l.commit, {sub, 1}));
    EXPECT_NE(at(l.start, {wait, 4100}), static_cast<long>(l.start.size()));
    EXPECT_NE(at(l.stop, {wait, 4101}), static_cast<long>(l.stop.size()));
    EXPECT_NE(at(l.uncommit, {wait, 4}), static_cast<long>(l.uncommit.size()));

    // Only the mode and the sample count change; the timing type and the rate stay from the first
    // compile. The same expert then has to go from single point to a finite buffered task.
    set<int32_t>(4864, 10178);
    set<uint64_t>(4880, 100);
    mExpert->compile(mStatus);
    ASSERT_GE(mStatus.code, 0);
    // Being committed and being listed are separate things: the primitive stays in the runtime
    // after the second compile, but none of the four lists may mention it any more.
    EXPECT_EQ(e.waitForNextSampleClock.committed, 1u);  // still in the runtime
    l = lists();
    for (const auto* list : {&l.commit, &l.start, &l.stop, &l.uncommit})
        for (const auto& op : *list) {
            EXPECT_NE(op.primitiveID, wait);
        }
}

// ---- allocation failures --------------------------------------------------------------------

TEST_F(AICompile, EachBufferedPathCompilesWhollyOrFailsAndLeavesNothing) {
    setUpBoard(&nQVELRU_TEST::modelNamed("PCI-Z880"));
    // The task's inputs are the framework's, made before the work.
    const tName names[] = {tName(u"ai0"), tName(u"ai1")};
    const nQEXP200::tPhysicalChannelConfiguration where[] = {
        nQEXP200::tPhysicalChannelConfiguration({names[0]}),
        nQEXP200::tPhysicalChannelConfiguration({names[1]})};
    for (int32_t mechanism : {10204, 10054}) {
        SCOPED_TRACE(mechanism);
        // Expert, channels and attributes are all made inside the lambda, so each run starts from
        // nothing and destroys what it built before returning its code.
        nQVELRU_TEST::sweepAllocationFailures("AI compile", [&] {
            nQSTAT100::tStatus2 status;
            auto expert = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
            // Without an object there is no status to ask, so the code for a failed allocation is
            // returned directly.
            if (!expert) return nQVELR100::kErrAllocationFailed;
            expert->initialize(mFacade, device(), status);
            for (int i = 0; i < 2; ++i) {
                if (status.code < 0) break;
                auto* channel = expert->getDigitizer()->createChannelExpert(
                    names[i], where[i], expert->getCalibrationDataRetriever(), nullptr, status);
                // Creation may have failed under the sweep, so a null channel is passed over and
                // the error is left to travel in status.
                if (channel != nullptr)
                    mFacade.setAttributeAsUser(channel->transferMechanism(), mechanism, status);
            }
            if (status.code < 0) return status.code;
            auto* timing = expert->getTimingExpert();
            auto attribute = [&](nQATTR100::tAttributeID id) {
                return static_cast<nQOBJ100::tObject*>(timing->queryTimingAttributePtr(id, status));
            };
            // The attribute may be missing when the query itself failed, so a null result is
            // skipped here and the status check below ends the run.
            if (auto* type = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(attribute(4935)))
                mFacade.setAttributeAsUser(*type, 10388, status);
            // Pairs 10054 with the continuous mode and 10204 with the finite one, so the two runs
            // of the outer loop cover both buffered paths and both modes.
            if (auto* mode = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(attribute(4864)))
                mFacade.setAttributeAsUser(*mode, mechanism == 10054 ? 10123 : 10178, status);
            if (status.code < 0) return status.code;
            expert->compile(status);
            return status.code;
        });
    }
}

}  // namespace
