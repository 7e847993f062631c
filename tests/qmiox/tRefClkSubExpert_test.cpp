// The reference clock of the newer boards: source and rate decisions, the two routes, and the
// -200735 and -200744 paths.
#include "qmiox/tRefClkSubExpert.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qstat/tStatus2Description.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tRefClkSubExpert;

// Picks the boards whose timing record has a nonzero referenceClockFlag, in table order. The
// result is the parameter list of the suite below, so a board added to the table with that flag
// set is tested without a change here.
std::vector<const tDeviceModelRecord*> boardsWithReferenceClock() {
    std::vector<const tDeviceModelRecord*> out;
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (model->timing->referenceClockFlag != 0) out.push_back(model);
    return out;
}

class RefClk : public tRouteTestFixture,
               public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tRouteTestFixture::SetUp();
        fresh();
    }
    // The expert is built on the base fixture's facade and utilities, so it has to be destroyed
    // while they still stand.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();  // its description holds brokered reportables
        tRouteTestFixture::TearDown();
    }
    void fresh() {
        mStatus.clear();
        // Assigning alone would build the second expert while the first still held its routes. The
        // explicit reset keeps the two from overlapping on the same facade.
        mExpert.reset();
        mExpert = std::make_unique<tRefClkSubExpert>(&mFacade, &mUtilities, &kDev1,
                                                     GetParam()->timing, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        // Tests start from these defaults: an empty source name, which verify() takes for the
        // onboard reference, and a rate of 10 MHz that no user asked for.
        source().setDefault(u"", mStatus);
        rate().setDefault(1e7, mStatus);
    }
    nQEXP200::tAttribute<tName>& source() {
        return mExpert->getSourceRoute()->getSourceAttribute();
    }
    nQEXP200::tAttribute<double>& rate() { return mExpert->getRateAttribute(); }

    std::unique_ptr<tRefClkSubExpert> mExpert;
};

// The source decides the rate, and the rate decides the rate terminal. PFI0 has no rate of its
// own, so the user's rate stands: 12 MHz matches no terminal and only the source is routed, while
// 20 MHz gives 20MHzRefClockRate.
TEST_P(RefClk, SourcesGiveTheirRateAndItsRateTerminal) {
    const struct {
        const char16_t* source;
        double userRate;  // 0: left at the default
        double rate;
        const char16_t* routedSource;
        const char16_t* rateTerminal;  // null: the rate route is not made
    } cases[] = {
        {u"", 0, 1e7, u"10MHzRefClock", u"10MHzRefClockRate"},
        {u"OnboardClock", 0, 1e7, u"10MHzRefClock", u"10MHzRefClockRate"},
        {u"onboardclock", 0, 1e7, u"10MHzRefClock", u"10MHzRefClockRate"},
        {u"PXI_Clk10", 0, 1e7, u"PXI_Clk10", u"10MHzRefClockRate"},
        {u"10MHzRefClock", 0, 1e7, u"10MHzRefClock", u"10MHzRefClockRate"},
        {u"/Dev1/20MHzRefClock", 0, 2e7, u"/Dev1/20MHzRefClock", u"20MHzRefClockRate"},
        {u"PFI0", 12e6, 12e6, u"PFI0", nullptr},
        {u"PFI0", 2e7, 2e7, u"PFI0", u"20MHzRefClockRate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case rate " << c.rate);
        // Compile counts and attribute states would carry over from the case before.
        fresh();
        mFacade.setAttributeAsUser(source(), tName(c.source), mStatus);
        // A zero is skipped rather than written, since writing it would turn the untouched default
        // into a requested rate, which verify() compares with the source's rate.
        if (c.userRate != 0) mFacade.setAttributeAsUser(rate(), c.userRate, mStatus);
        mExpert->verify(mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(rate().peekCoercedValue(), c.rate);
        EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
                  (tCompiledRoute{c.routedSource, {u"RefClock"}, 0}));
        if (c.rateTerminal == nullptr)
            EXPECT_EQ(compileCount(mExpert->getRateRoute()), 0u);
        else
            EXPECT_EQ(compiledRoute(mExpert->getRateRoute()),
                      (tCompiledRoute{c.rateTerminal, {u"RefClockRate"}, 0}));
    }
}

TEST_P(RefClk, NoneRoutesNoneAndReleasesTheRateRoute) {
    mExpert->verify(mStatus);  // first the onboard reference, with both routes
    ASSERT_EQ(compileCount(mExpert->getRateRoute()), 1u);
    // Clearing the mark here lets the check below show that the second verify() sets it again when
    // the rate route is given up.
    mExpert->getRateRoute()->setDirty(0);
    mFacade.setAttributeAsUser(source(), tName(u"None"), mStatus);
    mExpert->verify(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
              (tCompiledRoute{u"None", {u"RefClock"}, 0}));
    EXPECT_EQ(mExpert->getRateRoute()->getDirty(), 1u);
    EXPECT_EQ(mFacade.reservedIDs().size(), 1u);  // the source route's alone
}

// The 10 MHz default does not count as a rate for PFI0, because no user set it. verify() stops
// before either route is compiled and leaves the coerced rate at 0.
TEST_P(RefClk, AnExternalReferenceWithoutARateFails) {
    mFacade.setAttributeAsUser(source(), tName(u"PFI0"), mStatus);
    mExpert->verify(mStatus);
    EXPECT_EQ(mStatus.code, -200735);
    EXPECT_STREQ(mStatus.getSourceFile(), "tRefClkSubExpert");
    EXPECT_EQ(mStatus.getLine(), 210u);
    EXPECT_EQ(rate().peekCoercedValue(), 0.0);
    EXPECT_EQ(compileCount(mExpert->getSourceRoute()), 0u);
    EXPECT_EQ(compileCount(mExpert->getRateRoute()), 0u);
    const auto* description = mStatus.getDescription();
    ASSERT_NE(description, nullptr);
    // Only the kinds are compared, but in order, so adding, dropping or moving a description item
    // fails here.
    std::vector<uint32_t> kinds;
    for (const auto& item : description->getItems()) kinds.push_back(item.kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{43, 25, 43, 25}));
}

// A rate the user requested must agree with the one the source implies. The status line tells
// which source group refused it: 181 for the empty name and OnboardClock, 192 for the 10 MHz
// terminals, 201 for the 20 MHz one.
TEST_P(RefClk, ARequestedRateOtherThanTheSourcesFails) {
    const struct {
        const char16_t* source;
        double requested;
        uint32_t line;  // 0: accepted
    } cases[] = {
        {u"", 2e7, 181},
        {u"OnboardClock", 1e6, 181},
        {u"PXI_Clk10", 2e7, 192},
        {u"10MHzRefClock", 1.1e7, 192},
        {u"20MHzRefClock", 1e7, 201},
        {u"PXI_Clk10", 1e7 + 5e-8, 0},
        {u"20MHzRefClock", 2e7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case line " << c.line);
        fresh();
        mFacade.setAttributeAsUser(source(), tName(c.source), mStatus);
        mFacade.setAttributeAsUser(rate(), c.requested, mStatus);
        // The comparison applies to this state only; the last part of the test reaches another
        // state and is not refused.
        ASSERT_EQ(rate().getState(), nQEXP200::iAttribute::kStateRequested);
        mExpert->verify(mStatus);
        if (c.line == 0) {
            EXPECT_EQ(mStatus.code, 0);
            EXPECT_EQ(compileCount(mExpert->getRateRoute()), 1u);
            continue;
        }
        EXPECT_EQ(mStatus.code, -200744);
        EXPECT_STREQ(mStatus.getSourceFile(), "tRefClkSubExpert");
        EXPECT_EQ(mStatus.getLine(), c.line);
        // A refused request stays as the user gave it and is not replaced by the source's rate.
        EXPECT_EQ(rate().peekCoercedValue(), c.requested);
        EXPECT_EQ(compileCount(mExpert->getSourceRoute()), 0u);
        EXPECT_EQ(compileCount(mExpert->getRateRoute()), 0u);
    }
    // A rate the attribute's own setter wrote is not compared: the source's rate wins.
    fresh();
    mFacade.setAttributeAsUser(source(), tName(u"PXI_Clk10"), mStatus);
    rate().setUserDesiredValue(2e7, mStatus);
    ASSERT_EQ(rate().getState(), nQEXP200::iAttribute::kStateUserSet);
    mExpert->verify(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(rate().peekCoercedValue(), 1e7);
}

// The match is not exact: a difference of 5e-8 is accepted on either side, while 1e-6 is already
// too much. Doubles near 1e7 are about 2e-9 apart, so both offsets survive the addition.
TEST_P(RefClk, RateTerminalsWithinTheTolerance) {
    const struct {
        double rate;
        const char16_t* terminal;
    } cases[] = {
        {1e7, u"10MHzRefClockRate"},
        {1e7 + 5e-8, u"10MHzRefClockRate"},
        {2e7 - 5e-8, u"20MHzRefClockRate"},
        {1e7 + 1e-6, nullptr},
        {1.5e7, nullptr},
        {0.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const char16_t* found = mExpert->findRateTerminal(c.rate, mStatus);
        if (c.terminal == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(std::u16string(found != nullptr ? found : u"(null)"), c.terminal);
    }
    // A status that already holds an error gives null even for 1e7, which matched above.
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_EQ(mExpert->findRateTerminal(1e7, failed), nullptr);

    // Only the count is changed in this copy, so the null below shows that the search is bounded
    // by the count. The copy is declared before the expert that points to it and so outlives it.
    nQVELRLP100::tModelTimingRecord none = *GetParam()->timing;
    none.referenceRateCount = 0;
    nQSTAT100::tStatus2 status;
    tRefClkSubExpert withoutRates(&mFacade, &mUtilities, &kDev1, &none, status);
    EXPECT_EQ(withoutRates.findRateTerminal(1e7, status), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BoardsWithAReferenceClock, RefClk,
                         ::testing::ValuesIn(boardsWithReferenceClock()), boardName);

}  // namespace
}  // namespace nQVELRU_TEST
