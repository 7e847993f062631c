// The AI input-range sub-expert: range selection per candidate group, the gain with and without
// the device flag, the limits, the refusals with their lists of valid ends, the verified gate,
// and the committed-range strategy of a model that has it.
#include "qmiox/ai/tAIIntervalSubExpert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qexp/tScaleNameAttributeSerializationStrategy.h"
#include "qexp/testing.h"
#include "qmior/tScaledValue.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2Description.h"
#include "support/tAIChannelRecords.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAIIntervalSubExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Matches on a part of the name, so "Z820" finds the first table entry that contains it. A part no
// entry contains gives null, which the tests pass straight on to attach().
const tDeviceModelRecord* modelNamed(const char* part) {
    for (const tDeviceModelRecord* model : kDeviceModelTable)
        if (std::string(model->modelName).find(part) != std::string::npos) return model;
    return nullptr;
}

using nQVELRU_TEST::reportItemKinds;
using tRecordingHandler = nQVELRU_TEST::tRecordingChangeHandler;

// Reads the doubles of report item 19, the list of valid ends. No description, no such item, or an
// item of another value type each give an empty list, so a comparison with a real list fails
// instead of dereferencing null.
std::vector<double> validValues(const nQSTAT100::tStatus2& status) {
    const auto* description = status.getDescription();
    if (description == nullptr) return {};
    const auto* item = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(
        description->findReportItem(19));
    return item != nullptr ? item->getValues() : std::vector<double>{};
}

class AIIntervalSubExpert : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The sub-expert was attached to the map, so it is destroyed before it. The base fixture is
    // torn down last, when neither is left.
    void TearDown() override {
        mStatus.clear();
        mInterval.reset();
        mMap.reset();
        tStandInFixture::TearDown();
    }

    // Attached, with the range and limit attributes at the defaults a model gives them.
    tAIIntervalSubExpert& make(const tDeviceModelRecord* model, uint32_t deviceFlag = 0) {
        // Tests call make() several times, but the channel and its scale name belong to the
        // fixture and outlive each sub-expert, so they are registered on the first call alone.
        if (mFacade.getChannelExpertPtr(mChannelName, mStatus) == nullptr) {
            mFacade.addChannel(mChannelName, mChannel);
            mChannel.attributes.add(mScaleName);
        }
        mMap = std::make_unique<nQVELX100::tMIOAttributeMap>(
            nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade, mStatus);
        mInterval = std::make_unique<tAIIntervalSubExpert>();
        mInterval->attach(*mMap, mFacade, model, &mHandler, mChannelName, deviceFlag, mStatus);
        // The task's channel answers the range attributes it reports against.
        mChannel.attributes.add(mInterval->minimum());
        mChannel.attributes.add(mInterval->maximum());
        // Defaults, not user values. With them in place a request of -3 to 3 still has to select
        // ±5, so the ±10 range ends set here must not count as a range the user asked for.
        mInterval->minimum().setDefault(-10.0, mStatus);
        mInterval->maximum().setDefault(10.0, mStatus);
        mInterval->rangeLow().setDefault(-10.0, mStatus);
        mInterval->rangeHigh().setDefault(10.0, mStatus);
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns a reference.
        EXPECT_EQ(mStatus.code, 0);
        return *mInterval;
    }
    // Both ends go through the facade as user values, unlike the defaults in make(). Their errors
    // collect in mStatus, which the tests check after compute().
    void request(double low, double high) {
        mFacade.setAttributeAsUser(mInterval->minimum(), low, mStatus);
        mFacade.setAttributeAsUser(mInterval->maximum(), high, mStatus);
    }
    // Clears the range first, so that a refused computation shows as null and not as the range of
    // the call before. The gain and offset are not reset and keep their last values when nothing
    // is written. The resolution matters for the gain: the gain test passes 12 in place of 16.
    void compute(uint32_t resolution = 16) {
        mRange = nullptr;
        mInterval->computeInterval(&mRange, &mGain, &mOffset, 4, mChannel, 4, nullptr, 33, 5,
                                   resolution, &mScaled, mStatus);
    }
    // Converts the ends of the chosen range to doubles. Without a range it returns 0 and 0, a pair
    // no test expects, so a missing selection fails the comparison.
    std::pair<double, double> selected() const {
        if (mRange == nullptr) return {0.0, 0.0};
        return {nQVELR100::tScaledValue::toDouble(mRange->minimum),
                nQVELR100::tScaledValue::toDouble(mRange->maximum)};
    }

    // The scaled-range check finds the channel through the task.
    nQVELRU_TEST::tChannelTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
    tRecordingHandler mHandler;
    tName mChannelName{u"chan"};
    nQVELRU_TEST::tChainLog mLog;
    // Takes the log, the facade and the status by address or reference, so it must stay declared
    // after them: members are constructed in the order of declaration. With 1.0 and 0.0 the scaled
    // interval is expected to equal the range itself.
    nQVELRU_TEST::tLinearScalingChannelExpert mChannel{"chan",         &mLog,   1.0,     0.0,
                                                       tName(u"chan"), mFacade, nullptr, mStatus};
    nQEXP200::tScaleNameAttribute mScaleName{6112};
    std::unique_ptr<nQVELX100::tMIOAttributeMap> mMap;
    std::unique_ptr<tAIIntervalSubExpert> mInterval;
    const nQVELR100::tScaledRange* mRange = nullptr;
    double mGain = 0.0;
    // Starts at a value the computation should not give, so the 0.0 the selection test expects
    // proves that the offset was written.
    double mOffset = -1.0;
    nQVELX100::f64kInterval mScaled;
};

TEST_F(AIIntervalSubExpert, SelectsTheNarrowestRangeHoldingTheRequest) {
    struct tCase {
        const char* model;
        double low;
        double high;
        std::pair<double, double> range;
    };
    // Both ends must fit: 0 to 10 needs ±10 although its low end is 0. An end equal to the range's
    // end fits too, so ±0.2 stays at ±0.2. On Z820 ±42 passes over ±20 and lands on ±50, and on
    // Z862 ±1 gives ±1.25.
    const tCase cases[] = {
        {"Z820", -3.0, 3.0, {-5.0, 5.0}}, {"Z820", 0.0, 10.0, {-10.0, 10.0}},
        {"Z820", -0.2, 0.2, {-0.2, 0.2}}, {"Z820", -42.0, 42.0, {-50.0, 50.0}},
        {"Z862", -3.0, 3.0, {-5.0, 5.0}}, {"Z862", -1.0, 1.0, {-1.25, 1.25}},
        {"Z890", -1.5, 1.5, {-2.0, 2.0}}, {"Z866", -0.5, 0.5, {-1.0, 1.0}},
        {"Z880", -1.0, 1.0, {-5.0, 5.0}}, {"Z880", -5.0, 5.0, {-5.0, 5.0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.low));
        auto& interval = make(modelNamed(c.model));
        request(c.low, c.high);
        compute();
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(selected(), c.range);
        // The selected ends are also written back to the range attributes, replacing the ±10 that
        // make() left there as defaults.
        EXPECT_EQ(interval.rangeLow().peekCoercedValue(), c.range.first);
        EXPECT_EQ(interval.rangeHigh().peekCoercedValue(), c.range.second);
        EXPECT_EQ(mScaled.lower.value, c.range.first);
        EXPECT_EQ(mScaled.upper.value, c.range.second);
        EXPECT_EQ(mOffset, 0.0);
    }
}

TEST_F(AIIntervalSubExpert, GainSpreadsTheRangeOverTheCodes) {
    for (uint32_t deviceFlag : {0u, 1u}) {
        SCOPED_TRACE(deviceFlag);
        make(modelNamed("Z820"), deviceFlag);
        request(-3.0, 3.0);
        compute(12);
        ASSERT_EQ(mStatus.code, 0);
        // The request of ±3 selects ±5, a width of 10. At 12 bits that is spread over 4096 codes,
        // or over 4094 with the device flag, so the gain is slightly larger with the flag.
        EXPECT_DOUBLE_EQ(mGain, deviceFlag != 0 ? 10.0 / 4094.0 : 10.0 / 4096.0);
    }
}

// Z820 has a ±50 range, yet the limits are ±42, the narrower of the two bounds. The coerced
// request takes the ends of the selected range: -3 and 3 are read back as -5 and 5.
TEST_F(AIIntervalSubExpert, LimitsAreTheFrontEndsClippedByTheWidestRange) {
    auto& interval = make(modelNamed("Z820"));
    request(-3.0, 3.0);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(interval.lowerLimit().peekCoercedValue(), -42.0);
    EXPECT_EQ(interval.upperLimit().peekCoercedValue(), 42.0);
    // The request itself stays within the selected range and the limits.
    EXPECT_EQ(interval.minimum().peekCoercedValue(), -5.0);
    EXPECT_EQ(interval.maximum().peekCoercedValue(), 5.0);
}

// The limit check shares its error code with the range search, so the source line has to tell them
// apart. The limits are written even though the request is refused, and no range is handed out.
TEST_F(AIIntervalSubExpert, RequestBeyondEveryRangeFailsTheLimitCheck) {
    auto& interval = make(modelNamed("Z820"));
    request(-60.0, 60.0);
    compute();
    EXPECT_EQ(mStatus.code, tAIIntervalSubExpert::kErrValueNotInRanges);
    EXPECT_NE(mStatus.getLine(), tAIIntervalSubExpert::kHighAboveRangesLine);
    EXPECT_EQ(interval.lowerLimit().peekCoercedValue(), -42.0);
    EXPECT_EQ(interval.upperLimit().peekCoercedValue(), 42.0);
    EXPECT_EQ(mRange, nullptr);
}

// Here the user sets the range ends themselves, not the request. When both ends are out, as with
// -60 and 60, the high end is the one reported; with -60 and 40 it is the low end. The valid ends
// carry the sign of the refused end and run from widest to narrowest.
TEST_F(AIIntervalSubExpert, RangeEndsBeyondEveryCandidateListTheEnds) {
    struct tCase {
        double low;
        double high;
        uint32_t line;
        std::vector<double> valid;
    };
    const tCase cases[] = {
        {-60.0,
         60.0,
         tAIIntervalSubExpert::kHighAboveRangesLine,
         {50.0, 20.0, 10.0, 5.0, 2.0, 1.0, 0.5, 0.2}},
        {-60.0,
         40.0,
         tAIIntervalSubExpert::kLowBelowRangesLine,
         {-50.0, -20.0, -10.0, -5.0, -2.0, -1.0, -0.5, -0.2}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto& interval = make(modelNamed("Z820"));
        mFacade.setAttributeAsUser(interval.rangeLow(), c.low, mStatus);
        mFacade.setAttributeAsUser(interval.rangeHigh(), c.high, mStatus);
        compute();
        EXPECT_EQ(mStatus.code, tAIIntervalSubExpert::kErrValueNotInRanges);
        EXPECT_EQ(mStatus.getLine(), c.line);
        // The order of the items is checked as well; the last one, 19, is the list that
        // validValues() reads.
        EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{43, 36, 19}));
        EXPECT_EQ(validValues(mStatus), c.valid);
        // make() expects a clean status, so the error of this case must not reach the next one.
        mStatus.clear();
    }
}

// Equal ends are refused like inverted ones: the minimum must be strictly below the maximum.
TEST_F(AIIntervalSubExpert, AMinimumNotBelowTheMaximumNamesBoth) {
    make(modelNamed("Z820"));
    request(2.0, 2.0);
    compute();
    EXPECT_EQ(mStatus.code, tAIIntervalSubExpert::kErrInvertedRequest);
    EXPECT_EQ(mStatus.getLine(), tAIIntervalSubExpert::kInvertedRequestLine);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{43, 83, 43, 83}));
    // compute() does not reset the gain, so the 0.0 is the initial value and shows that the
    // refusal came before the gain was written.
    EXPECT_EQ(mGain, 0.0);
}

TEST_F(AIIntervalSubExpert, VerifiedAttributesKeepTheSelection) {
    auto& interval = make(modelNamed("Z820"));
    request(-3.0, 3.0);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    // What the channel's compile marks besides the seven the selection marks.
    interval.resolutionUnits().setChangeWord(1);
    interval.resolution().setChangeWord(1);
    // Changes the coerced value behind the user's request. While the attributes count as verified,
    // the next compute() must return the ±5 already selected.
    interval.minimum().setCoercedValue(-0.1, mStatus);
    compute();
    EXPECT_EQ(selected(), std::make_pair(-5.0, 5.0));
    // A new request clears the mark and selects again.
    request(-0.1, 0.1);
    compute();
    ASSERT_EQ(mStatus.code, 0);
    // ±0.1 fits into ±0.2, the narrowest range of Z820.
    EXPECT_EQ(selected(), std::make_pair(-0.2, 0.2));
}

TEST_F(AIIntervalSubExpert, SameIntervalComparesTheRequestTheUnitsAndTheRange) {
    nQVELX100::tMIOAttributeMap otherMap(nQVELX100::tAIChannelExpertAttributeHash::getInstance(),
                                         &mFacade, mStatus);
    tAIIntervalSubExpert other;
    other.attach(otherMap, mFacade, modelNamed("Z820"), nullptr, mChannelName, 0, mStatus);
    auto& interval = make(modelNamed("Z820"));
    // Writes the coerced values directly, without computing an interval, so that the two
    // sub-experts differ in nothing but what the test changes next.
    for (tAIIntervalSubExpert* each : {&interval, &other}) {
        each->minimum().setCoercedValue(-1.0, mStatus);
        each->maximum().setCoercedValue(1.0, mStatus);
        each->rangeLow().setCoercedValue(-2.0, mStatus);
        each->rangeHigh().setCoercedValue(2.0, mStatus);
    }
    EXPECT_TRUE(interval.isSameInterval(other, mStatus));
    other.rangeHigh().setCoercedValue(5.0, mStatus);
    EXPECT_FALSE(interval.isSameInterval(other, mStatus));
    // Restores the range end, so the second mismatch can come from the units alone.
    other.rangeHigh().setCoercedValue(2.0, mStatus);
    other.units().setCoercedValue(static_cast<nQATTR100::tVoltageUnits>(10302), mStatus);
    EXPECT_FALSE(interval.isSameInterval(other, mStatus));
    EXPECT_EQ(mStatus.code, 0);
}

// Goes through the whole model table: after a successful selection the range end has no committal
// strategy on any model. The tests below therefore need a synthetic one.
TEST_F(AIIntervalSubExpert, NoBoardCommitsARangeChange) {
    for (const tDeviceModelRecord* model : kDeviceModelTable) {
        auto& interval = make(model);
        request(-1.0, 1.0);
        compute();
        EXPECT_EQ(mStatus.code, 0) << model->modelName;
        EXPECT_EQ(interval.rangeHigh().getCommittalStrategy(), nullptr) << model->modelName;
    }
}

class AIIntervalCommittedRange : public AIIntervalSubExpert {
  protected:
    // A model with the committed-range strategy, ±5 V selected, the task committed.
    tAIIntervalSubExpert& committed(uint32_t deviceFlag = 0) {
        mBoard = std::make_unique<nQVELRU_TEST::tSyntheticAIModel>(*modelNamed("Z820"));
        // Set on a copy of the Z820 record before make(), so the sub-expert is attached to a model
        // that already has the flag.
        mBoard->ai.committedRangeFlag = 1;
        auto& interval = make(&mBoard->model, deviceFlag);
        request(-3.0, 3.0);
        compute();
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(interval.rangeHigh().getCommittalStrategy(), &interval);
        EXPECT_EQ(interval.rangeLow().getCommittalStrategy(), &interval);
        // The task counts as committed only after the first selection, so ±5 is the starting point
        // and what the tests set afterwards is a change to a committed task.
        mFacade.setCommitted(true);
        return interval;
    }

    // Holds the record the sub-expert was attached to. Members of this class are destroyed before
    // those of the base, but TearDown() has released the sub-expert by then.
    std::unique_ptr<nQVELRU_TEST::tSyntheticAIModel> mBoard;
};

TEST_F(AIIntervalCommittedRange, ANewUpperEndReachesTheDigitizer) {
    auto& interval = committed();
    // Set on the attribute itself, which brings in its committal strategy. An upper end of 10
    // selects ±10, so the lower end moves too and one change carries both ends.
    interval.rangeHigh().setUserDesiredValue(10.0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(mHandler.ranges.size(), 1u);
    EXPECT_EQ(mHandler.ranges[0].channel, u"chan");
    EXPECT_EQ(mHandler.ranges[0].ends, std::make_pair(-10.0, 10.0));
    EXPECT_EQ(interval.rangeLow().peekCoercedValue(), -10.0);
    EXPECT_EQ(interval.rangeHigh().peekCoercedValue(), 10.0);
    // The same range again sends nothing.
    interval.rangeLow().setUserDesiredValue(-9.0, mStatus);
    // From -9 to 10 the narrowest range is still ±10, so the count of changes stays at one.
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mHandler.ranges.size(), 1u);
}

TEST_F(AIIntervalCommittedRange, WithTheDeviceFlagIsStoredWithoutAControl) {
    auto& interval = committed(1);
    interval.rangeHigh().setUserDesiredValue(10.0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // With the device flag the new range is kept in the sub-expert and the handler hears nothing
    // of it.
    EXPECT_TRUE(mHandler.ranges.empty());
    ASSERT_NE(interval.getSelectedRange(), nullptr);
    EXPECT_EQ(nQVELR100::tScaledValue::toDouble(interval.getSelectedRange()->maximum), 10.0);
}

TEST_F(AIIntervalCommittedRange, RefusedByTheTask) {
    auto& interval = committed();
    mFacade.setChangesRefused(true);
    interval.rangeHigh().setUserDesiredValue(10.0, mStatus);
    EXPECT_EQ(mStatus.code, -200557);
    EXPECT_EQ(mStatus.getLine(), tAIIntervalSubExpert::kChangeRefusedLine);
    EXPECT_EQ(reportItemKinds(mStatus), std::vector<uint32_t>{43});
    EXPECT_TRUE(mHandler.ranges.empty());
    // The refused value is rolled back.
    EXPECT_EQ(interval.rangeHigh().getUserDesiredValue(), 10.0);
    // Only the coerced value goes back to the ±5 selection; the 10 the user asked for stays
    // readable as the desired value.
    EXPECT_EQ(interval.rangeHigh().peekCoercedValue(), 5.0);
}

}  // namespace
