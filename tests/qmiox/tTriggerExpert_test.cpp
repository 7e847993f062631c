// The trigger experts of a task: digital edge and level routes, analog edge, level and window
// triggers driving the analog trigger sub-expert, the start trigger's delay, the reference
// trigger's count and the pause trigger's missing export.
#include "qmiox/tTriggerExpert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tReferenceTriggerExpert.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/tRouteTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::descriptionItems;
using nQVELRU_TEST::kDev1;
using nQVELX100::f64k;
using nQVELX100::tAnalogTriggerSubExpert;
using nQVELX100::tPauseTriggerExpert;
using nQVELX100::tReferenceTriggerExpert;
using nQVELX100::tStartTriggerExpert;
using ::testing::ElementsAre;
using tName = nQVELX100::tTriggerExpert::tName;
using tNames = std::vector<tName>;

// Gives null for a name that is not in the table. The tests pass the result straight to board, so
// the names they use have to be spelled as in the records.
const nQVELRLP100::tDeviceModelRecord* model(const char* name) {
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(record->modelName, name) == 0) return record;
    return nullptr;
}

f64k known(double value) {
    f64k k;
    k = value;
    return k;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The largest uint32_t, used as a tick limit that leaves the whole range of the counter open.
constexpr uint32_t kMax = 4294967295u;

// Uses a status of its own, so preparing an attribute neither depends on nor changes mStatus. A
// default that is refused goes unnoticed here.
template <class tAttr, class tValue>
void setDefault(tAttr& attribute, const tValue& value) {
    nQSTAT100::tStatus2 ignored;
    attribute.setDefault(value, ignored);
}

// Every analog attribute at a default: source PFI0, no hysteresis, DC coupling.
template <class tAttributes>
void setAnalogDefaults(tAttributes& a, int32_t condition, int32_t windowCondition) {
    // All ten have to be given. A board without an analog trigger refuses each analog attribute
    // that is not at its default, and one that never got a default counts as such. The conditions
    // are parameters because edge and pause triggers use different values.
    setDefault(a.source, tName(u"PFI0"));
    setDefault(a.condition, condition);
    setDefault(a.level, 0.0);
    setDefault(a.hysteresis, 0.0);
    setDefault(a.coupling, 10050);
    setDefault(a.windowSource, tName(u"PFI0"));
    setDefault(a.windowCondition, windowCondition);
    setDefault(a.windowTop, 5.0);
    setDefault(a.windowBottom, -5.0);
    setDefault(a.windowCoupling, 10050);
}

// Builds the analog trigger sub-expert of one board and any number of triggers that share it. A
// test calls board first, then start, pause or reference, changes attributes and runs verify.
class Triggers : public nQVELRU_TEST::tRouteTestFixture {
  protected:
    void SetUp() override {
        tRouteTestFixture::SetUp();
        // With this timing type triggers are allowed. One test changes it to 10390, which permits
        // none.
        setDefault(timingType, 10178);
    }
    void TearDown() override {
        mStatus.clear();
        // The triggers are locals of the test body and are gone by now. The sub-expert goes next,
        // before the base fixture takes away the facade and utilities it points to.
        subExpert.reset();
        tRouteTestFixture::TearDown();
    }

    tAnalogTriggerSubExpert& board(const char* name) { return board(model(name)); }
    tAnalogTriggerSubExpert& board(const nQVELRLP100::tDeviceModelRecord* record) {
        // Destroys the old sub-expert before the new one is made. The assignment alone would build
        // the new one first, and both would exist for a moment.
        subExpert.reset();
        subExpert = std::make_unique<tAnalogTriggerSubExpert>(&mFacade, storedCalibration(record),
                                                              &mUtilities, kDev1, &mParameterBlock,
                                                              record, mStatus);
        return *subExpert;
    }
    // The device with neutral stored calibration (all gains 1, offsets 0) when the board's
    // retriever reads one; otherwise none.
    static nCFGDB::IcfgdbObjectEZPtr storedCalibration(const nQVELRLP100::tDeviceModelRecord* r) {
        // 0 means that the board's retriever reads no stored calibration; the sub-expert then gets
        // an empty pointer. Neutral gains and offsets keep the expected levels free of
        // corrections.
        const auto device = nQVELRU_TEST::addNeutralTriggerCalibration(r, kDev1);
        if (device == 0) return {};
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(device));
    }
    // The sub-expert holds a flag for "no trigger", while the triggers take one for "has a
    // trigger", so the value is turned round. It reads subExpert, which is why board has to be
    // called before a trigger is built.
    uint32_t hasTrigger() const { return subExpert->getNoAnalogTriggerFlag() == 0 ? 1 : 0; }

    // Builds a start trigger of the given type with every attribute at a default. The tests use
    // 10230 for no trigger, 10150 for a digital edge, 10099 for an analog edge, 10101 for an
    // analog level and 10103 for an analog window.
    std::unique_ptr<tStartTriggerExpert> start(int32_t type) {
        auto trigger = std::make_unique<tStartTriggerExpert>(
            &mFacade, &mUtilities, kDev1, &mParameterBlock, hasTrigger(), mStatus);
        setDefault(trigger->getTriggerTypeAttribute(), type);
        setDefault(trigger->getInputRouteExpert().getSourceAttribute(), tName(u"PFI3"));
        setDefault(trigger->getInputRouteExpert().getPolarityAttribute(), 10280);
        // No output terminals by default, so a test sees an exported route only if it asked for
        // one.
        setDefault(trigger->getOutputRouteExpert().getOutputTerminalsAttribute(), tNames{});
        setDefault(trigger->getDelayAttribute(), 0.0);
        setDefault(trigger->getDelayUnitsAttribute(), 10304);
        setAnalogDefaults(trigger->getAnalogAttributes(), 10280, 10163);
        return trigger;
    }
    // A pause trigger works on levels: its digital type is 10152 and its polarity holds a level,
    // not an edge. It has no output terminals to prepare, because it is not exported.
    std::unique_ptr<tPauseTriggerExpert> pause(int32_t type) {
        auto trigger = std::make_unique<tPauseTriggerExpert>(
            &mFacade, &mUtilities, kDev1, &mParameterBlock, hasTrigger(), mStatus);
        setDefault(trigger->getTriggerTypeAttribute(), type);
        setDefault(trigger->getInputRouteExpert().getSourceAttribute(), tName(u"PFI1"));
        setDefault(trigger->getInputRouteExpert().getPolarityAttribute(), 10192);
        setAnalogDefaults(trigger->getAnalogAttributes(), 10093, 10199);
        return trigger;
    }
    std::unique_ptr<tReferenceTriggerExpert> reference(int32_t type) {
        auto trigger = std::make_unique<tReferenceTriggerExpert>(
            &mFacade, &mUtilities, kDev1, &mParameterBlock, hasTrigger(), mStatus);
        setDefault(trigger->getTriggerTypeAttribute(), type);
        setDefault(trigger->getInputRouteExpert().getSourceAttribute(), tName(u"PFI3"));
        setDefault(trigger->getInputRouteExpert().getPolarityAttribute(), 10280);
        setDefault(trigger->getOutputRouteExpert().getOutputTerminalsAttribute(), tNames{});
        // The count that verify hands back for a reference trigger that is in use; without a
        // trigger the answer is 0 instead.
        setDefault(trigger->getCountAttribute(), 100u);
        setAnalogDefaults(trigger->getAnalogAttributes(), 10280, 10163);
        return trigger;
    }

    // Shortens the calls in which the delay does not matter: no sample clock blocks it and all
    // tick counts are allowed. ai/StartTrigger is passed twice, as the terminal the trigger drives
    // and as the signal to export.
    void verify(tStartTriggerExpert& trigger, const f64k& tickRate = f64k(),
                const f64k& referenceRate = f64k()) {
        trigger.verify(timingType, *subExpert, referenceRate, tickRate, nullptr, 0, 4294967295u,
                       ticks, tName(u"unused"), tName(u"ai/StartTrigger"),
                       tName(u"ai/StartTrigger"), mStatus, nullptr);
    }
    void verify(tPauseTriggerExpert& trigger) {
        trigger.verify(timingType, *subExpert, tName(u"unused"), tName(u"ai/PauseTrigger"),
                       tName(u"ai/PauseTrigger"), mStatus, nullptr);
    }

    // The compiled route from the source, or null.
    static const nQRTX220::tRouteDescription* routeFrom(const std::u16string& source) {
        // Only specifiers that were compiled at least once count, so a route that verify never
        // reached is reported as null. The pointer leads into the live specifier and must not be
        // used after the trigger owning it is gone.
        for (const auto* specifier : nQRTX220::testing::liveRouteSpecifiers())
            if (tAccess::compileCount(*specifier) > 0 &&
                tAccess::compiled(*specifier).source == source)
                return &tAccess::compiled(*specifier);
        return nullptr;
    }

    nQEXP200::tAttribute<int32_t> timingType{4935};
    std::unique_ptr<tAnalogTriggerSubExpert> subExpert;
    // 777 is a marker. A test that finds it afterwards knows that verify did not write the tick
    // count.
    uint32_t ticks = 777;
};

// ---- digital triggers -----------------------------------------------------------------------

TEST_F(Triggers, NoTriggerRoutesTheDefaultSourceAndExportsTheSignal) {
    board("PCI-Z820");
    auto trigger = start(10230);
    // The empty name must be skipped and not routed. PFI5 reaches the compiled route with its
    // device in front, as /Dev1/PFI5.
    setDefault(trigger->getOutputRouteExpert().getOutputTerminalsAttribute(),
               tNames{tName(u""), tName(u"PFI5")});
    verify(*trigger);
    ASSERT_EQ(mStatus.code, 0);
    // Without a trigger the source is Software, although the fixture set PFI3 as the digital
    // source.
    const auto* route = routeFrom(u"Software");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->destinations, std::vector<std::u16string>{u"ai/StartTrigger"});
    EXPECT_EQ(route->signalModifiers, 0u);
    const auto* exported = routeFrom(u"ai/StartTrigger");
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->destinations, std::vector<std::u16string>{u"/Dev1/PFI5"});
}

TEST_F(Triggers, DigitalEdgeInvertsOnTheFallingEdgeOnly) {
    board("PCI-Z820");
    for (int32_t edge : {10171, 10280}) {
        SCOPED_TRACE(edge);
        // The trigger lives for one pass only. Its route goes with it, so routeFrom cannot find
        // the route of the edge tested before.
        auto trigger = start(10150);
        setDefault(trigger->getInputRouteExpert().getPolarityAttribute(), edge);
        verify(*trigger);
        ASSERT_EQ(mStatus.code, 0);
        const auto* route = routeFrom(u"PFI3");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->destinations, std::vector<std::u16string>{u"ai/StartTrigger"});
        // Modifier 2 inverts the signal. The terminal reacts to the rising edge, so a falling
        // edge, 10171, is turned into one.
        EXPECT_EQ(route->signalModifiers, edge == 10171 ? 2u : 0u);
    }
}

TEST_F(Triggers, DigitalTriggerWithoutSourceFailsAndExportsNothing) {
    board("PCI-Z820");
    auto trigger = start(10150);
    // An empty source is an error only for a trigger that needs one. The message names the source
    // attribute, 5127.
    setDefault(trigger->getInputRouteExpert().getSourceAttribute(), tName(u""));
    setDefault(trigger->getOutputRouteExpert().getOutputTerminalsAttribute(),
               tNames{tName(u"PFI5")});
    verify(*trigger);
    EXPECT_EQ(mStatus.code, -200797);
    EXPECT_THAT(descriptionItems(mStatus), ElementsAre("43:5127"));
    // The output terminal was given, so a missing export route shows that the error stopped verify
    // before the export.
    EXPECT_EQ(routeFrom(u"ai/StartTrigger"), nullptr);
}

TEST_F(Triggers, TimingTypeWithoutTriggersAllowsOnlyNoTrigger) {
    board("PCI-Z820");
    // No trigger at all is fine with every timing type, so the same status can be used for the
    // second trigger. That one is refused, and the description pairs each attribute's id with its
    // value: the trigger type and the timing type.
    setDefault(timingType, 10390);
    auto none = start(10230);
    verify(*none);
    EXPECT_EQ(mStatus.code, 0);
    auto edge = start(10150);
    verify(*edge);
    EXPECT_EQ(mStatus.code, -200262);
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:5011", "83:e10150", "43:4935", "83:e10390"));
}

TEST_F(Triggers, DigitalLevelPauseInvertsUnlessTheLevelIs10214) {
    board("PCI-Z820");
    // 10214 passes the signal on as it is. 10192, the fixture's default, inverts it, so the
    // modifier is 2.
    for (int32_t levelValue : {10214, 10192}) {
        SCOPED_TRACE(levelValue);
        auto trigger = pause(10152);
        setDefault(trigger->getInputRouteExpert().getPolarityAttribute(), levelValue);
        verify(*trigger);
        ASSERT_EQ(mStatus.code, 0);
        const auto* route = routeFrom(u"PFI1");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->destinations, std::vector<std::u16string>{u"ai/PauseTrigger"});
        EXPECT_EQ(route->signalModifiers, levelValue == 10214 ? 0u : 2u);
    }
    // Without a trigger "High" drives the pause terminal, inverted by the level route.
    auto none = pause(10230);
    verify(*none);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_NE(routeFrom(u"High"), nullptr);
    EXPECT_EQ(routeFrom(u"High")->signalModifiers, 2u);
    // A digital edge is no pause trigger.
    auto edge = pause(10150);
    verify(*edge);
    // The pause trigger has no case for an edge type and reports it as an error instead of
    // treating it as no trigger.
    EXPECT_EQ(mStatus.code, -50150);
}

TEST_F(Triggers, TerminalNameThatFailedToAllocateRoutesNothing) {
    board("PCI-Z820");
    auto trigger = start(10230);
    tName terminal(u"ai/StartTrigger");
    // Makes the name look as if memory had run out while it was built. Without this the same call
    // would route Software to the terminal; with it verify has to report -50352 and compile
    // nothing.
    nQSTR100::testing::forceAllocationFailed(terminal);
    trigger->verify(timingType, *subExpert, f64k(), f64k(), nullptr, 0, kMax, ticks, tName(),
                    terminal, tName(u"ai/StartTrigger"), mStatus, nullptr);
    EXPECT_EQ(mStatus.code, -50352);
    EXPECT_EQ(routeFrom(u"Software"), nullptr);
}

TEST_F(Triggers, ExportWritesTheTriggerTypeRoutesAndAnalogAttributesInOrder) {
    board("PCI-Z820");
    auto trigger = start(10230);
    nQOBJ100::tRecordingObjectWriter writer;
    trigger->exportAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Each saved value begins with its attribute id.
    const std::vector<uint32_t> expected = {5011, 1412, 5124, 5127, 5016, 5015, 5014,
                                            5013, 8755, 5120, 5121, 5123, 5122, 8756};
    // Walks once through the written values and moves on whenever the next expected id turns up.
    // Other values in between are passed over, so the test fixes the order of the ids and not the
    // whole stream. It passes only if the last id was reached.
    std::size_t next = 0;
    for (const auto& value : writer.tape())
        if (next < expected.size() && value == nQOBJ100::tStreamValue::u32(expected[next])) ++next;
    EXPECT_EQ(next, expected.size());
}

TEST_F(Triggers, AttributeLookupOrder) {
    // The trigger type comes first even when a route holds the same id.
    nQVELX100::tEdgeTriggerExpert shared(&mFacade, &mUtilities, kDev1, &mParameterBlock, 7, 8, 7, 9,
                                         mStatus);
    EXPECT_EQ(shared.getAttributePtr(7, mStatus), &shared.getTriggerTypeAttribute());
    EXPECT_EQ(shared.getAttributePtr(8, mStatus),
              &shared.getOutputRouteExpert().getOutputTerminalsAttribute());
    EXPECT_EQ(shared.getAttributePtr(9, mStatus),
              &shared.getInputRouteExpert().getPolarityAttribute());
    EXPECT_EQ(shared.getAttributePtr(10, mStatus), nullptr);

    board("PCI-Z820");
    auto trigger = start(10230);
    // These ids belong to three parts of the start trigger: its own delay, the analog attributes
    // and the input route. One lookup has to reach them all.
    EXPECT_EQ(trigger->getAttributePtr(6230, mStatus), &trigger->getDelayAttribute());
    EXPECT_EQ(trigger->getAttributePtr(5014, mStatus), &trigger->getAnalogAttributes().level);
    EXPECT_EQ(trigger->getAttributePtr(8756, mStatus),
              &trigger->getAnalogAttributes().windowCoupling);
    EXPECT_EQ(trigger->getAttributePtr(5127, mStatus),
              &trigger->getInputRouteExpert().getSourceAttribute());
    auto ref = reference(10230);
    EXPECT_EQ(ref->getAttributePtr(5189, mStatus), &ref->getCountAttribute());
    EXPECT_EQ(ref->getAttributePtr(6231, mStatus), &ref->getAnalogAttributes().windowCoupling);
    // The pause trigger exports nothing: its output terminals are not found and its output
    // route gives no controls.
    auto paused = pause(10230);
    EXPECT_EQ(paused->getAttributePtr(5653, mStatus), nullptr);
    EXPECT_EQ(paused->getAttributePtr(4969, mStatus), &paused->getAnalogAttributes().level);
    // Verified first, so that an empty list means the output route has nothing to add, and not
    // merely that no analysis has taken place.
    verify(*paused);
    paused->getOutputRouteExpert().addCommitControlOperations(mAdder, mStatus);
    paused->getOutputRouteExpert().addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mAdder.items.empty());
}

// ---- analog triggers ------------------------------------------------------------------------

TEST_F(Triggers, AnalogEdgeSlopeChoosesTheConditionAndRoutesTheComparator) {
    board("PCI-Z820");
    for (int32_t slope : {10280, 10171}) {
        SCOPED_TRACE(slope);
        auto trigger = start(10099);
        setDefault(trigger->getAnalogAttributes().condition, slope);
        verify(*trigger);
        ASSERT_EQ(mStatus.code, 0) << ::testing::PrintToString(descriptionItems(mStatus));
        // The slope is expressed in the condition claimed from the sub-expert: 10280 gives 10093
        // and 10171 gives 10107. The route itself is therefore never inverted, unlike that of a
        // digital edge.
        EXPECT_EQ(subExpert->getClaimedLevelCondition().get(), slope == 10280 ? 10093u : 10107u);
        EXPECT_EQ(subExpert->getClaimedMode().getOwner(), trigger.get());
        const auto* route = routeFrom(u"AnalogComparisonEvent");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->destinations, std::vector<std::u16string>{u"ai/StartTrigger"});
        EXPECT_EQ(route->signalModifiers, 0u);
        subExpert->updateSettings(mStatus);  // frees the claims for the next trigger
    }
}

TEST_F(Triggers, AnalogWindowRoutingByCondition) {
    struct tCase {
        bool isPause;
        int32_t type, windowCondition;
        uint32_t claimedCondition;
        uint32_t modifiers;
    };
    // Every window trigger claims the same condition, 10199; entering or leaving is told apart by
    // inverting the comparator's route. For a start trigger 10208 inverts and 10163 does not; for
    // a pause trigger 10199 inverts and 10251 does not. The one level case, 10101, is inverted as
    // well.
    const tCase cases[] = {
        {false, 10103, 10163, 10199, 0}, {false, 10103, 10208, 10199, 2}, {true, 10101, 0, 0, 2},
        {true, 10103, 10251, 10199, 0},  {true, 10103, 10199, 10199, 2},
    };
    board("PCI-Z840");
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.windowCondition);
        // Keeps the trigger alive after the branch that built it. The claim and the route are
        // checked further down, and both belong to the trigger.
        std::unique_ptr<nQVELX100::tTriggerExpert> owner;
        if (c.isPause) {
            auto trigger = pause(c.type);
            setDefault(trigger->getAnalogAttributes().windowCondition, c.windowCondition);
            verify(*trigger);
            owner = std::move(trigger);
        } else {
            auto trigger = start(c.type);
            setDefault(trigger->getAnalogAttributes().windowCondition, c.windowCondition);
            verify(*trigger);
            owner = std::move(trigger);
        }
        ASSERT_EQ(mStatus.code, 0) << ::testing::PrintToString(descriptionItems(mStatus));
        // The level case claims no window condition, so its 0 in the table is only a filler.
        if (c.type == 10103) {
            EXPECT_EQ(subExpert->getClaimedWindowCondition().get(), c.claimedCondition);
        }
        const auto* route = routeFrom(u"AnalogComparisonEvent");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->signalModifiers, c.modifiers);
        // The claims are released while their owner still exists; after that the trigger can go
        // and the next case finds the sub-expert free.
        subExpert->updateSettings(mStatus);
        owner.reset();
    }
}

TEST_F(Triggers, AnalogLevelStartTriggerRunsOnlyTheBaseSteps) {
    board("PCI-Z820");
    // A level is a type for pause triggers. A start trigger given it reports no error, but claims
    // nothing from the sub-expert and routes no comparator output.
    auto trigger = start(10101);
    verify(*trigger);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(subExpert->getClaimedMode().getOwner(), nullptr);
    EXPECT_EQ(routeFrom(u"AnalogComparisonEvent"), nullptr);
}

TEST_F(Triggers, BoardWithoutAnalogTriggerRefusesAnalogAttributesNotAtTheirDefault) {
    board("PCI-Z880");
    // All analog attributes are at their defaults here, so a digital trigger works on a board
    // without the analog circuit.
    auto trigger = start(10150);
    verify(*trigger);
    EXPECT_EQ(mStatus.code, 0);

    mStatus.clear();
    auto userSet = start(10150);
    // A user's value is refused even though the trigger is digital and would not use the level.
    // The message gives the attribute and the value.
    ASSERT_EQ(userSet->getAnalogAttributes().level.setUserDesiredValue(0.5, mStatus), 1u);
    verify(*userSet);
    EXPECT_EQ(mStatus.code, -200214);
    EXPECT_THAT(descriptionItems(mStatus), ElementsAre("43:5014", "83:d0.5"));

    mStatus.clear();
    // Built by hand and not through start, so the analog attributes never receive a default. Each
    // of the ten is then reported with its id and its value, which makes 20 items.
    auto neverGiven = std::make_unique<tStartTriggerExpert>(&mFacade, &mUtilities, kDev1,
                                                            &mParameterBlock, 0, mStatus);
    setDefault(neverGiven->getTriggerTypeAttribute(), 10230);
    verify(*neverGiven);
    EXPECT_EQ(mStatus.code, -200214);
    EXPECT_EQ(descriptionItems(mStatus).size(), 20u);  // all ten, each with its value
}

TEST_F(Triggers, AnalogSourceChannelAttributeOnlyForChannelSources) {
    board("PCI-Z820");
    auto trigger = start(10099);
    // PFI0 is a terminal and not a channel, so there is no channel attribute to return.
    EXPECT_EQ(trigger->getAnalogSourceChannelAttribute(*subExpert, mStatus), nullptr);
    setDefault(trigger->getAnalogAttributes().source, tName(u"Dev1/ai0"));
    EXPECT_EQ(trigger->getAnalogSourceChannelAttribute(*subExpert, mStatus),
              &trigger->getAnalogAttributes().source);
    // The source still names a channel, but a digital edge does not use it. The type decides
    // before the name is looked at.
    setDefault(trigger->getTriggerTypeAttribute(), 10150);
    EXPECT_EQ(trigger->getAnalogSourceChannelAttribute(*subExpert, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(Triggers, TwoAnalogTriggersOfOneTaskShareOnlyEqualLevels) {
    board("PCI-Z820");
    auto first = start(10099);
    setDefault(first->getAnalogAttributes().level, 1.0);
    verify(*first);
    // The start trigger's rising slope claims condition 10093, which is also the pause trigger's
    // default condition. With the level of 1 V equal too, both can use the one comparator.
    auto same = pause(10101);
    setDefault(same->getAnalogAttributes().level, 1.0);
    verify(*same);
    EXPECT_EQ(mStatus.code, 0) << ::testing::PrintToString(descriptionItems(mStatus));

    auto ref = reference(10099);
    // The board has one comparator level, already claimed at 1 V. In the message one code is 20 V
    // / 256 = 0.078125 V with code 128 at 0 V, so 2 V becomes (154 - 128) * 0.078125 = 2.03125 V.
    setDefault(ref->getAnalogAttributes().level, 2.0);
    uint64_t count = 0;
    ref->verify(timingType, timingType, *subExpert, count, tName(), tName(), tName(), mStatus,
                nullptr);
    EXPECT_EQ(mStatus.code, -200261);
    // The claiming trigger's level, then the first owner's, each coerced to the level its
    // code gives (154 and 141 of 256 over 20 V).
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:5154", "83:d2.03125", "43:5014", "83:d1.015625"));
}

TEST_F(Triggers, PFI0IsEitherTheDigitalOrTheAnalogSourceOnZORABoards) {
    board("PCI-Z820");
    auto digital = start(10150);
    // The digital trigger takes PFI0 first. The fixture's analog source is PFI0 as well, so the
    // pause trigger verified next runs into the conflict. The message names type and source of
    // both.
    setDefault(digital->getInputRouteExpert().getSourceAttribute(), tName(u"PFI0"));
    verify(*digital);
    ASSERT_EQ(mStatus.code, 0);
    auto analog = pause(10101);
    verify(*analog);
    EXPECT_EQ(mStatus.code, -200330);
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:5011", "83:e10150", "43:5127", "83:s/Dev1/PFI0", "43:4966",
                            "83:e10101", "43:4976", "83:s/Dev1/PFI0"));
}

// Each kind of start, reference and pause trigger verifies and compiles on every board; the
// analog kinds only where the board has the circuit, from its dedicated input when it has one
// and from an analog input channel of the task otherwise.
TEST_F(Triggers, EveryKindOfTriggerOnEveryBoard) {
    for (const auto* record : nQVELRLP100::kDeviceModelTable) {
        SCOPED_TRACE(record->modelName);
        board(record);
        ASSERT_EQ(mStatus.code, 0);
        const bool analog = hasTrigger() != 0;
        // The analog input record is looked into only when the board reports a trigger; the
        // pointer to the trigger's description may be null otherwise.
        const auto* trigger = analog ? record->analogInput->analogTrigger : nullptr;
        const bool dedicated = trigger != nullptr && trigger->dedicatedSourceTerminals != nullptr;
        nQVELX100::tAnalogTriggerSource channel;
        channel.range = nQVELX100::f64kInterval(-10, 10);
        channel.rangeKey = nQVELRLP100::kRangeBipolar10V;
        // With a dedicated input the trigger needs no channel and gets null. Otherwise it is given
        // a channel with a range of -10 V to 10 V, from which the level is scaled.
        nQVELX100::tAnalogTriggerSource* source = dedicated ? nullptr : &channel;
        const char16_t* sourceName = dedicated ? u"PFI0" : u"Dev1/ai0";

        struct tKind {
            int32_t type;
            // The condition expected in the settings: 2 for a window, -1 for a level or edge,
            // where 0 and 1 are both accepted.
            int32_t settingsCondition;  // -2: no analog settings
        };
        const std::vector<tKind> digital = {{10230, -2}, {10150, -2}};
        // 0 is the start trigger, 1 the reference trigger and 2 the pause trigger. The pause
        // trigger gets level types where the other two get edges: 10152 for 10150 and 10101 for
        // 10099.
        for (int which = 0; which < 3; ++which) {
            std::vector<tKind> kinds = digital;
            if (which == 2) kinds[1].type = 10152;
            if (analog) {
                kinds.push_back({which == 2 ? 10101 : 10099, -1});
                kinds.push_back({10103, 2});
            }
            for (const tKind& kind : kinds) {
                SCOPED_TRACE(::testing::Message() << "trigger " << which << " type " << kind.type);
                uint64_t count = 0;
                if (which == 0) {
                    auto t = start(kind.type);
                    setDefault(t->getAnalogAttributes().source, tName(sourceName));
                    setDefault(t->getAnalogAttributes().windowSource, tName(sourceName));
                    // A known tick rate of 20 MHz and a delay of 0 keep the delay out of the way
                    // on all boards.
                    t->verify(timingType, *subExpert, f64k(), known(20e6), nullptr, 0, kMax, ticks,
                              tName(), tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"),
                              mStatus, source);
                    // Turns the claims into settings and frees them, which has to happen while the
                    // trigger still exists. Without it the next kind would meet the claims of this
                    // one.
                    subExpert->updateSettings(mStatus);
                } else if (which == 1) {
                    auto t = reference(kind.type);
                    setDefault(t->getAnalogAttributes().source, tName(sourceName));
                    setDefault(t->getAnalogAttributes().windowSource, tName(sourceName));
                    t->verify(timingType, timingType, *subExpert, count, tName(), tName(), tName(),
                              mStatus, source);
                    subExpert->updateSettings(mStatus);
                } else {
                    auto t = pause(kind.type);
                    setDefault(t->getAnalogAttributes().source, tName(sourceName));
                    setDefault(t->getAnalogAttributes().windowSource, tName(sourceName));
                    t->verify(timingType, *subExpert, tName(), tName(u"ai/PauseTrigger"),
                              tName(u"ai/PauseTrigger"), mStatus, source);
                    subExpert->updateSettings(mStatus);
                }
                ASSERT_EQ(mStatus.code, 0) << ::testing::PrintToString(descriptionItems(mStatus));
                // Digital kinds and no trigger claim nothing, so the settings tell nothing about
                // them.
                if (kind.settingsCondition == -2) continue;
                const auto& settings = subExpert->getSettingsManager().settings;
                if (kind.settingsCondition == 2) {
                    EXPECT_EQ(settings.condition, 2);
                } else {
                    EXPECT_TRUE(settings.condition == 0 || settings.condition == 1);
                }
                // Selector 0 is the dedicated input and 1 the channel.
                EXPECT_EQ(settings.sourceSelector, dedicated ? 0 : 1);
            }
        }
        subExpert.reset();
    }
}

// ---- start trigger delay ------------------------------------------------------------------

struct tDelayCase {
    // Describes the row for the reader only; the test's name is made from the index.
    const char* what;
    int32_t units;
    double delay;
    // f64k() stands for a rate the caller does not know. That is not the same as 0 or NaN, which
    // are known and are tested separately.
    f64k tickRate, referenceRate;
    uint32_t minimum, maximum;
    int32_t code;
    // The expected tick count. 777 in a row means that verify must leave the caller's variable
    // alone.
    uint32_t ticks;
    // The delay after verify, in the row's own units. Where the ticks were clamped with an error
    // it is still the delay as it was set.
    double coercedDelay;
};

class StartTriggerDelay : public Triggers, public ::testing::WithParamInterface<tDelayCase> {};

TEST_P(StartTriggerDelay, TicksAndCoercedDelay) {
    const tDelayCase& c = GetParam();
    board("PCI-Z820");
    // The delay is worked out even without a trigger, which keeps the routes simple here.
    auto trigger = start(10230);
    setDefault(trigger->getDelayUnitsAttribute(), c.units);
    setDefault(trigger->getDelayAttribute(), c.delay);
    trigger->verify(timingType, *subExpert, c.referenceRate, c.tickRate, nullptr, c.minimum,
                    c.maximum, ticks, tName(), tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"),
                    mStatus, nullptr);
    EXPECT_EQ(mStatus.code, c.code);
    EXPECT_EQ(ticks, c.ticks);
    const double coerced = trigger->getDelayAttribute().peekCoercedValue();
    // NaN is not equal to itself, so an ordinary comparison would fail for the right result.
    if (std::isnan(c.coercedDelay)) {
        EXPECT_TRUE(std::isnan(coerced));
    } else {
        EXPECT_DOUBLE_EQ(coerced, c.coercedDelay);
    }
}

// Units 10304 are ticks, 10364 seconds and 10286 periods of the reference rate. One microsecond at
// 20 MHz is 20 ticks, and two periods of 1 MHz are 40. Parts of a tick are rounded up:
// 1.0000001e-6 s gives 20.000002, hence 21 ticks and a coerced delay of 21 / 20e6 = 1.05e-6 s. NaN
// counts as too small and an infinite result as too large, so both end at a limit.
INSTANTIATE_TEST_SUITE_P(
    Units, StartTriggerDelay,
    ::testing::Values(
        tDelayCase{"ticks", 10304, 2, f64k(), f64k(), 2, kMax, 0, 2, 2},
        tDelayCase{"too few ticks", 10304, 1, f64k(), f64k(), 2, kMax, -200333, 2, 1},
        tDelayCase{"seconds", 10364, 1e-6, known(20e6), f64k(), 0, kMax, 0, 20, 1e-6},
        // Truncated to eight decimals before rounding up.
        tDelayCase{"seconds, a hair above", 10364, 1.00000000001e-6, known(20e6), f64k(), 0, kMax,
                   0, 20, 1e-6},
        tDelayCase{"seconds, rounded up", 10364, 1.0000001e-6, known(20e6), f64k(), 0, kMax, 0, 21,
                   1.05e-6},
        tDelayCase{"too many ticks", 10364, 1000.0, known(20e6), f64k(), 0, kMax, -200334, kMax,
                   1000.0},
        tDelayCase{"reference periods", 10286, 2, known(20e6), known(1e6), 0, kMax, 0, 40, 2},
        tDelayCase{"unknown tick rate", 10364, 1e-6, f64k(), f64k(), 0, kMax, -200149, 777, 1e-6},
        tDelayCase{"NaN delay", 10364, kNaN, known(20e6), f64k(), 3, kMax, -200333, 3, kNaN},
        // A rate that is known but NaN or 0 must not reach the integer conversion either.
        tDelayCase{"NaN tick rate", 10364, 1e-6, known(kNaN), f64k(), 3, kMax, -200333, 3, 1e-6},
        tDelayCase{"NaN reference rate", 10286, 2, known(20e6), known(kNaN), 3, kMax, -200333, 3,
                   2},
        tDelayCase{"zero reference rate", 10286, 2, known(20e6), known(0.0), 0, 100, -200334, 100,
                   2},
        tDelayCase{"other units", 12345, 5, f64k(), f64k(), 0, kMax, 0, 0, 0}),
    [](const ::testing::TestParamInfo<tDelayCase>& info) {
        // Test names may hold only letters, digits and underscores, and the descriptions contain
        // spaces and commas.
        return "case" + std::to_string(info.index);
    });

TEST_F(Triggers, DelayLimitsAreReportedInDelayUnits) {
    board("PCI-Z820");
    auto trigger = start(10230);
    setDefault(trigger->getDelayUnitsAttribute(), 10364);
    setDefault(trigger->getDelayAttribute(), 1e-7);
    // 1e-7 s at 20 MHz is 2 ticks, below the minimum of 4. The limit is converted back for the
    // message: 4 / 20e6 = 2e-7 s, under kind 116.
    trigger->verify(timingType, *subExpert, f64k(), known(20e6), nullptr, 4, 100, ticks, tName(),
                    tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"), mStatus, nullptr);
    EXPECT_EQ(mStatus.code, -200333);
    EXPECT_THAT(descriptionItems(mStatus), ElementsAre("43:6230", "83:d9.9999999999999995e-08",
                                                       "116:d1.9999999999999999e-07"));
    EXPECT_EQ(ticks, 4u);

    // Above the maximum the upper limit is reported, here in periods of the reference rate.
    mStatus.clear();
    setDefault(trigger->getDelayUnitsAttribute(), 10286);
    setDefault(trigger->getDelayAttribute(), 8.0);
    // 8 periods of 1 MHz are 8e-6 s or 160 ticks, above the maximum of 100. 100 ticks last 5e-6 s,
    // so the message gives 5 periods as the upper limit, under kind 115.
    trigger->verify(timingType, *subExpert, known(1e6), known(20e6), nullptr, 4, 100, ticks,
                    tName(), tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"), mStatus,
                    nullptr);
    EXPECT_EQ(mStatus.code, -200334);
    EXPECT_THAT(descriptionItems(mStatus), ElementsAre("43:6230", "83:d8", "115:d5"));
    EXPECT_EQ(ticks, 100u);
}

TEST_F(Triggers, DelayIsRefusedWhileTheTimingExpertBlocksIt) {
    board("PCI-Z820");
    nQEXP200::tAttribute<tName> sampleClockSource(4934);
    setDefault(sampleClockSource, tName(u"PFI2"));
    auto trigger = start(10230);
    // A non-null sample clock source tells the trigger that no delay is possible and names the
    // reason. It is an error only if the user asked for a delay; at the defaults verify goes on
    // and gives 0 ticks.
    trigger->verify(timingType, *subExpert, f64k(), f64k(), &sampleClockSource, 0, kMax, ticks,
                    tName(), tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"), mStatus,
                    nullptr);
    EXPECT_EQ(mStatus.code, 0);  // delay and units at their defaults
    EXPECT_EQ(ticks, 0u);

    // The first verify wrote 0, so the marker is set again to show that the refused one writes
    // nothing.
    ticks = 777;
    trigger->getDelayAttribute().setOwner(&mFacade);
    ASSERT_EQ(trigger->getDelayAttribute().setUserDesiredValue(3.0, mStatus), 1u);
    trigger->verify(timingType, *subExpert, f64k(), f64k(), &sampleClockSource, 0, kMax, ticks,
                    tName(), tName(u"ai/StartTrigger"), tName(u"ai/StartTrigger"), mStatus,
                    nullptr);
    EXPECT_EQ(mStatus.code, -200436);
    // The message names the sample clock source that blocks the delay, followed by the delay the
    // user set.
    EXPECT_THAT(descriptionItems(mStatus), ElementsAre("43:4934", "83:sPFI2", "43:6230", "83:d3"));
    EXPECT_EQ(ticks, 777u);
}

TEST_F(Triggers, DelayAsRate) {
    board("PCI-Z820");
    auto trigger = start(10230);
    struct tCase {
        int32_t units;
        double delay;
        f64k rate;
        bool known;
        double answer;
    };
    // A delay in seconds is inverted, 1 / 0.5 = 2 Hz, and needs no rate. In reference periods the
    // rate is divided by the delay, 1000 / 4 = 250 Hz, and is unknown without a reference rate.
    // Ticks give no rate here even when one is passed in.
    const tCase cases[] = {
        {10364, 0.5, f64k(), true, 2.0},       {10304, 0.5, known(1e3), false, 0.0},
        {10286, 4.0, known(1e3), true, 250.0}, {10286, 4.0, f64k(), false, 0.0},
        {10364, 0.0, f64k(), false, 0.0},  // no rate from a delay of 0
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.units << " " << c.delay);
        setDefault(trigger->getDelayUnitsAttribute(), c.units);
        setDefault(trigger->getDelayAttribute(), c.delay);
        // Starts as known, so an unknown result shows that the call cleared it and did not just
        // leave it untouched.
        f64k out = known(-1.0);
        trigger->getTimingValueAsRate(out, c.rate, mStatus);
        EXPECT_EQ(out.isKnown(), c.known);
        if (c.known) {
            EXPECT_DOUBLE_EQ(out.value, c.answer);
        }
    }
    EXPECT_EQ(mStatus.code, 0);
}

// ---- reference trigger ----------------------------------------------------------------------

TEST_F(Triggers, ReferenceTriggerCountAndTimingMode) {
    board("PCI-Z820");
    nQEXP200::tAttribute<int32_t> timingMode(4864);
    setDefault(timingMode, 10000);
    // Not 0, so that the 0 expected without a trigger must have been written by verify.
    uint64_t count = 5;
    auto none = reference(10230);
    none->verify(timingType, timingMode, *subExpert, count, tName(), tName(), tName(), mStatus,
                 nullptr);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(count, 0u);

    auto edge = reference(10150);
    // Timing mode 10000 allows no reference trigger, but the error does not cut verify short: the
    // count is handed back and the route is compiled.
    edge->verify(timingType, timingMode, *subExpert, count, tName(), tName(), tName(), mStatus,
                 nullptr);
    EXPECT_EQ(mStatus.code, -200358);
    EXPECT_THAT(descriptionItems(mStatus),
                ElementsAre("43:5145", "83:e10150", "43:4864", "83:e10000"));
    EXPECT_EQ(count, 100u);
    const auto* route = routeFrom(u"PFI3");
    ASSERT_NE(route, nullptr);
    // All names were passed empty, so the destination comes from the reference trigger itself.
    EXPECT_EQ(route->destinations, std::vector<std::u16string>{u"ai/ReferenceTrigger"});

    mStatus.clear();
    setDefault(timingMode, 10178);
    // The same trigger is verified a second time. Only the timing mode has changed, which shows
    // that it alone caused the error and that nothing of the failed run remains.
    edge->verify(timingType, timingMode, *subExpert, count, tName(), tName(), tName(), mStatus,
                 nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

}  // namespace
