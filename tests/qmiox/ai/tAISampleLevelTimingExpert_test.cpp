// The AI sample-level timing expert on every board: its attributes after the model's column,
// the clocks, routes, triggers, counts and timeout it computes, the timing controller settings
// it commits, its control lists, queries and export, and how it is built and refused.
#include "qmiox/ai/tAISampleLevelTimingExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhost/testing.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/dravik/tDravikSampleOutputRouteExpert.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/zora/tZORASampleOutputRouteExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tRecordingAttributeProvider.h"
#include "support/tTimingTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAISampleLevelTimingExpert;
using tExpert = tAISampleLevelTimingExpert;
using tText = nQVELX100::tTimingExpert::tName;
using tTexts = std::vector<std::u16string>;
using Op = nQRTL100::tControlOperation;

// Needs the full name, such as "PCI-Z850". An unknown name records a test failure and returns
// null, but does not stop the test that asked.
const tDeviceModelRecord* model(const char* name) {
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(record->modelName, name) == 0) return record;
    ADD_FAILURE() << "no model " << name;
    return nullptr;
}

// The engine tag decides several expectations below: the counter width, the number of attributes
// in the model's column, the class of the sample output route and the first sync strategy.
bool isNewer(const tDeviceModelRecord* record) {
    return record->engineTag == nQVELRLP100::kEngineTagDravik;
}

// The board figures the timing depends on, as the model table gives them: the fastest sample
// divisor, the slowest, the extra samples, and whether hardware-timed single point is offered.
struct tBoardFigures {
    // Smallest divisor of the 20 MHz timebase, so it gives the highest rate: 25 on Z850 means 800
    // kS/s.
    uint32_t fastest;
    // Largest divisor before the low-rate warning: 20000 on Z820 means 1 kS/s. With 0xFFFFFFFF
    // none of the rates tested here is too slow.
    uint32_t slowest;
    // Samples added to the posttrigger count the user asked for. They take up room in the same
    // counter, so they also lower the largest count a board accepts.
    uint32_t extra;
    bool singlePoint;
};

// Drops the bus prefix by cutting at the first Z: "PXIe-Z866" is looked up as "Z866". A board
// without an entry makes at() throw, so a model added to the table needs its figures here as well.
tBoardFigures figuresOf(const tDeviceModelRecord* record) {
    std::string name = record->modelName;
    const std::string number = name.substr(name.find('Z'));
    static const std::map<std::string, tBoardFigures> kFigures = {
        {"Z820", {4, 20000, 3, false}},       {"Z822", {4, 20000, 3, false}},
        {"Z840", {2, 1000, 2, false}},        {"Z850", {25, 0xFFFFFFFF, 0, false}},
        {"Z862", {40, 0xFFFFFFFF, 0, false}}, {"Z864", {40, 0xFFFFFFFF, 0, false}},
        {"Z872", {8, 0xFFFFFFFF, 0, false}},  {"Z874", {8, 0xFFFFFFFF, 0, false}},
        {"Z880", {80, 0xFFFFFFFF, 0, true}},  {"Z890", {80, 0xFFFFFFFF, 0, true}},
        {"Z866", {5, 0xFFFFFFFF, 0, false}},
    };
    return kFigures.at(number);
}

class tAITimingFixture : public tRouteTestFixture {
  protected:
    // The expert is released before the status and the base fixture, since it was initialized with
    // the fixture's facade and utilities.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tRouteTestFixture::TearDown();
    }

    // The board's store device, with neutral stored trigger calibration where it reads one.
    nCFGDB::IcfgdbObjectEZPtr deviceOf(const tDeviceModelRecord* record) {
        // Each record gets its store device once, and later builds of the same board reuse it. An
        // id of 0 means none was made yet; if making one fails, the caller gets an empty pointer.
        auto& id = mDevices[record];
        if (id == 0) id = addNeutralTriggerCalibration(record, kDev1);
        if (id == 0) return {};
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(id));
    }

    // Starts over with a fresh expert, a cleared status and an empty adder, so one test can build
    // many times. The status of initialize() is left for the caller to check, because one test
    // wants it to fail.
    void build(const tDeviceModelRecord* record) {
        mExpert.reset();
        mStatus.clear();
        mAdder.items.clear();
        mRecord = record;
        mExpert = createByName<tExpert>(tExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
        mExpert->initialize(&mFacade, deviceOf(record), &mUtilities, kDev1, record, mStatus);
    }

    template <class T>
    nQEXP200::tAttribute<T>& attribute(nQATTR100::tAttributeID id) {
        // A status of its own keeps the lookup from touching mStatus. An unknown id or a value
        // type other than T throws, since a function that returns a reference cannot use ASSERT.
        nQSTAT100::tStatus2 status;
        auto* found = nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(
            static_cast<nQOBJ100::tObject*>(mExpert->queryTimingAttributePtr(id, status)));
        if (found == nullptr) throw std::runtime_error("no attribute " + std::to_string(id));
        return *found;
    }
    template <class T>
    void set(nQATTR100::tAttributeID id, const T& value) {
        mFacade.setAttributeAsUser(attribute<T>(id), value, mStatus);
        // Warnings fail here too, not just errors. The assertion leaves this function only; the
        // calling test goes on.
        ASSERT_EQ(mStatus.code, 0) << "setting " << id;
    }
    // Sample-clock timing at a rate every board can run at.
    void timed() {
        // 100 kS/s lies between the strictest limits of the boards: Z840 warns below 20 kS/s, its
        // divisor limit being 1000, and Z880 and Z890 reach 250 kS/s at most.
        set<int32_t>(4935, 10388);
        set<double>(4932, 1e5);
    }

    // A finite task of that many samples; with pretrigger samples (not 0) behind a digital
    // reference trigger.
    void finite(uint64_t samples, uint32_t pretrigger) {
        // The count is the total and includes the pretrigger samples: 1000 with 100 leaves 900
        // after the trigger. With 0 the reference trigger is left unset.
        timed();
        set<int32_t>(4864, 10178);
        set<uint64_t>(4880, samples);
        if (pretrigger == 0) return;
        set<int32_t>(5145, 10150);
        set<uint32_t>(5189, pretrigger);
    }

    // The device expert's road: the figures, then the computation with one channel per group.
    void compute(uint32_t channelsPerGroup = 1, uint32_t scanFlag = 0) {
        // Must come first, because computeTiming() takes the rate and the maximum found here. It
        // also writes the rate back, so afterwards mRate holds what the divisor really gives.
        mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 4, mStatus);
        nQVELX100::tAIScanFigures scan;
        scan.scanFlag = scanFlag;
        mExpert->computeTiming(0, 4, scan, nullptr, channelsPerGroup, mRate, mMaximumRate, mOut,
                               mStatus);
    }
    const nQVELR100::tAITimingControllerSettings& settings() const {
        return mExpert->getSettingsManager().settings;
    }
    // The 20 MHz timebase over the board's smallest divisor. It reads mRecord, so build() has to
    // run first.
    double fastestRate() const { return 2e7 / figuresOf(mRecord).fastest; }

    const tDeviceModelRecord* mRecord = nullptr;
    // Store devices already made, by record. They outlive the expert, which build() replaces.
    std::map<const tDeviceModelRecord*, nCFGDB::testing::tObjectID> mDevices;
    std::unique_ptr<tExpert, tDeleteThroughClass> mExpert;
    nQVELX100::f64k mRate;
    double mMaximumRate = 0;
    int32_t mTimingType = 0;
    nQVELX100::tAITimingFigures mOut;
};

class AITiming : public tAITimingFixture,
                 public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // Every test gets an expert already initialized for its board. A fatal failure here keeps the
    // test body from running; tests that loop over cases call build() again for each.
    void SetUp() override {
        tAITimingFixture::SetUp();
        build(GetParam());
        ASSERT_EQ(mStatus.code, 0);
    }
    tBoardFigures board() const { return figuresOf(GetParam()); }
};

// ---- column 1 on the real expert ----------------------------------------------------------

// Compares what the model's column left in one of the expert's attributes with what it leaves
// in a fresh attribute of the same class: state, the three values and the range.
template <class T>
bool sameAs(nQEXP200::iAttribute* held, tRecordingAttributeProvider& mirror,
            nQATTR100::tAttributeID id, bool prepare) {
    // Gives null when the attribute holds another value type. The false that follows tells the
    // caller to try the next type.
    auto* typed =
        nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(static_cast<nQOBJ100::tObject*>(held));
    if (typed == nullptr) return false;
    // First pass: puts an empty attribute of the same type into the mirror. The comparison needs a
    // second pass, because the model's column has to fill the mirror in between.
    if (prepare) {
        mirror.add<nQEXP200::tAttribute<T>>(id);
        return true;
    }
    const auto* reference = mirror.find<nQEXP200::tAttribute<T>>(id);
    EXPECT_NE(reference, nullptr);
    // The type did match, so this still returns true; false would make the caller try the other
    // types in vain.
    if (reference == nullptr) return true;
    EXPECT_EQ(typed->getState(), nQEXP200::iAttribute::kStateDefault);
    EXPECT_EQ(reference->getState(), nQEXP200::iAttribute::kStateDefault);
    EXPECT_EQ(typed->getDefaultValue(), reference->getDefaultValue());
    // In the default state the desired and the coerced value must both read as the default, so all
    // are compared with the reference's default.
    EXPECT_EQ(typed->getUserDesiredValue(), reference->getDefaultValue());
    EXPECT_EQ(typed->peekCoercedValue(), reference->getDefaultValue());
    EXPECT_EQ(typed->getRange(), reference->getRange());
    EXPECT_EQ(typed->getRangeDescription(), reference->getRangeDescription());
    return true;
}

// Tries the value types one after another and stops at the first that fits. False means the
// attribute has none of them, which the first pass of the test treats as fatal.
bool compareOrPrepare(nQEXP200::iAttribute* held, tRecordingAttributeProvider& mirror,
                      nQATTR100::tAttributeID id, bool prepare) {
    using tTextList = std::vector<tText>;
    return sameAs<int32_t>(held, mirror, id, prepare) ||
           sameAs<uint32_t>(held, mirror, id, prepare) ||
           sameAs<uint64_t>(held, mirror, id, prepare) ||
           sameAs<double>(held, mirror, id, prepare) || sameAs<tText>(held, mirror, id, prepare) ||
           sameAs<tTextList>(held, mirror, id, prepare);
}

class AITimingColumnOnTheExpert : public tAITimingFixture,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(AITimingColumnOnTheExpert, EveryEntryIsInStateZeroWithItsValueAndRange) {
    build(model(GetParam()));
    ASSERT_EQ(mStatus.code, 0);
    // The column's initializer for this expert. Run on an empty provider it tells which ids it
    // asks for; run on the mirror it sets the reference values.
    const auto cell = nQVELX100::findModelAttributeInitializers(*mRecord)[nQVELX100::kAITiming];
    // The ids the cell names, in its order.
    tRecordingAttributeProvider names;
    cell(names, mStatus);
    const auto ids = names.requests();
    // Pins the size of the column, so an entry added or dropped is noticed even when the other
    // entries agree.
    ASSERT_EQ(ids.size(), isNewer(mRecord) ? 70u : 71u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 10910u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 10911u), ids.end());

    // The same cell on fresh attributes of the expert's classes is the reference.
    tRecordingAttributeProvider mirror;
    for (nQATTR100::tAttributeID id : ids) {
        SCOPED_TRACE(id);
        nQEXP200::iAttribute* held = mExpert->queryTimingAttributePtr(id, mStatus);
        ASSERT_NE(held, nullptr);
        ASSERT_TRUE(compareOrPrepare(held, mirror, id, true));
    }
    // Runs once each id has its attribute in the mirror; an id without one would have no reference
    // to compare with.
    cell(mirror, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (nQATTR100::tAttributeID id : ids) {
        SCOPED_TRACE(id);
        compareOrPrepare(mExpert->queryTimingAttributePtr(id, mStatus), mirror, id, false);
    }
    // 10910 and 10911 are observable attributes that the cell reached as i32 attributes.
    for (nQATTR100::tAttributeID id : {10910u, 10911u}) {
        // The comparison above reaches these through their plain int32 base, so it cannot tell
        // that they are observable. This cast can.
        auto* held = static_cast<nQOBJ100::tObject*>(mExpert->queryTimingAttributePtr(id, mStatus));
        EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::tAttributeObservable<int32_t>>(held), nullptr);
        EXPECT_EQ(attribute<int32_t>(id).getDefaultValue(), 14831);
    }
}

INSTANTIATE_TEST_SUITE_P(OneOfEachEngine, AITimingColumnOnTheExpert,
                         ::testing::Values("PCI-Z850", "PXIe-Z866"));

// ---- the sample clock ---------------------------------------------------------------------

TEST_P(AITiming, TheDivisorFollowsTheRequestedRateWithTheBoardsWarnings) {
    // The divisor is 20 MHz over the rate, rounded down: 3e5 gives 66.67 and so 66, which runs at
    // about 303 kS/s. The clock is therefore at least as fast as requested.
    const struct {
        double rate;
        uint32_t divisor;
    } cases[] = {{1e6, 20}, {4e5, 50}, {500, 40000}, {3e5, 66}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Builds anew for each case, which also clears the status: a warning left by the case
        // before would trip the check in set().
        build(GetParam());
        timed();
        set<double>(4932, c.rate);
        compute();
        int32_t code = 0;
        uint32_t line = 0;
        // Too fast a rate is a warning and not an error, and the divisor still follows the
        // request. On Z850 1e6 is above 8e5 and warns, yet the divisor is 20, below the board's
        // 25.
        if (c.rate > 2e7 / board().fastest) {
            code = 200012;
            line = 940;
        } else if (c.rate < 2e7 / board().slowest) {
            // On Z820 the limit is 1 kS/s, so 500 warns while the divisor still becomes 40000.
            code = 200035;
            line = 944;
        }
        EXPECT_EQ(mStatus.code, code);
        if (code != 0) {
            EXPECT_STREQ(mStatus.getSourceFile(), "tAISampleLevelTimingExpert");
            EXPECT_EQ(mStatus.getLine(), line);
        }
        EXPECT_EQ(settings().field27, c.divisor);
        EXPECT_EQ(attribute<uint32_t>(6379).peekCoercedValue(), c.divisor);
        EXPECT_DOUBLE_EQ(mRate.value, 2e7 / c.divisor);
        // This attribute reports the board's maximum, whatever rate was requested.
        EXPECT_DOUBLE_EQ(attribute<double>(8904).peekCoercedValue(), fastestRate());
        EXPECT_EQ(settings().field3, 3);
        EXPECT_EQ(settings().field13, 0u);
    }
}

// The numbers are written out here instead of coming from figuresOf(): 2e7 / 25 is 8e5, so 1e6 is
// too fast and 4e5, with divisor 50, is not.
TEST_F(tAITimingFixture, OnZ850OneMegasampleIsDivisor20WithAWarningAndFourHundredKiloNone) {
    build(model("PCI-Z850"));
    timed();
    set<double>(4932, 1e6);
    compute();
    EXPECT_EQ(mStatus.code, 200012);
    EXPECT_EQ(settings().field27, 20u);
    EXPECT_DOUBLE_EQ(mMaximumRate, 8e5);

    build(model("PCI-Z850"));
    timed();
    set<double>(4932, 4e5);
    compute();
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field27, 50u);
}

TEST_F(tAITimingFixture, WithTheScanFlagARateAboveTheMaximumIsAnError) {
    build(model("PCI-Z850"));
    timed();
    set<double>(4932, 1e6);
    // The same board and rate as in the test above, where it was a warning. The second argument
    // sets the scan flag, and the description then carries the requested 1e6 and the allowed 8e5.
    compute(1, 1);
    EXPECT_EQ(mStatus.code, -200332);
    EXPECT_EQ(mStatus.getLine(), 937u);
    EXPECT_EQ(descriptionItems(mStatus),
              (std::vector<std::string>{"43:4932", "83:d1000000", "115:d800000"}));
}

TEST_P(AITiming, TheFiguresTellTheRateTheTaskAsksFor) {
    // On demand: the fastest rate, and the untimed flags.
    compute();
    EXPECT_EQ(mTimingType, 10390);
    EXPECT_EQ(mStatus.code, 0);
    // Both flags are set for on demand; the sample clock case below expects the first of them back
    // at 0.
    EXPECT_EQ(settings().untimedFlag, 1u);
    EXPECT_EQ(settings().field5, 1u);

    build(GetParam());
    timed();
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    EXPECT_DOUBLE_EQ(mMaximumRate, fastestRate());
    EXPECT_EQ(mRate.value, 1e5);
    EXPECT_EQ(settings().untimedFlag, 0u);

    // A divisor the user sets divides the timebase's rate, once the timebase knows it.
    set<uint32_t>(6379, 400);
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    // The timebase's rate is not known before the first computation, so the divisor of 400 cannot
    // be applied yet and the fastest rate is returned.
    EXPECT_DOUBLE_EQ(mRate.value, fastestRate());
    compute();
    EXPECT_EQ(settings().field27, 400u);
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    // Once compute() has run the timebase is known, and the same call gives 2e7 / 400 = 5e4.
    EXPECT_DOUBLE_EQ(mRate.value, 5e4);

    // An external clock whose rate nobody gave is taken as the fastest; with a rate given,
    // that rate.
    build(GetParam());
    // Set by hand and not through timed(), which would also give a rate; this case is about a
    // clock without one.
    set<int32_t>(4935, 10388);
    set<tText>(6226, tText(u"PFI5"));
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    EXPECT_DOUBLE_EQ(mRate.value, fastestRate());
    set<double>(4932, 2e3);
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    EXPECT_DOUBLE_EQ(mRate.value, 2e3);
    EXPECT_EQ(mStatus.code, 0);
}

// Fixed numbers for one board: with divisor 5 on demand runs at 4 MS/s. Two samples are programmed
// after the trigger, but the task is told of one per channel.
TEST_F(tAITimingFixture, OnDemandOnZ866) {
    build(model("PXIe-Z866"));
    compute();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field27, 5u);
    EXPECT_EQ(settings().field35, 2);
    EXPECT_EQ(settings().postTriggerCount, 2u);
    EXPECT_EQ(settings().preTriggerCount, 0u);
    EXPECT_EQ(settings().field26, 2u);
    EXPECT_EQ(mOut.samplesPerChannel, 1u);
    EXPECT_EQ(mOut.streamMode, 10425);
    EXPECT_DOUBLE_EQ(mRate.value, 4e6);
}

TEST_P(AITiming, OnDemandCountsComeFromTheBoard) {
    compute();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field27, board().fastest);
    // One sample plus the board's extra ones, but at least 2: Z820 gets 4, Z840 gets 3 and boards
    // without extra samples get 2.
    EXPECT_EQ(settings().postTriggerCount, board().extra != 0 ? board().extra + 1 : 2u);
    EXPECT_EQ(settings().preTriggerCount, 0u);
    EXPECT_EQ(mOut.continuous, 1u);
}

TEST_P(AITiming, HardwareTimedSinglePointNeedsASampleClock) {
    set<int32_t>(4864, 12522);
    // The conflict is found here already, before computeTiming() runs. The timing type is still on
    // demand, so the description names both attributes, with a line break between them.
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    EXPECT_EQ(mStatus.code, -200997);
    EXPECT_EQ(mStatus.getLine(), 1321u);
    EXPECT_EQ(
        descriptionItems(mStatus),
        (std::vector<std::string>{"166:4935", "83:e10390", "0:newline", "166:4864", "83:e12522"}));
}

TEST_P(AITiming, HardwareTimedSinglePointOnlyWhereTheBoardOffersIt) {
    timed();
    set<int32_t>(4864, 12522);
    compute();
    // Among the boards listed only Z880 and Z890 offer it. The others refuse the value and leave
    // the stream mode at 0, as it was before the call.
    if (!board().singlePoint) {
        EXPECT_EQ(mStatus.code, -200821);
        EXPECT_EQ(mStatus.getLine(), 1094u);
        EXPECT_EQ(descriptionItems(mStatus), (std::vector<std::string>{"43:4864", "83:e12522"}));
        EXPECT_EQ(mOut.streamMode, 0);
        return;
    }
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field35, 1);
    EXPECT_EQ(mOut.singlePoint, 1u);
    EXPECT_EQ(mOut.continuous, 1u);
    EXPECT_EQ(mOut.streamMode, 10425);
}

// ---- finite counts ------------------------------------------------------------------------

TEST_P(AITiming, FiniteCountsWithAReferenceTriggerAddTheExtraSamples) {
    // 1000 samples of which 100 come before the trigger leave 900, and the extra samples are added
    // to those: 902 on Z840. The pretrigger count and the total reported to the task stay without
    // extras.
    finite(1000, 100);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field35, 2);
    EXPECT_EQ(settings().postTriggerCount, 900 + board().extra);
    EXPECT_EQ(settings().preTriggerCount, 100u);
    EXPECT_EQ(mOut.pretriggerSamples, 100u);
    EXPECT_EQ(mOut.samplesPerChannel, 1000u);
    EXPECT_EQ(mOut.continuous, 0u);
    EXPECT_EQ(mOut.streamMode, 12578);
}

// The same case with the sum written out, 900 + 3, so it does not rest on the table of board
// figures.
TEST_F(tAITimingFixture, OnZ820ThreeExtraSamplesMake903) {
    build(model("PCI-Z820"));
    finite(1000, 100);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().postTriggerCount, 903u);
    EXPECT_EQ(settings().preTriggerCount, 100u);
}

// The limits in 64 bits: on the newer boards they pass 32 bits.
TEST_P(AITiming, FiniteCountsAgainstTheBoardLimits) {
    // Largest value of one count: all 32 bits on the newer boards, 2 to the 24th, or 16777216, on
    // the others.
    const uint64_t counter = isNewer(GetParam()) ? 0xFFFFFFFFu : 1u << 24;
    // The extra samples use the same counter, so the user can have that many fewer: 16777213 on
    // Z820.
    const uint64_t posttrigger = counter - board().extra;
    // Most samples in one task: a full pretrigger count plus a full posttrigger count, 33554429 on
    // Z820. This sum is what no longer fits 32 bits on the newer boards.
    const uint64_t largest = counter + posttrigger;
    // Each case sits just at or past one limit. The first fills both counts exactly and passes;
    // one sample more breaks the total. A single sample is below the minimum of 2, and 101 with
    // 100 before the trigger leaves only 1 after it. The last keeps the largest total but takes
    // one sample from the pretrigger side, which leaves one too many after the trigger.
    const struct {
        uint64_t samples;
        uint32_t pretrigger;  // 0: no reference trigger
        int32_t code;
        uint32_t line;
        std::vector<std::string> items;
    } cases[] = {
        {largest, static_cast<uint32_t>(counter), 0, 0, {}},
        {largest + 1, static_cast<uint32_t>(counter), -200077, 1060, {}},
        {1, 0, -200077, 1060, {}},
        {101, 100, -200213, 1135, {"43:5189", "83:?", "43:4880", "83:?", "85:?"}},
        {posttrigger + 1, 0, -200306, 1157, {"43:4880", "83:?", "153:?"}},
        {largest,
         static_cast<uint32_t>(counter - 1),
         -200575,
         1150,
         {"43:5189", "83:?", "205:?", "43:4880", "83:?", "153:?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.samples << " with " << c.pretrigger);
        build(GetParam());
        finite(c.samples, c.pretrigger);
        compute();
        EXPECT_EQ(mStatus.code, c.code);
        if (c.code == 0) {
            // Equals the full counter: the largest posttrigger count plus the extras that were
            // kept free for it.
            EXPECT_EQ(settings().postTriggerCount, posttrigger + board().extra);
            EXPECT_EQ(settings().preTriggerCount, c.pretrigger);
            continue;
        }
        EXPECT_EQ(mStatus.getLine(), c.line);
        const auto* description = mStatus.getDescription();
        ASSERT_NE(description, nullptr);
        // This error lists the requested count, the largest and the smallest allowed. The value
        // texts are masked in the comparison, so the numbers are read from the items themselves.
        if (c.code == -200077) {
            EXPECT_EQ(descriptionItems(mStatus),
                      (std::vector<std::string>{"43:4880", "36:?", "115:?", "116:?"}));
            using tU64 = nQSTAT100::tIntrinsicTypeReportable<uint64_t>;
            const auto& items = description->getItems();
            ASSERT_EQ(items.size(), 4u);
            // The cast to a reference throws if the item is not a 64-bit one, so a limit cut to 32
            // bits cannot pass unnoticed.
            EXPECT_EQ(dynamic_cast<const tU64&>(*items[1].value).getValues()[0], c.samples);
            EXPECT_EQ(dynamic_cast<const tU64&>(*items[2].value).getValues()[0], largest);
            EXPECT_EQ(dynamic_cast<const tU64&>(*items[3].value).getValues()[0], 2u);
            continue;
        }
        EXPECT_EQ(descriptionItems(mStatus), c.items);
        // The last item is the count limit, in 64 bits.
        using tU64 = nQSTAT100::tIntrinsicTypeReportable<uint64_t>;
        const auto& last = *description->getItems().back().value;
        // The limit depends on the error: at least 2 samples after the trigger, at most the
        // posttrigger limit without a reference trigger, or that limit plus the requested
        // pretrigger samples.
        const uint64_t expected = c.code == -200213   ? 2
                                  : c.code == -200306 ? posttrigger
                                                      : posttrigger + c.pretrigger;
        EXPECT_EQ(dynamic_cast<const tU64&>(last).getValues()[0], expected);
    }
}

// ---- routes -------------------------------------------------------------------------------

TEST_P(AITiming, TheClockRoutesOfEachTimingMode) {
    // The same in all four modes, so it is kept apart from the cases.
    const tCompiledRoute sampleTimebaseToConvertTimebase{
        u"ai/SampleClockTimebase", {u"ai/ConvertClockTimebase"}, 0};
    // With an external clock the sample and convert clocks share the terminal. The sample clock
    // route keeps the name as the user gave it, the convert clock route takes it with the device
    // in front. A falling edge turns the last value of both routes to 2. On demand both clocks
    // come from their timebases.
    const struct {
        const char* what;
        bool timed;
        const char16_t* source;
        int32_t edge;
        tCompiledRoute sampleClock;
        tCompiledRoute convertClock;
    } cases[] = {
        // clang-format off
        {"onboard", true, nullptr, 10280,
         {u"", {u"ai/SampleClock"}, 0}, {u"ai/ConvertClockTimebase", {u"ai/ConvertClock"}, 0}},
        {"external rising", true, u"PFI5", 10280,
         {u"PFI5", {u"ai/SampleClock"}, 0}, {u"/Dev1/PFI5", {u"ai/ConvertClock"}, 0}},
        {"external falling", true, u"PFI5", 10171,
         {u"PFI5", {u"ai/SampleClock"}, 2}, {u"/Dev1/PFI5", {u"ai/ConvertClock"}, 2}},
        {"on demand", false, nullptr, 10280,
         {u"ai/SampleClockTimebase", {u"ai/SampleClock"}, 0},
         {u"ai/ConvertClockTimebase", {u"ai/ConvertClock"}, 0}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(GetParam());
        if (c.timed) timed();
        if (c.source != nullptr) set<tText>(6226, tText(c.source));
        set<int32_t>(4865, c.edge);
        compute();
        ASSERT_EQ(mStatus.code, 0);
        // A copy, because for the onboard clock the source name is emptied before the comparison;
        // that case checks only the destination and the last value.
        tCompiledRoute sampleClock = compiledRoute(mExpert->getSourceRoute());
        if (c.source == nullptr && c.timed) sampleClock.source.clear();  // the onboard clock's
        EXPECT_EQ(sampleClock, c.sampleClock);
        EXPECT_EQ(compiledRoute(mExpert->getConvertClockRoute()), c.convertClock);
        EXPECT_EQ(compiledRoute(mExpert->getConvertTimebaseRoute()),
                  sampleTimebaseToConvertTimebase);
        // The stop line is tied to Low in every mode, with 2 as its last value, whichever edge the
        // clock uses.
        EXPECT_EQ(compiledRoute(mExpert->getSampleStopRoute()),
                  (tCompiledRoute{u"Low", {u"ai/SampleStop"}, 2}));
    }
}

TEST_P(AITiming, TheSampleClockExportFollows6251) {
    const char* expected = isNewer(GetParam())
                               ? nQVELX100::tDravikSampleOutputRouteExpert::kClassName
                               : "nQVELX100::tZORASampleOutputRouteExpert";
    int32_t broker = 0;
    ASSERT_NE(mExpert->getSampleOutputRoute(), nullptr);
    EXPECT_STREQ(mExpert->getSampleOutputRoute()->getClass(broker)->getName(), expected);
    // The route the exported signal takes first, on either board generation.
    const auto pulseRoute = [&]() -> nQVELX100::tRouteExpert* {
        // Asks the expert each time instead of keeping the pointer, because build() replaces the
        // expert for every case.
        auto* output = mExpert->getSampleOutputRoute();
        if (auto* newer = nQOBJ100::checkedCast<nQVELX100::tDravikSampleOutputRouteExpert>(output))
            return &newer->getPulseRoute();
        return &nQOBJ100::checkedCast<nQVELX100::tZORASampleOutputRouteExpert>(output)
                    ->getPulseRoute();
    };
    const struct {
        int32_t action;
        const char16_t* source;
    } cases[] = {{10265, u"ai/SampleStart"}, {10210, u"ai/ScanInProgress"}, {10123, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        build(GetParam());
        attribute<int32_t>(6251).setDefault(c.action, mStatus);
        compute();
        ASSERT_EQ(mStatus.code, 0);
        if (c.source == nullptr) {
            // With this action no pulse is exported, so the route must not be compiled at all.
            EXPECT_EQ(compileCount(pulseRoute()), 0u);
            continue;
        }
        EXPECT_EQ(compiledRoute(pulseRoute()), (tCompiledRoute{c.source, {u"ai/SamplePulse"}, 0}));
    }
}

// ---- settings fields --------------------------------------------------------------------

TEST_P(AITiming, TimeoutWords) {
    // The word is the top bit plus the timeout in whole milliseconds: 10 s is 10000, or 0x2710,
    // and 0.0015 s is cut to 1. A negative time gives the same word as 0. The 1e9 ms of the
    // longest case still fit below the top bit.
    const struct {
        double seconds;
        uint32_t word;
    } cases[] = {{10.0, 0x80002710},
                 {0.0, 0x80000000},
                 {-1.0, 0x80000000},
                 {1e6, 0x80000000 + 1000000000u},
                 {0.0015, 0x80000001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        build(GetParam());
        attribute<double>(9556).setDefault(c.seconds, mStatus);
        compute();
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(settings().timeoutCode, c.word);
    }
}

TEST_P(AITiming, LinkedPrimitiveAndLinkKind) {
    // 0xFFFFFFFF stands for no linked primitive, and then the kind is 0 whichever signal is set.
    // With a primitive the signal decides: 12487 gives 1 and 12530 gives 2.
    const struct {
        uint32_t primitive;
        int32_t signal;
        uint32_t kind;
    } cases[] = {{0xFFFFFFFF, 12487, 0}, {0xFFFFFFFF, 12530, 0}, {7, 12487, 1}, {7, 12530, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.primitive << " " << c.signal);
        build(GetParam());
        set<uint32_t>(8784, c.primitive);
        set<int32_t>(8783, c.signal);
        compute();
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(mOut.linkedPrimitive, c.primitive);
        EXPECT_EQ(mOut.linkKind, c.kind);
        EXPECT_EQ(settings().linkedPrimitiveID, c.primitive);
        EXPECT_EQ(settings().linkKindCode, c.kind);
    }
}

TEST_P(AITiming, ChannelsPerGroupFlagsAndBlockMultiple) {
    // 14831 is also the default that the column test finds on its two boards. Set by the user it
    // still counts as a setting, which is why the second half of the test expects all three flags
    // at 0 with nothing set.
    set<int32_t>(10911, 14831);
    set<int32_t>(10910, 14832);
    set<uint64_t>(8980, 12);
    compute(3);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().field29, 3u);
    EXPECT_EQ(settings().field28, 1);
    EXPECT_EQ(settings().field43, 1u);
    EXPECT_EQ(settings().field42, 0u);
    EXPECT_EQ(mOut.blockMultiple, 12u);

    // At their defaults the flags stay 0 whatever the value.
    build(GetParam());
    compute(1);
    EXPECT_EQ(settings().field28, 0);
    EXPECT_EQ(settings().field43, 0u);
    EXPECT_EQ(settings().field42, 0u);
}

// ---- commit ---------------------------------------------------------------------------------

TEST_P(AITiming, SettingsAreAddedThenUpdatedWithLinksModified) {
    // A fixed process id, so the value stored by the commit can be compared with a known number.
    nQHOST::testing::setCurrentProcessId(31337);
    timed();
    // Links a primitive, so that the commit further down has something to reset.
    set<uint32_t>(8784, 7);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    // Drops the facade calls made so far; the two counted below are then those of the commits.
    mFacade.clearCalls();
    mExpert->commitTimingSettings(0, 0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().readerProcessID, 0u);
    // The second commit passes 1 for both arguments. The settings then carry the reader's process
    // id, and the link goes back to none with kind 0.
    mExpert->commitTimingSettings(1, 1, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settings().readerProcessID, 31337u);
    EXPECT_EQ(settings().linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(settings().linkKindCode, 0u);

    const auto& calls = mFacade.calls();
    ASSERT_EQ(calls.size(), 2u);
    using nQRTX220::testing::tCall;
    EXPECT_EQ(calls[0].call, tCall::kAdd);
    EXPECT_EQ(calls[0].supervisor, "nQVELR100::tBaseAITimingControllerSupervisor");
    EXPECT_EQ(calls[0].environment, (nQRTX220::testing::tEnvironment{2, 0, ""}));
    EXPECT_EQ(calls[0].settings.className, "nQVELR100::tAITimingControllerSettings");
    EXPECT_EQ(calls[1].call, tCall::kUpdate);
    EXPECT_EQ(calls[1].linksModified, 1u);
    // The update must name the primitive that the first commit added; with another id it would not
    // reach those settings.
    EXPECT_EQ(calls[1].primitiveID, mExpert->getSettingsManager().primitiveID);
    EXPECT_EQ(settings().identifier,
              nQRTL100::tGeneralIdentifier(kDev1, "AITimingController", 0, mStatus));
}

TEST_P(AITiming, AnalogTriggerSourcesAreAskedOfEachTrigger) {
    // The pointers start at an unrelated attribute, so the nulls expected below prove that the
    // call writes all three even when no trigger is analog.
    nQEXP200::tAttribute<tText> stray(1);
    auto* start = &stray;
    auto* reference = &stray;
    auto* pause = &stray;
    mExpert->getAnalogTriggerSourceAttributes(&start, &reference, &pause, mStatus);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(pause, nullptr);

    // An analog edge start trigger on a channel of the task, a reference trigger on a window
    // over another one.
    auto& startAnalog = mExpert->getStartTrigger()->getAnalogAttributes();
    auto& referenceAnalog = mExpert->getReferenceTrigger()->getAnalogAttributes();
    // The trigger type selects which source is returned: 10099 gives the plain source, 10103 on
    // the reference trigger gives the window source. The pause trigger has no analog type and
    // stays null.
    mExpert->getStartTrigger()->getTriggerTypeAttribute().setDefault(10099, mStatus);
    startAnalog.source.setDefault(tText(u"Dev1/ai0"), mStatus);
    mExpert->getReferenceTrigger()->getTriggerTypeAttribute().setDefault(10103, mStatus);
    referenceAnalog.windowSource.setDefault(tText(u"Dev1/ai1"), mStatus);
    mExpert->getAnalogTriggerSourceAttributes(&start, &reference, &pause, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(start, &startAnalog.source);
    EXPECT_EQ(reference, &referenceAnalog.windowSource);
    EXPECT_EQ(pause, nullptr);
}

TEST_P(AITiming, NeedsTheSubsystemStartedForASampleClockWithoutStartTrigger) {
    EXPECT_FALSE(mExpert->needsSubsystemStart(mStatus));  // on demand
    timed();
    // The answer follows the attributes directly: it changes after each setting here without any
    // computation in between.
    EXPECT_TRUE(mExpert->needsSubsystemStart(mStatus));
    set<int32_t>(5011, 10150);
    EXPECT_FALSE(mExpert->needsSubsystemStart(mStatus));
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AITiming, CommitAndUncommitListsInOrderAndExactReverse) {
    // Reference and start trigger are both set, so that their routes have operations of their own
    // in the lists.
    finite(1000, 2);
    set<int32_t>(5011, 10150);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    // What each part lists on its own, in the expert's order.
    std::vector<std::vector<Op>> commits;
    std::vector<std::vector<Op>> uncommits;
    // Records what one part adds by itself, its commit list and its uncommit list. The expected
    // lists are put together from these, so the test pins the order of the parts and not their
    // contents.
    auto part = [&](auto& p) {
        tRecordingAdder one;
        p.addCommitControlOperations(one, mStatus);
        commits.push_back(one.items);
        one.items.clear();
        p.addUncommitControlOperations(one, mStatus);
        uncommits.push_back(one.items);
    };
    // The order of these calls is the expected commit order: the expert's own routes, the sample
    // output, the three triggers, the analog trigger and last the base class.
    part(*mExpert->getConvertTimebaseRoute());
    part(*mExpert->getConvertClockRoute());
    part(*mExpert->getSampleStopRoute());
    part(*mExpert->getSampleOutputRoute());
    for (nQVELX100::tTriggerExpert* trigger :
         {static_cast<nQVELX100::tTriggerExpert*>(mExpert->getStartTrigger()),
          static_cast<nQVELX100::tTriggerExpert*>(mExpert->getReferenceTrigger()),
          static_cast<nQVELX100::tTriggerExpert*>(mExpert->getPauseTrigger())}) {
        part(trigger->getRouteExpert());
        part(trigger->getOutputRouteExpert());
    }
    part(*mExpert->getAnalogTriggerSubExpert());
    {
        tRecordingAdder one;
        // The qualified name calls the base version. An unqualified call would run the expert's
        // override and record the whole list as one part.
        mExpert->tTimingExpert::addCommitControlOperations(one, mStatus);
        commits.push_back(one.items);
        one.items.clear();
        mExpert->tTimingExpert::addUncommitControlOperations(one, mStatus);
        uncommits.push_back(one.items);
    }
    std::vector<Op> commit;
    for (const auto& ops : commits) commit.insert(commit.end(), ops.begin(), ops.end());
    std::vector<Op> uncommit;
    // The parts are undone last to first, but inside each part its own uncommit order is kept.
    for (auto it = uncommits.rbegin(); it != uncommits.rend(); ++it)
        uncommit.insert(uncommit.end(), it->begin(), it->end());
    // The three routes of the expert itself and both trigger routes are there.
    for (const nQVELX100::tRouteExpert* route :
         {mExpert->getConvertTimebaseRoute(), mExpert->getConvertClockRoute(),
          mExpert->getSampleStopRoute(), &mExpert->getStartTrigger()->getRouteExpert(),
          &mExpert->getReferenceTrigger()->getRouteExpert()})
        EXPECT_NE(std::find(commit.begin(), commit.end(), Op{routeID(route), 1}), commit.end());
    // The first route committed is the last one uncommitted.
    EXPECT_EQ(commit.front(), (Op{routeID(mExpert->getConvertTimebaseRoute()), 1}));
    EXPECT_EQ(uncommit.back(), (Op{routeID(mExpert->getConvertTimebaseRoute()), 4}));

    mExpert->addCommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, commit);
    mAdder.items.clear();
    mExpert->addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, uncommit);
    EXPECT_EQ(mStatus.code, 0);
}

// ---- the framework's side -------------------------------------------------------------------

TEST_P(AITiming, QueriesAskTheTriggersAndRoutesFirstThenItsOwnThenTheBase) {
    // Compares addresses, so the query has to return the very attribute that the trigger or route
    // owns. The unknown id 1234 gives null without an error, as the status check at the end shows.
    const struct {
        nQATTR100::tAttributeID id;
        nQEXP200::iAttribute* expected;
    } cases[] = {
        {5011, &mExpert->getStartTrigger()->getTriggerTypeAttribute()},
        {6230, &mExpert->getStartTrigger()->getDelayAttribute()},
        {5189, &mExpert->getReferenceTrigger()->getCountAttribute()},
        {4966, &mExpert->getPauseTrigger()->getTriggerTypeAttribute()},
        {5731, &mExpert->getSampleOutputRoute()->getOutputTerminalsAttribute()},
        {4932, &mExpert->getRateAttribute()},
        {6226, &mExpert->getSourceRoute()->getSourceAttribute()},
        {1234, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mExpert->queryTimingAttributePtr(c.id, mStatus), c.expected);
    }
    // These are checked by id alone: the query must find an attribute that says it has the id
    // asked for.
    for (nQATTR100::tAttributeID id : {4864u, 4880u, 4935u, 6251u, 8904u, 10592u, 10911u, 10910u,
                                       8784u, 8783u, 9556u, 8980u, 8941u, 8942u, 8943u}) {
        SCOPED_TRACE(id);
        nQEXP200::iAttribute* found = mExpert->queryTimingAttributePtr(id, mStatus);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getID(), id);
    }
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AITiming, ExportsInItsOrderWithoutThreeOfItsAttributes) {
    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportTimingAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);

    // The expected stream is written piece by piece in the order the expert has to keep. Comparing
    // bytes catches a changed order as well as a changed value.
    nQOBJ100::tRecordingObjectWriter expected;
    nQSTAT100::tStatus2 status;
    auto own = [&](nQATTR100::tAttributeID id) {
        mExpert->queryTimingAttributePtr(id, status)->exportUserDesiredValue(expected, status);
    };
    mExpert->getStartTrigger()->exportAttributes(expected, status);
    own(6230);
    own(6344);
    mExpert->getReferenceTrigger()->exportAttributes(expected, status);
    own(5189);
    mExpert->getPauseTrigger()->exportAttributes(expected, status);
    for (nQATTR100::tAttributeID id : {4864u, 4880u, 4935u}) own(id);
    mExpert->getSampleStopRoute()->exportAttributes(expected, status);
    mExpert->getSampleOutputRoute()->exportAttributes(expected, status);
    // 8904, 10910 and 10911 can be queried but are not among the attributes written here.
    for (nQATTR100::tAttributeID id :
         {6251u, 10592u, 8784u, 8783u, 9556u, 8980u, 8941u, 8942u, 8943u})
        own(id);
    // The qualified call again picks the base version; the override would write the whole export a
    // second time.
    mExpert->tTimingExpert::exportTimingAttributes(expected, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(writer.bytes(), expected.bytes());
}

TEST_P(AITiming, SyncStrategiesByTimingEngine) {
    class tNames : public nQEXP200::iItemAdder<std::string> {
      public:
        void add(const std::string& item, nQSTAT100::tStatus2&) override { items.push_back(item); }
        std::vector<std::string> items;
    } names;
    mExpert->addSupportedSyncStrategies(names, mStatus);
    // The timing engine decides the first strategy; the mixed one comes second on every board.
    EXPECT_EQ(names.items, (std::vector<std::string>{isNewer(GetParam())
                                                         ? "nQSYNC100::tReferenceClockSyncStrategy"
                                                         : "nQSYNC100::tMasterTimebaseSyncStrategy",
                                                     "nQSYNC100::tMixedSyncStrategy"}));
    auto* object = static_cast<nQOBJ100::tObject*>(mExpert.get());
    // The interfaces must be reachable from the plain object through its class, since a cast that
    // fails returns null and not an error.
    EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::iSupportedSyncStrategies>(object), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(object), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tAITimingExpert>(object), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AITiming, ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         boardName);

// ---- building it --------------------------------------------------------------------------

TEST_F(tAITimingFixture, InitializeRunsOnceAndNothingRunsWithoutIt) {
    // Created but not initialized: each call has to fail with -50004 rather than work on parts
    // that do not exist yet.
    mExpert = createByName<tExpert>(tExpert::kClassName);
    mExpert->getSampleClockFigures(mRate, mMaximumRate, mTimingType, 1, mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    mStatus.clear();
    EXPECT_EQ(mExpert->queryTimingAttributePtr(4880, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, -50004);

    build(model("PCI-Z850"));
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);  // the store reference went back
    // Taken before the second initialize, to show that the refused call creates no further route
    // specifiers.
    const auto live = nQRTX220::testing::liveRouteSpecifiers().size();
    mExpert->initialize(&mFacade, {}, &mUtilities, kDev1, mRecord, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_EQ(mStatus.getLine(), 90u);
    EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), live);
    mStatus.clear();
    // A refused second initialize must not harm the first: once the status is cleared the expert
    // answers again.
    EXPECT_NE(mExpert->queryTimingAttributePtr(4880, mStatus), nullptr);
}

TEST_F(tAITimingFixture, ASampleOutputClassThatIsNoOutputRouteIsRefusedAndDeleted) {
    // The model tables are constant, so the record, its analog input part and the class table are
    // each copied and linked to one another. Only the class of the sample output route differs.
    nQVELRLP100::tDeviceModelRecord board = *model("PCI-Z850");
    nQVELRLP100::tModelAIRecord ai = *board.analogInput;
    nQVELRLP100::tModelAIClassTable classes = *ai.classes;
    classes.sampleOutputRouteExpert = "nQVELX100::tRTXRouteSpecifierStrategyParamBlock";
    ai.classes = &classes;
    board.analogInput = &ai;
    const int64_t before = nQOBJ100::testing::liveInstances();
    build(&board);
    EXPECT_EQ(mStatus.code, -89000);
    EXPECT_EQ(mExpert->getSampleOutputRoute(), nullptr);
    const std::string stray = classes.sampleOutputRouteExpert;
    // The object of the wrong class is really created before the cast rejects it, so it has to be
    // deleted again exactly once.
    EXPECT_EQ(nQOBJ100::testing::createdCount(stray), 1u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount(stray), 1u);
    // A failed initialize leaves an expert that refuses everything.
    mStatus.clear();
    compute();
    EXPECT_EQ(mStatus.code, -50004);
    mStatus.clear();
    mExpert->commitTimingSettings(1, 0, mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    // Released here, while the local records it was built from still exist, and before the live
    // instances are counted.
    mExpert.reset();
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), before);
}

TEST_F(tAITimingFixture, ATaskFacadeWithoutARuntimeIsRefused) {
    nQEXP200::testing::tTaskFacade plain;
    mExpert = createByName<tExpert>(tExpert::kClassName);
    mExpert->initialize(&plain, {}, &mUtilities, kDev1, model("PCI-Z850"), mStatus);
    EXPECT_EQ(mStatus.code, -89000);
    // The facade is local to this test, so the expert has to go before it and cannot wait for
    // TearDown().
    mExpert.reset();
}

// Construction and initialize under the n-th failure of either allocator, on every board: a null
// object or an error status, never success with less, nothing left afterwards.
enum class tAllocator { kPlatform, kGlobal };

class AITimingAllocationFailure
    : public tAITimingFixture,
      public ::testing::WithParamInterface<std::tuple<const tDeviceModelRecord*, tAllocator>> {};

TEST_P(AITimingAllocationFailure, FailsWholeOrSucceedsWhole) {
    const auto* record = std::get<0>(GetParam());
    // Each board runs twice, once for each allocator. arm() and allocations() use the same one, so
    // the count and the failure refer to the same calls.
    const bool platform = std::get<1>(GetParam()) == tAllocator::kPlatform;
    // Makes the n-th allocation from now on fail; 0 switches the failure off again.
    const auto arm = [&](uint64_t n) {
        if (platform)
            nQHOST::testing::failNthAllocation(n);
        else
            failNthGlobalAllocation(n);
    };
    const auto allocations = [&] {
        return platform ? nQHOST::testing::allocationCount() : globalAllocationCount();
    };
    // Made before the baselines are taken, so the store device is neither counted nor hit by a
    // failure.
    nCFGDB::IcfgdbObjectEZPtr device = deviceOf(record);
    int32_t broker = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(tExpert::kClassName, broker);
    ASSERT_NE(cls, nullptr);
    // Creation and initialization in one step. When newInstance gives nothing, initialize is
    // skipped and the caller gets null.
    const auto make = [&] {
        std::unique_ptr<tExpert, tDeleteThroughClass> expert(
            nQOBJ100::checkedCast<tExpert>(cls->newInstance(broker)));
        if (expert != nullptr)
            expert->initialize(&mFacade, device, &mUtilities, kDev1, record, mStatus);
        return expert;
    };
    // The exported bytes serve as a fingerprint: two experts with the same attribute values give
    // the same bytes.
    const auto exported = [](tExpert& expert) {
        nQOBJ100::tRecordingObjectWriter writer;
        nQSTAT100::tStatus2 status;
        expert.exportTimingAttributes(writer, status);
        return writer.bytes();
    };

    // What is alive before any expert exists. Each round below must come back to exactly these
    // numbers.
    const uint64_t platformAtStart = nQHOST::testing::liveAllocations();
    const int64_t instancesAtStart = nQOBJ100::testing::liveInstances();
    // What a build without failure makes, and how many allocations it takes.
    std::vector<uint8_t> completeTape;
    std::size_t completeSpecifiers = 0;
    std::size_t completeIDs = 0;
    int64_t completeInstances = 0;
    uint64_t total = 0;
    {
        const uint64_t before = allocations();
        auto expert = make();
        // The number of allocations of a complete build is the upper bound of the loop, so each of
        // them fails once.
        total = allocations() - before;
        ASSERT_EQ(mStatus.code, 0);
        completeTape = exported(*expert);
        completeSpecifiers = nQRTX220::testing::liveRouteSpecifiers().size();
        completeIDs = mFacade.reservedIDs().size();
        completeInstances = nQOBJ100::testing::liveInstances();
    }
    // With 0 the loop would not run and the test would pass without having tried anything.
    ASSERT_GT(total, 0u);
    int failed = 0;
    for (uint64_t n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        mStatus.clear();
        arm(n);
        auto expert = make();
        // Switched off before the checks, which allocate memory themselves.
        arm(0);
        // A failed allocation may still end in success, but then the expert must match the
        // complete build in specifiers, ids, instances and exported bytes.
        if (expert != nullptr && mStatus.code == 0) {
            // Success is success with everything.
            EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), completeSpecifiers);
            EXPECT_EQ(mFacade.reservedIDs().size(), completeIDs);
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), completeInstances);
            EXPECT_EQ(exported(*expert), completeTape);
            EXPECT_TRUE(expert->getInitializationState().isReady());
        } else {
            ++failed;
            if (expert != nullptr) {
                // An object that exists after a failure must come with an error, not a warning,
                // and refuse later calls as if it had not been initialized.
                EXPECT_LT(mStatus.code, 0);
                nQSTAT100::tStatus2 later;
                EXPECT_EQ(expert->queryTimingAttributePtr(4880, later), nullptr);
                EXPECT_EQ(later.code, -50004);
            }
        }
        // The leak checks count what is alive, so the expert and the status go first.
        expert.reset();
        mStatus.clear();
        EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), 0u);
        EXPECT_TRUE(mFacade.reservedIDs().empty());
        EXPECT_EQ(nQOBJ100::testing::liveInstances(), instancesAtStart);
        EXPECT_EQ(nQHOST::testing::liveAllocations(), platformAtStart);
    }
    // If no round failed, the failure was not reaching the code under test.
    EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllBoards, AITimingAllocationFailure,
    ::testing::Combine(::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                       ::testing::Values(tAllocator::kPlatform, tAllocator::kGlobal)),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "PCI-Z850" becomes
        // "PCI_Z850_platform". The cast to unsigned char is needed because isalnum is undefined
        // for negative values.
        std::string name;
        for (const char* c = std::get<0>(info.param)->modelName; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name + (std::get<1>(info.param) == tAllocator::kPlatform ? "_platform" : "_global");
    });

// ---- rounding -----------------------------------------------------------------------------

TEST(FloorWithTolerance, AHairBelowAWholeNumberIsThatNumber) {
    // 19.99999995 is 5e-8 below 20 and counts as 20; 19.9999998 is 2e-7 below, outside the
    // tolerance, and gives 19. Results outside 32 bits stop at the nearest end, so negative values
    // give 0 and 1e300 gives 4294967295. Not a number gives 0.
    const struct {
        double x;
        uint32_t expected;
    } cases[] = {
        {20.0, 20},
        {19.99999995, 20},  // within 1e-7
        {19.9999998, 19},
        {66.67, 66},
        {-0.5, 0},
        {4294967295.5, 4294967295u},
        {1e300, 4294967295u},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(nQVELX100::floorWithTolerance(c.x), c.expected);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
