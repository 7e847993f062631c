// The AI excitation sub-expert: the no-excitation outcome on every board, and on a synthetic
// front end the choice among its levels with the tolerances, the conditional levels, the
// refusals with their valid values, and the agreement of channels sharing one excitation.
#include "qmiox/ai/tAIExcitationSubExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/tStatus2Description.h"
#include "support/tAIChannelFixture.h"
#include "support/tAIChannelRecords.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::kExternalExcitationRecord;
using nQVELRLP100::kNoExcitationRecord;
using nQVELRLP100::tAIExcitationRecord;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::reportLayout;
using nQVELX100::tAIExcitationSubExpert;

// Stands in the expected report layouts for the start of a new line; the numbers after it are the
// items on that line.
constexpr uint32_t kNewline = 0xFFFFFFFFu;

// Runs on every entry of the board table, so a board added there is covered without a change here.
class ExcitationOnEveryBoard : public nQVELRU_TEST::tAIChannelFixture,
                               public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(ExcitationOnEveryBoard, EndsWithoutExcitationAndStaysSoUntilAChange) {
    auto channel = make(GetParam());
    ASSERT_EQ(mStatus.code, 0);
    auto& excitation = channel->excitation();
    // The sevens are values the call would not produce, so the zeros below prove that all three
    // outputs were written. The 3.0 put into the value attribute serves the same purpose.
    uint32_t scaling = 7;
    double divisor = 7.0, multiplier = 7.0;
    excitation.value().setCoercedValue(3.0, mStatus);
    excitation.selectExcitation(0, scaling, divisor, multiplier, nullptr, 0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(scaling, 0u);
    EXPECT_EQ(divisor, 0.0);
    EXPECT_EQ(multiplier, 0.0);
    EXPECT_EQ(excitation.getChosenRecord(), &kNoExcitationRecord);
    EXPECT_EQ(excitation.value().peekCoercedValue(), 0.0);
    // Change word 1 marks an attribute as verified. All six must have it, since a later call skips
    // its work on the strength of these marks.
    for (auto* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
             &excitation.source(), &excitation.value(), &excitation.scalingValue(),
             &excitation.voltageOrCurrent(), &excitation.dcOrAC(), &excitation.bridgeCheck()})
        EXPECT_EQ(attribute->getChangeWord(), 1) << attribute->getID();

    // Verified: a later call writes nothing.
    scaling = 5;
    excitation.selectExcitation(0, scaling, divisor, multiplier, nullptr, 0, mStatus);
    EXPECT_EQ(scaling, 5u);
    // A change opens it again.
    forceUser(excitation.value(), 2.0);
    // The forced value makes the selection run again, and the request for 2.0 still ends at 0
    // because the board offers no excitation.
    excitation.selectExcitation(0, scaling, divisor, multiplier, nullptr, 0, mStatus);
    EXPECT_EQ(scaling, 0u);
    EXPECT_EQ(excitation.value().peekCoercedValue(), 0.0);

    // No capability: nothing to agree on, whatever a later channel chose.
    const tAIExcitationRecord* reference = &kExternalExcitationRecord;
    // A first argument of 0 asks for a comparison with the reference and 1 asks the channel to set
    // it. Here the comparison passes although the two records differ, and the second call then
    // replaces the reference with the channel's own choice.
    excitation.verifySharedExcitation(0, reference, mStatus);
    EXPECT_EQ(reference, &kExternalExcitationRecord);
    excitation.verifySharedExcitation(1, reference, mStatus);
    EXPECT_EQ(reference, &kNoExcitationRecord);
    EXPECT_EQ(mStatus.code, 0);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, ExcitationOnEveryBoard, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- a front end with excitation levels -------------------------------------------------------

constexpr tAIExcitationRecord kOneVolt = {1, {1, 0, 1}, 1};
// A level is a number, a power of ten and a unit: 2500 × 10^-3 in unit 1 is 2.5 V. The records for
// current use unit 2, so ten milliamps is 10 × 10^-3.
constexpr tAIExcitationRecord kLevels[] = {{1, {2500, -3, 1}, 2}, {1, {5, 0, 1}, 3}};
constexpr tAIExcitationRecord kTenMilliamps = {1, {10, -3, 2}, 4};
// This level of 7.5 V and the next of 3 V are in none of the plain lists. They become available
// through the conditions below.
constexpr tAIExcitationRecord kOnlyOnAI0 = {1, {7500, -3, 1}, 5};
constexpr tAIExcitationRecord kOnlyForType4 = {1, {3, 0, 1}, 6};

// A null pointer ends each list. This one includes the records for no excitation and for an
// external source, which is what makes a request for 0 and the external source acceptable.
const tAIExcitationRecord* const kAvailable[] = {
    &kOneVolt, &kLevels[0], &kLevels[1], &kNoExcitationRecord, &kExternalExcitationRecord, nullptr};
// Without the two special records, a request for 0 and the external source are both refused on
// this list.
const tAIExcitationRecord* const kSingle[] = {&kLevels[0], nullptr};
const tAIExcitationRecord* const kCurrentOnly[] = {&kTenMilliamps, nullptr};
// The first condition admits the 7.5 V level on ai0, the second the 3 V level for measurement type
// 4. Both are in the table of every test, whichever plain list is in use.
const nQVELRLP100::tModelAIExcitationCondition kOnAI0 = {0, &kOnlyOnAI0, 0};
const nQVELRLP100::tModelAIExcitationCondition kForType4 = {2, &kOnlyForType4, 4};
const nQVELRLP100::tModelAIExcitationCondition* const kConditions[] = {&kOnAI0, &kForType4,
                                                                       nullptr};
const nQVELRLP100::tModelAIExcitationLimit kNoLimit = {0, {0, 0, 1}};

// Puts an excitation capability on a copy of a real board's model, so that levels and conditions
// can be chosen freely by each test.
class ExcitationOnASyntheticFrontEnd : public nQVELRU_TEST::tAIChannelFixture {
  protected:
    // The capability must be linked into the model before a test makes its first channel.
    void SetUp() override {
        tAIChannelFixture::SetUp();
        mSynthetic.input.excitation = &mCapability;
    }
    // Changes the table and the capability in place. Channels made earlier see the new settings
    // too, which the last test relies on when it switches the flag under an existing channel.
    void use(const tAIExcitationRecord* const* available, uint32_t perChannel = 0) {
        mTable.available = available;
        mCapability.perChannelFlag = perChannel;
    }
    // 10200 and volts unless changed; the value as the user set it.
    std::unique_ptr<nQVELX100::tAIChannelExpert> channelAsking(double value,
                                                               const char16_t* terminal = u"ai1") {
        // The default terminal is ai1 because ai0 would add the conditional 7.5 V level to the
        // choice.
        auto channel = make(&mSynthetic.model, terminal);
        auto& excitation = channel->excitation();
        forceUser(excitation.source(), tAIExcitationSubExpert::kSourceInternal);
        forceUser(excitation.voltageOrCurrent(), tAIExcitationSubExpert::kVoltage);
        forceUser(excitation.value(), value);
        return channel;
    }
    // The outputs land in the fixture's members and stay there until the next call, so check them
    // before selecting for another channel. The 0 after the terminal record is a measurement type
    // other than 4, which keeps the 3 V level out.
    void select(nQVELX100::tAIChannelExpert& channel, uint32_t measurementClass = 0) {
        channel.excitation().selectExcitation(measurementClass, mScaling, mDivisor, mMultiplier,
                                              channel.terminal().getPhysicalTerminalRecord(), 0,
                                              mStatus);
    }

    nQVELRU_TEST::tSyntheticAIModel mSynthetic{*kDeviceModelTable[0]};
    // Tests replace the plain list through use(), while the conditions stay as set here.
    // mCapability below points to this member.
    nQVELRLP100::tModelAIExcitationTable mTable = {nullptr,   &kNoLimit,  nullptr,
                                                   &kNoLimit, kAvailable, kConditions};
    nQVELRLP100::tModelAIExcitationRecord mCapability = {&mTable, 0};
    // Nines mark outputs that no selection has written yet.
    uint32_t mScaling = 9;
    double mDivisor = 9.0;
    double mMultiplier = 9.0;
};

TEST_F(ExcitationOnASyntheticFrontEnd, ChoosesTheLargestLevelNotAboveTheRequest) {
    use(kAvailable);
    struct tCase {
        double requested;
        const tAIExcitationRecord* chosen;
        double value;
    };
    // The largest level not above the request wins: 2.4 falls between 1 and 2.5 and gets 1. A
    // request may miss a level by 5 × 10^-10 on either side and still count as equal to it, and
    // -10^-10 counts as 0.
    const tCase cases[] = {
        {2.4, &kOneVolt, 1.0},
        {2.5 - 5e-10, &kLevels[0], 2.5},  // within the tolerance
        {5.0 + 5e-10, &kLevels[1], 5.0},  // above the largest level by less than the tolerance
        {-1e-10, &kNoExcitationRecord, 0.0},
        {0.0, &kNoExcitationRecord, 0.0},
    };
    for (const tCase& c : cases) {
        // A fresh channel for each request, because a verified one would skip the selection.
        auto channel = channelAsking(c.requested);
        select(*channel);
        ASSERT_EQ(mStatus.code, 0) << c.requested;
        EXPECT_EQ(channel->excitation().getChosenRecord(), c.chosen) << c.requested;
        EXPECT_EQ(channel->excitation().value().peekCoercedValue(), c.value) << c.requested;
        EXPECT_EQ(mScaling, 1u);
        // The divisor is what the user asked for and the multiplier is what the hardware gives. A
        // request for 2.4 yields divisor 2.4 and multiplier 1.0.
        EXPECT_EQ(mDivisor, c.requested);
        EXPECT_EQ(mMultiplier, c.value);
        EXPECT_EQ(channel->excitation().bridgeCheck().getChangeWord(), 1);
    }
}

TEST_F(ExcitationOnASyntheticFrontEnd, SourcesScalingValueAndTheSingleLevel) {
    use(kAvailable);
    auto external = channelAsking(3.3);
    forceUser(external->excitation().source(), tAIExcitationSubExpert::kSourceExternal);
    // An external source is not held to the levels, so 3.3 is taken as it is although no level has
    // that value. The class 2 passed here is the current measurement.
    select(*external, 2);
    EXPECT_EQ(external->excitation().getChosenRecord(), &kExternalExcitationRecord);
    EXPECT_EQ(mMultiplier, 3.3);
    EXPECT_EQ(mScaling, 0u);  // a current measurement does not scale by the excitation

    auto none = channelAsking(3.3);
    forceUser(none->excitation().source(), tAIExcitationSubExpert::kSourceNone);
    // With the source set to none, the requested 3.3 is ignored and the multiplier becomes 0.
    select(*none);
    EXPECT_EQ(none->excitation().getChosenRecord(), &kNoExcitationRecord);
    EXPECT_EQ(mMultiplier, 0.0);

    auto scaled = channelAsking(2.4);
    // A scaling value set by the user replaces both figures. Without it they would be 2.4 and 1.0,
    // as in the test above.
    forceUser(scaled->excitation().scalingValue(), 2.0);
    select(*scaled);
    EXPECT_EQ(mDivisor, 2.0);
    EXPECT_EQ(mMultiplier, 2.0);
    EXPECT_EQ(mStatus.code, 0);

    // One level: used whatever the default value is.
    use(kSingle);
    // Made directly rather than through channelAsking, which would force a user value. This case
    // needs the value left at its default.
    auto single = make(&mSynthetic.model, u"ai1");
    forceUser(single->excitation().source(), tAIExcitationSubExpert::kSourceInternal);
    forceUser(single->excitation().voltageOrCurrent(), tAIExcitationSubExpert::kVoltage);
    // The default lies far above the one level of 2.5, so the success below shows that it is not
    // treated as a request.
    single->excitation().value().setDefault(9.0, mStatus);
    select(*single);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(single->excitation().getChosenRecord(), &kLevels[0]);
    EXPECT_EQ(single->excitation().value().peekCoercedValue(), 2.5);
}

TEST_F(ExcitationOnASyntheticFrontEnd, ConditionalLevelsFollowTerminalAndMeasurementType) {
    use(kSingle);
    auto onAI0 = make(&mSynthetic.model, u"ai0");
    tAIExcitationSubExpert::tRecordSet set;
    // Type 4 on ai0 meets both conditions, so the single plain level is joined by the 7.5 V and
    // the 3 V record.
    onAI0->excitation().collectAvailableExcitations(
        set, onAI0->terminal().getPhysicalTerminalRecord(), 4, mStatus);
    EXPECT_EQ(set, (tAIExcitationSubExpert::tRecordSet{&kLevels[0], &kOnlyOnAI0, &kOnlyForType4}));
    auto onAI1 = make(&mSynthetic.model, u"ai1");
    // The same set is passed again while it still holds three records. Finding one afterwards
    // shows that the call replaces the contents instead of adding to them.
    onAI1->excitation().collectAvailableExcitations(
        set, onAI1->terminal().getPhysicalTerminalRecord(), 3, mStatus);
    EXPECT_EQ(set, (tAIExcitationSubExpert::tRecordSet{&kLevels[0]}));
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(ExcitationOnASyntheticFrontEnd, RefusalsNameWhatIsAvailable) {
    // Each row gives a request and the full refusal it must cause. Both lists of valid values are
    // compared, so an empty one asserts that the report offers nothing of that type.
    struct tCase {
        const char* what;
        const tAIExcitationRecord* const* available;
        int32_t source, kind;
        double value;
        uint32_t measurementClass;
        int32_t code;
        uint32_t line;
        std::vector<int32_t> validEnums;
        std::vector<double> validValues;
    };
    // The plain list offers 0, 1, 2.5 and 5, so 5.1 and -0.5 lie outside it by more than the
    // tolerance. The 3 V and 7.5 V levels are missing from the valid values because the channel is
    // on ai1 and the measurement type is 0.
    const std::vector<tCase> cases = {
        {"above the maximum", kAvailable, 10200, 10322, 5.1, 0, -200077, 511, {}, {0, 1, 2.5, 5}},
        {"negative", kAvailable, 10200, 10322, -0.5, 0, -200077, 511, {}, {0, 1, 2.5, 5}},
        {"below every level", kSingle, 10200, 10322, 0.5, 0, -200077, 511, {}, {2.5}},
        {"zero without the no-excitation record",
         kSingle,
         10200,
         10322,
         0.0,
         0,
         -200077,
         511,
         {},
         {2.5}},
        {"no voltage level", kCurrentOnly, 10200, 10322, 1.0, 0, -200077, 480, {10134}, {}},
        {"unknown source",
         kAvailable,
         12345,
         10322,
         1.0,
         0,
         -200077,
         440,
         {10167, 10200, 10230},
         {}},
        {"external not offered", kSingle, 10167, 10322, 1.0, 0, -200077, 440, {10200}, {}},
        {"neither voltage nor current", kAvailable, 10200, 4242, 1.0, 0, -50150, 142, {}, {}},
        {"bridge check off", kAvailable, 10200, 10322, 2.4, 1, -201127, 279, {}, {}},
    };
    for (const tCase& c : cases) {
        use(c.available);
        auto channel = channelAsking(c.value);
        auto& excitation = channel->excitation();
        // These calls overwrite the source and kind that channelAsking has just set, so each row
        // controls them.
        forceUser(excitation.source(), c.source);
        forceUser(excitation.voltageOrCurrent(), c.kind);
        // The bridge check is off in every row, but the selection objects to it in the last one
        // alone, where the measurement class is 1. The 2.4 asked for there is otherwise
        // acceptable.
        forceUser(excitation.bridgeCheck(), 0);
        select(*channel, c.measurementClass);
        EXPECT_EQ(mStatus.code, c.code) << c.what;
        EXPECT_EQ(mStatus.getLine(), c.line) << c.what;
        EXPECT_STREQ(mStatus.getSourceFile(), "tAIExcitationSubExpert") << c.what;
        // A refused selection must not mark the source as verified, or the next call would skip
        // the choice and hide the error.
        EXPECT_EQ(excitation.source().getChangeWord(), 0) << c.what;
        if (c.code == -200077) {
            EXPECT_EQ(nQVELRU_TEST::validEnums(mStatus), c.validEnums) << c.what;
            EXPECT_EQ(nQVELRU_TEST::validDoubles(mStatus), c.validValues) << c.what;
        }
        // Cleared so that the next row's channel is not made under an old error.
        mStatus.clear();
    }
}

TEST_F(ExcitationOnASyntheticFrontEnd, ChannelsSharingOneExcitationMustChooseTheSameRecord) {
    use(kAvailable);
    auto first = channelAsking(2.5);
    select(*first);
    const tAIExcitationRecord* reference = nullptr;
    // The 1 makes this channel the one that sets the reference, which starts as null.
    first->excitation().verifySharedExcitation(1, reference, mStatus);
    EXPECT_EQ(reference, &kLevels[0]);

    // Same record: passes.
    auto same = channelAsking(2.6);
    select(*same);
    same->excitation().verifySharedExcitation(0, reference, mStatus);
    ASSERT_EQ(mStatus.code, 0);

    // Another level: the source and value are named.
    auto other = channelAsking(5.0);
    select(*other);
    other->excitation().verifySharedExcitation(0, reference, mStatus);
    EXPECT_EQ(mStatus.code, -200257);
    EXPECT_EQ(mStatus.getLine(), 345u);
    EXPECT_EQ(mStatus.getDescription()->getHeader(), 86u);
    // Two lines of the same shape, one for each attribute in which the channels differ.
    EXPECT_EQ(reportLayout(mStatus), (std::vector<uint32_t>{kNewline, 166, 83, kNewline, 166, 83}));
    mStatus.clear();

    // A different record of the same kind and value: refused, naming no attribute; a current
    // level differs in its unit too.
    const tAIExcitationRecord twin = kLevels[0];
    reference = &twin;
    same->excitation().verifySharedExcitation(0, reference, mStatus);
    EXPECT_EQ(mStatus.code, -200257);
    EXPECT_TRUE(reportLayout(mStatus).empty());
    mStatus.clear();
    reference = &kTenMilliamps;
    same->excitation().verifySharedExcitation(0, reference, mStatus);
    // Against ten milliamps the difference in unit adds a third line to the two seen above.
    EXPECT_EQ(reportLayout(mStatus),
              (std::vector<uint32_t>{kNewline, 166, 83, kNewline, 166, 83, kNewline, 166, 83}));
    mStatus.clear();

    // Channels that may differ: every one sets the reference.
    use(kAvailable, 1);
    // With the flag set, even a first argument of 0 overwrites the reference. It still pointed to
    // the current level, which would have been refused a moment ago.
    other->excitation().verifySharedExcitation(0, reference, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(reference, &kLevels[1]);
}

}  // namespace
