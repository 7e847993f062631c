// The timebase sub-experts of both generations, created by the class name their board's
// timing record gives: routes, coerced rates and divisors, and the failures with their lines.
#include "qmiox/tTimebaseSubExpert.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "qmiox/tFixedFreqTimebaseSubExpert.h"
#include "qmiox/tMasterTimebaseSubExpert.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::f64k;
using nQVELX100::tFixedFreqTimebaseSubExpert;
using nQVELX100::tMasterTimebaseSubExpert;
using nQVELX100::tTimebaseSubExpert;
using Op = nQRTL100::tControlOperation;

// Destination handed to each verify call and expected in each compiled timebase route. The master
// route has its own destination, MasterTimebase.
constexpr char16_t kDestination[] = u"ai/SampleClockTimebase";
constexpr int32_t kRisingEdge = 10280;
constexpr int32_t kFallingEdge = 10171;

struct tExpectedFailure {
    int32_t code;
    const char* sourceFile;
    uint32_t line;
};

// Shared base for both generations. The parameter is a board's record, and the sub-expert is
// created from the class name in that record's timing data, so the tests also cover the link from
// board to class.
template <class tSubExpert>
class tTimebaseFixture : public tRouteTestFixture,
                         public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tRouteTestFixture::SetUp();
        // The timing record is copied, which leaves the board table unchanged and gives initialize
        // a record that lives as long as the fixture.
        mTiming = *GetParam()->timing;
        mExpert = createByName<tSubExpert>(*mTiming.timebaseSubExpert);
        ASSERT_NE(mExpert, nullptr);
    }
    // The order matters: the sub-expert was given pointers to the fixture's facade, utilities and
    // parameter block, so it goes before the base class tears down, and so does the status.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();  // its description holds brokered reportables
        tRouteTestFixture::TearDown();
    }

    // Without an argument the board's own timing record is used. A test can pass an altered record
    // instead, for example one with a shorter list of master names.
    void initialize(const nQVELRLP100::tModelTimingRecord* timing = nullptr) {
        mExpert->initialize(&mFacade, &mUtilities, &kDev1, timing != nullptr ? timing : &mTiming,
                            &mParameterBlock, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }

    // Sets the value through the facade as a user's choice, which the sub-experts treat
    // differently from a default: a user value can conflict, whereas a default gives way. A failed
    // assertion here leaves this helper but not the calling test.
    template <class tAttr, class tValue>
    void setAsUser(tAttr& attribute, const tValue& value) {
        mFacade.setAttributeAsUser(attribute, value, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }

    void expectFailure(const tExpectedFailure& expected) {
        EXPECT_EQ(mStatus.code, expected.code);
        EXPECT_STREQ(mStatus.getComponent(), "qvelru");
        EXPECT_STREQ(mStatus.getSourceFile(), expected.sourceFile);
        EXPECT_EQ(mStatus.getLine(), expected.line);
    }

    // Report items 43 of the status's description, in order.
    std::vector<uint32_t> listedAttributes() const {
        // Gives an empty list when the status has no description. The cast is to a reference, so
        // an item of kind 43 holding another type throws and fails the test instead of being
        // skipped.
        std::vector<uint32_t> out;
        const auto* description = mStatus.getDescription();
        if (description == nullptr) return out;
        for (const auto& item : description->getItems())
            if (item.kind == 43)
                out.push_back(
                    dynamic_cast<const nQSTAT100::tPropertyIDReportable&>(*item.value).getID());
        return out;
    }

    nQVELRLP100::tModelTimingRecord mTiming{};
    std::unique_ptr<tSubExpert, tDeleteThroughClass> mExpert;
};

// ---- the newer generation -------------------------------------------------------------------

class FixedTimebase : public tTimebaseFixture<tFixedFreqTimebaseSubExpert> {
  protected:
    void SetUp() override {
        tTimebaseFixture::SetUp();
        fresh();
    }
    // Builds a new sub-expert with the defaults of 20 MHz, rising edge and 2e7. The table-driven
    // tests call it for each case so that no user value, compiled route or error carries over from
    // the one before.
    void fresh() {
        mStatus.clear();
        // Destroys the old sub-expert first. Assignment alone would create the new one while the
        // old one still existed.
        mExpert.reset();
        mExpert = createByName<tFixedFreqTimebaseSubExpert>(*mTiming.timebaseSubExpert);
        initialize();
        source().setDefault(u"20MHzTimebase", mStatus);
        mExpert->getSourceRoute()->getPolarityAttribute().setDefault(kRisingEdge, mStatus);
        rate().setDefault(2e7, mStatus);
    }
    nQEXP200::tAttribute<tName>& source() {
        return mExpert->getSourceRoute()->getSourceAttribute();
    }
    nQEXP200::tAttribute<double>& rate() { return mExpert->getRateAttribute(); }
    // The last argument of the sub-expert's verify is the release-only flag, fixed at 0 here. The
    // release test calls the sub-expert directly to set it.
    void verify(uint32_t divisor, uint32_t external = 0) {
        mExpert->verify(divisor, kDestination, mStatus, external, 0);
    }
    tCompiledRoute routed(const char16_t* source, uint32_t modifiers = 0) {
        return {source, {kDestination}, modifiers};
    }
};

// A named onboard timebase decides the rate by itself: 20MHzTimebase with a handed-in divisor of
// 200 stays at 2e7. For OnboardClock the divisor counts, 2e7 / 200 = 1e5, which selects
// 100kHzTimebase, unless the user set a rate.
TEST_P(FixedTimebase, NamedTimebasesFixTheRate) {
    const struct {
        const char16_t* source;
        uint32_t divisorHandedIn;
        double userRate;  // 0: left at the default
        double rate;
        // A name the user wrote with the device prefix is expected in the route with that prefix,
        // while a timebase chosen by the sub-expert appears in its short form.
        const char16_t* routedSource;
    } cases[] = {
        {u"20MHzTimebase", 200, 0, 2e7, u"20MHzTimebase"},
        {u"100kHzTimebase", 1, 0, 1e5, u"100kHzTimebase"},
        {u"/Dev1/100kHzTimebase", 1, 1e5, 1e5, u"/Dev1/100kHzTimebase"},
        {u"20MHzTimebase", 1, 2e7 + 5e-8, 2e7, u"20MHzTimebase"},
        // The default source takes the timebase of the handed-in divisor or of the user rate.
        {u"OnboardClock", 200, 0, 1e5, u"100kHzTimebase"},
        {u"OnboardClock", 200, 2e7, 2e7, u"20MHzTimebase"},
        {u"", 1, 1e5, 1e5, u"100kHzTimebase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "case rate " << c.rate << " divisor " << c.divisorHandedIn);
        fresh();
        setAsUser(source(), tName(c.source));
        if (c.userRate != 0) setAsUser(rate(), c.userRate);
        verify(c.divisorHandedIn);
        ASSERT_EQ(mStatus.code, 0);
        // The comparison is exact on purpose. The user rate 2e7 + 5e-8 is a different double from
        // 2e7, so this shows that a rate within tolerance is replaced by the nominal one.
        EXPECT_EQ(rate().peekCoercedValue(), c.rate);
        EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()), routed(c.routedSource));
        const f64k verified = mExpert->getRate(mStatus);
        EXPECT_TRUE(verified.isKnown());
        EXPECT_EQ(verified.value, c.rate);
    }
}

// Covers a rate that contradicts a named timebase and a rate or divisor that leads to none. For
// OnboardClock, 2e7 / 1e6 gives 20, and the board offers neither that nor 7.
TEST_P(FixedTimebase, ARateThatNoTimebaseGivesFailsWithoutRouting) {
    const struct {
        const char16_t* source;
        uint32_t divisorHandedIn;
        double userRate;
        uint32_t line;
    } cases[] = {
        {u"20MHzTimebase", 1, 1e6, 193},  // disagrees with the timebase named
        {u"100kHzTimebase", 1, 1.1e5, 193},
        {u"OnboardClock", 1, 1e6, 212},  // rounds to divisor 20: not a board timebase
        {u"OnboardClock", 7, 0, 212},    // a handed-in divisor the board does not have
        {u"OnboardClock", 1, std::numeric_limits<double>::quiet_NaN(), 212},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case rate " << c.userRate << " line " << c.line);
        fresh();
        setAsUser(source(), tName(c.source));
        // NaN compares unequal to 0, so the NaN case does set its rate.
        if (c.userRate != 0) setAsUser(rate(), c.userRate);
        verify(c.divisorHandedIn);
        expectFailure({-200308, "tFixedFreqTimebaseSubExpert", c.line});
        // The description must name the source (4872) before the rate (4867), and no route may
        // have been compiled.
        EXPECT_EQ(listedAttributes(), (std::vector<uint32_t>{4872, 4867}));
        EXPECT_EQ(compileCount(mExpert->getSourceRoute()), 0u);
    }
}

// The default rate of 2e7 says nothing about a signal from outside, so the rate is reported as
// unknown until the user states one. The second verify runs on the same sub-expert and must pick
// up the new rate.
TEST_P(FixedTimebase, AnExternalTimebaseRunsAtTheUserRateOrAnUnknownOne) {
    setAsUser(source(), tName(u"PFI3"));
    verify(1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_FALSE(mExpert->getRate(mStatus).isKnown());
    EXPECT_FALSE(mExpert->getExpectedRate(mStatus).isKnown());
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()), routed(u"PFI3"));

    setAsUser(rate(), 5e6);
    verify(1);
    EXPECT_EQ(mExpert->getRate(mStatus).value, 5e6);
    EXPECT_EQ(mExpert->getExpectedRate(mStatus).value, 5e6);
}

TEST_P(FixedTimebase, AnExternalSampleClockLeavesTheTimebaseAtTheFirstOne) {
    setAsUser(source(), tName(u"PFI3"));
    setAsUser(rate(), 5e6);
    // The 1 says that the sample clock is external. The user's source and rate and the divisor of
    // 200 are then all overridden by the first onboard timebase.
    verify(200, 1);
    ASSERT_EQ(mStatus.code, 0);
    // The coerced attribute holds the full terminal name with the device, while the compiled route
    // below keeps the short one.
    EXPECT_EQ(source().peekCoercedValue().str(), u"/Dev1/20MHzTimebase");
    EXPECT_EQ(rate().peekCoercedValue(), 2e7);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()), routed(u"20MHzTimebase"));
}

// Rising edge is the default and gives modifier 0. The falling edge must appear as modifier 2 on
// an otherwise unchanged route.
TEST_P(FixedTimebase, TheFallingEdgeInvertsTheRoute) {
    setAsUser(mExpert->getSourceRoute()->getPolarityAttribute(), kFallingEdge);
    verify(1);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()), routed(u"20MHzTimebase", 2));
}

// No verify runs here: the expected rate is worked out from the attributes as they stand. A
// separate status carries the error, under which the expected rate becomes unknown but the nominal
// rate is still given.
TEST_P(FixedTimebase, ExpectedRateFollowsTheNamedTimebase) {
    EXPECT_EQ(mExpert->getNominalRate(mStatus).value, 2e7);
    setAsUser(source(), tName(u"100kHzTimebase"));
    EXPECT_EQ(mExpert->getExpectedRate(mStatus).value, 1e5);
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_FALSE(mExpert->getExpectedRate(failed).isKnown());
    EXPECT_TRUE(mExpert->getNominalRate(failed).isKnown());
}

TEST_P(FixedTimebase, ReleaseOnlyReleasesTheRoute) {
    verify(1);
    ASSERT_EQ(compileCount(mExpert->getSourceRoute()), 1u);
    // Clearing the dirty flag first makes sure that the 1 read afterwards was set by the release
    // call and not left from the earlier verify.
    mExpert->getSourceRoute()->setDirty(0);
    // With the last argument at 1 the sub-expert gives up its route, so no reserved ID may remain.
    mExpert->verify(1, kDestination, mStatus, 0, 1);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getSourceRoute()->getDirty(), 1u);
    EXPECT_TRUE(mFacade.reservedIDs().empty());
}

TEST_P(FixedTimebase, AnswersExportsAndListsItsRoute) {
    EXPECT_EQ(mExpert->getAttributePtr(4867, mStatus), &rate());
    EXPECT_EQ(mExpert->getAttributePtr(4872, mStatus), &source());
    // Attribute 4869 is the divisor that the older generation's sub-expert has. This one does not
    // know it and answers null.
    EXPECT_EQ(mExpert->getAttributePtr(6380, mStatus),
              &mExpert->getSourceRoute()->getPolarityAttribute());
    EXPECT_EQ(mExpert->getAttributePtr(4869, mStatus), nullptr);

    // The exported bytes are compared as one sequence, so the order of rate, polarity and source
    // is part of the expectation.
    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportAttributes(writer, mStatus);
    EXPECT_EQ(writer.bytes(),
              exportedBytes(rate(), mExpert->getSourceRoute()->getPolarityAttribute(), source()));

    // Control operations refer to a route by its ID, so the route is compiled before the ID is
    // read. Commit adds operation 1 and uncommit operation 4 for it.
    verify(1);
    const uint32_t id = routeID(mExpert->getSourceRoute());
    mExpert->addCommitControlOperations(mAdder, mStatus);
    mExpert->addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{id, 1}, {id, 4}}));
}

// Boards are picked by the sub-expert class name, so the suite follows the board data and needs no
// model list of its own.
INSTANTIATE_TEST_SUITE_P(
    NewerBoards, FixedTimebase,
    ::testing::ValuesIn(boardsWithTimebase(tFixedFreqTimebaseSubExpert::kClassName)), boardName);

// ---- the older generation -------------------------------------------------------------------

class MasterTimebase : public tTimebaseFixture<tMasterTimebaseSubExpert> {
  protected:
    void SetUp() override {
        tTimebaseFixture::SetUp();
        fresh();
    }
    // Starts from a 20 MHz master at 2e7 and an undivided timebase taken from it. The optional
    // record replaces the board's timing for initialize, while the class name still comes from the
    // board's own record.
    void fresh(const nQVELRLP100::tModelTimingRecord* timing = nullptr) {
        mStatus.clear();
        mExpert.reset();
        mExpert = createByName<tMasterTimebaseSubExpert>(*mTiming.timebaseSubExpert);
        initialize(timing);
        mExpert->getMasterSourceRoute()->getSourceAttribute().setDefault(u"20MHzTimebase", mStatus);
        mExpert->getMasterRateAttribute().setDefault(2e7, mStatus);
        source().setDefault(u"MasterTimebase", mStatus);
        mExpert->getSourceRoute()->getPolarityAttribute().setDefault(kRisingEdge, mStatus);
        rate().setDefault(2e7, mStatus);
        divisor().setDefault(1, mStatus);
    }
    nQEXP200::tAttribute<tName>& masterSource() {
        return mExpert->getMasterSourceRoute()->getSourceAttribute();
    }
    nQEXP200::tAttribute<tName>& source() {
        return mExpert->getSourceRoute()->getSourceAttribute();
    }
    nQEXP200::tAttribute<double>& rate() { return mExpert->getRateAttribute(); }
    nQEXP200::tAttribute<uint32_t>& divisor() { return mExpert->getDivisorAttribute(); }
    // The master has to be routed first because the timebase rate is the master rate divided.
    // Tests that call the sub-expert's verify directly have routed the master themselves.
    void verify(uint32_t divisorHandedIn, uint32_t external = 0) {
        mExpert->routeMasterTimebase(mStatus);
        mExpert->verify(divisorHandedIn, kDestination, mStatus, external, 0);
    }
};

// Once the master is routed the nominal rate is known, but the expected rate stays unknown until a
// divisor is settled. Verify then takes the handed-in 200 over the default 1: 2e7 / 200 = 1e5,
// routed from MasterTimebaseDiv200.
TEST_P(MasterTimebase, DefaultsRouteTheMasterAndDivideIt) {
    mExpert->routeMasterTimebase(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(compiledRoute(mExpert->getMasterSourceRoute()),
              (tCompiledRoute{u"20MHzTimebase", {u"MasterTimebase"}, 0}));
    const f64k nominal = mExpert->getNominalRate(mStatus);
    EXPECT_TRUE(nominal.isKnown());
    EXPECT_EQ(nominal.value, 2e7);
    EXPECT_FALSE(mExpert->getExpectedRate(mStatus).isKnown());

    mExpert->verify(200, kDestination, mStatus, 0, 0);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
              (tCompiledRoute{u"MasterTimebaseDiv200", {kDestination}, 0}));
    EXPECT_EQ(mExpert->getRate(mStatus).value, 1e5);
    EXPECT_EQ(divisor().peekCoercedValue(), 200u);
}

// A named timebase fixes the divisor, whatever is handed in. For MasterTimebase a user divisor or
// user rate comes first, so 1e5 gives 2e7 / 1e5 = 200 although 1 was handed in. With neither, the
// handed-in divisor applies, as the OnboardClock case shows.
TEST_P(MasterTimebase, SourceDivisorAndRateDecideTheMasterName) {
    const struct {
        const char16_t* source;
        uint32_t userDivisor;  // 0: default
        double userRate;       // 0: default
        uint32_t divisorHandedIn;
        const char16_t* routedName;
        uint32_t divisor;
        double rate;
    } cases[] = {
        {u"100kHzTimebase", 0, 0, 1, u"MasterTimebaseDiv200", 200, 1e5},
        {u"100kHzTimebase", 200, 1e5, 1, u"MasterTimebaseDiv200", 200, 1e5},
        {u"20MHzTimebase", 0, 0, 200, u"MasterTimebase", 1, 2e7},
        {u"MasterTimebase", 200, 0, 1, u"MasterTimebaseDiv200", 200, 1e5},
        {u"MasterTimebase", 0, 1e5, 1, u"MasterTimebaseDiv200", 200, 1e5},
        {u"OnboardClock", 0, 0, 200, u"MasterTimebaseDiv200", 200, 1e5},
        {u"", 0, 0, 1, u"MasterTimebase", 1, 2e7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case divisor " << c.divisor << " rate " << c.rate);
        fresh();
        setAsUser(source(), tName(c.source));
        if (c.userDivisor != 0) setAsUser(divisor(), c.userDivisor);
        if (c.userRate != 0) setAsUser(rate(), c.userRate);
        verify(c.divisorHandedIn);
        ASSERT_EQ(mStatus.code, 0);
        // The onboard names do not appear in this route: 100kHzTimebase is expected as
        // MasterTimebaseDiv200 and 20MHzTimebase as MasterTimebase.
        EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
                  (tCompiledRoute{c.routedName, {kDestination}, 0}));
        EXPECT_EQ(divisor().peekCoercedValue(), c.divisor);
        EXPECT_EQ(mExpert->getRate(mStatus).value, c.rate);
    }
}

// Each case sets user values that cannot hold together. 100kHzTimebase needs divisor 200, so a
// user divisor of 1 gives -200309 and a user rate of 2e7 gives -200308. Divisor 7 is not one the
// board has.
TEST_P(MasterTimebase, ConflictsStopBeforeRouting) {
    const struct {
        const char16_t* masterSource;
        const char16_t* source;
        uint32_t userDivisor;
        double userRate;
        tExpectedFailure failure;
        // Lists the attributes named in the error, in order: 4872 is the source, 4869 the divisor,
        // 4867 the rate and 5269 the master rate.
        std::vector<uint32_t> listed;
    } cases[] = {
        {u"20MHzTimebase", u"100kHzTimebase", 1, 0, {-200309, "", 306}, {4872, 4869}},
        {u"20MHzTimebase", u"100kHzTimebase", 0, 2e7, {-200308, "", 313}, {4872, 4867}},
        // An external master with its rate left open: a user timebase rate cannot be divided.
        {u"PFI2", u"MasterTimebase", 0, 1e6, {-200132, "", 332}, {5269, 4867, 4869}},
        {u"20MHzTimebase", u"MasterTimebase", 7, 0, {-200173, "", 436}, {4869, 5269}},
        // 20 MHz / 300 kHz rounds to 67, not a board divisor.
        {u"20MHzTimebase", u"MasterTimebase", 0, 3e5, {-200173, "", 436}, {4869, 5269}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case line " << c.failure.line);
        fresh();
        setAsUser(masterSource(), tName(c.masterSource));
        setAsUser(source(), tName(c.source));
        if (c.userDivisor != 0) setAsUser(divisor(), c.userDivisor);
        if (c.userRate != 0) setAsUser(rate(), c.userRate);
        verify(1);
        // All cases share one source file, so its name is filled in here and the field in the
        // table is not used.
        expectFailure({c.failure.code, "tMasterTimebaseSubExpert", c.failure.line});
        EXPECT_EQ(listedAttributes(), c.listed);
        // Counts the timebase route alone. The master route is handled by the earlier step and is
        // not part of this check.
        EXPECT_EQ(compileCount(mExpert->getSourceRoute()), 0u);
    }
}

// The same missing name is reported differently depending on where the divisor came from: -200308
// when it was handed in and -200309 when the user set it.
TEST_P(MasterTimebase, ADivisorWithoutMasterNameFailsByWhoChoseIt) {
    // The list ends with null and holds just the undivided name, so divisor 200, otherwise valid
    // for the board, finds no terminal.
    const char16_t* const shortNames[] = {u"MasterTimebase", nullptr};
    nQVELRLP100::tModelTimingRecord timing = mTiming;
    timing.masterTimebaseNames = shortNames;

    fresh(&timing);
    verify(200);  // the handed-in divisor
    expectFailure({-200308, "tMasterTimebaseSubExpert", 364});

    fresh(&timing);
    setAsUser(divisor(), 200u);
    verify(1);
    expectFailure({-200309, "tMasterTimebaseSubExpert", 358});
    EXPECT_EQ(compileCount(mExpert->getSourceRoute()), 0u);
}

// With the onboard source, a user master rate is a claim to be checked. 1e7 contradicts 2e7 and
// fails with the user's value left in place, while 2e7 + 5e-8 is within tolerance and is coerced
// to exactly 2e7.
TEST_P(MasterTimebase, AMasterRateTheTaskAskedForMustBeTheOnboardOne) {
    setAsUser(mExpert->getMasterRateAttribute(), 1e7);
    mExpert->routeMasterTimebase(mStatus);
    expectFailure({-200307, "tMasterTimebaseSubExpert", 198});
    // Names the master source (4931) and then the master rate (5269), the two settings that
    // disagree.
    EXPECT_EQ(listedAttributes(), (std::vector<uint32_t>{4931, 5269}));
    EXPECT_EQ(mExpert->getMasterRateAttribute().peekCoercedValue(), 1e7);

    fresh();
    setAsUser(mExpert->getMasterRateAttribute(), 2e7 + 5e-8);
    mExpert->routeMasterTimebase(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getMasterRateAttribute().peekCoercedValue(), 2e7);
}

// An external master is routed as named, but its default rate is not believed, so the nominal rate
// is unknown. Once the user gives 1e7 it can be divided: 1e7 / 200 = 5e4.
TEST_P(MasterTimebase, AnExternalMasterRunsAtTheUserRateOrAnUnknownOne) {
    setAsUser(masterSource(), tName(u"PFI2"));
    mExpert->routeMasterTimebase(mStatus);
    EXPECT_EQ(compiledRoute(mExpert->getMasterSourceRoute()),
              (tCompiledRoute{u"PFI2", {u"MasterTimebase"}, 0}));
    EXPECT_FALSE(mExpert->getNominalRate(mStatus).isKnown());

    fresh();
    setAsUser(masterSource(), tName(u"PFI2"));
    setAsUser(mExpert->getMasterRateAttribute(), 1e7);
    mExpert->routeMasterTimebase(mStatus);
    EXPECT_EQ(mExpert->getNominalRate(mStatus).value, 1e7);
    // Calls the sub-expert directly because the fixture's verify would route the master a second
    // time.
    mExpert->verify(200, kDestination, mStatus, 0, 0);
    EXPECT_EQ(mExpert->getRate(mStatus).value, 5e4);
}

TEST_P(MasterTimebase, AnExternalSampleClockTakesTheMasterWhateverTheUserSet) {
    setAsUser(source(), tName(u"PFI3"));
    // With an external sample clock the user's PFI3 and the divisor of 200 are both dropped, and
    // the timebase runs undivided at the master's 2e7.
    verify(200, 1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(source().peekCoercedValue().str(), u"/Dev1/MasterTimebase");
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
              (tCompiledRoute{u"MasterTimebase", {kDestination}, 0}));
    EXPECT_EQ(mExpert->getRate(mStatus).value, 2e7);
}

// Same source and divisor as in the test above, but without the external sample clock. The user's
// terminal is kept, the divisor does not change the route, and the rate is unknown because nothing
// states it.
TEST_P(MasterTimebase, AnotherTerminalIsRoutedAsItIs) {
    setAsUser(source(), tName(u"PFI3"));
    verify(200);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
              (tCompiledRoute{u"PFI3", {kDestination}, 0}));
    EXPECT_FALSE(mExpert->getRate(mStatus).isKnown());
}

TEST_P(MasterTimebase, AnswersExportsAndListsItsRoutes) {
    auto& edge = mExpert->getSourceRoute()->getPolarityAttribute();
    EXPECT_EQ(mExpert->getAttributePtr(4931, mStatus), &masterSource());
    EXPECT_EQ(mExpert->getAttributePtr(4872, mStatus), &source());
    EXPECT_EQ(mExpert->getAttributePtr(6380, mStatus), &edge);
    EXPECT_EQ(mExpert->getAttributePtr(4867, mStatus), &rate());
    EXPECT_EQ(mExpert->getAttributePtr(4869, mStatus), &divisor());
    EXPECT_EQ(mExpert->getAttributePtr(5269, mStatus), &mExpert->getMasterRateAttribute());
    EXPECT_EQ(mExpert->getAttributePtr(4932, mStatus), nullptr);

    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportAttributes(writer, mStatus);
    // Export order is part of the expected bytes: master rate, master source, rate, divisor, edge
    // and source.
    EXPECT_EQ(writer.bytes(), exportedBytes(mExpert->getMasterRateAttribute(), masterSource(),
                                            rate(), divisor(), edge, source()));

    // This call compiles both routes, so both IDs can be read below.
    verify(200);
    const uint32_t master = routeID(mExpert->getMasterSourceRoute());
    const uint32_t timebase = routeID(mExpert->getSourceRoute());
    mExpert->addCommitControlOperations(mAdder, mStatus);
    mExpert->addUncommitControlOperations(mAdder, mStatus);
    // Commit goes from the master to the timebase that depends on it, and uncommit runs in
    // reverse, so the dependent route is undone before the one that feeds it.
    EXPECT_EQ(mAdder.items,
              (std::vector<Op>{{master, 1}, {timebase, 1}, {timebase, 4}, {master, 4}}));
}

INSTANTIATE_TEST_SUITE_P(
    OlderBoards, MasterTimebase,
    ::testing::ValuesIn(boardsWithTimebase(tMasterTimebaseSubExpert::kClassName)), boardName);

// ---- both -----------------------------------------------------------------------------------

TEST(TimebaseSubExpertClasses, TheAbstractBaseCannotBeCreated) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(tTimebaseSubExpert::kClassName, status);
    // Stops the test here if the lookup fails, since the next line calls through the pointer.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->newInstance(status), nullptr);
    EXPECT_EQ(status, -88306);
}

}  // namespace
}  // namespace nQVELRU_TEST
