// Objects that refer to others whose life they do not control: each borrowed object goes
// first, then the survivor is used. It answers soundly or with an error; the sanitizers see no
// read of freed memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tMasterTimebaseSubExpert.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tRouteExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "support/tChannelChain.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tRouteExpert;

// The first board whose timing record exists and has the reference clock flag set. The record is
// tested before it is read because a model may have none. The caller uses the result without a
// check, so the table must hold at least one such board.
const nQVELRLP100::tDeviceModelRecord* boardWithReferenceClock() {
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (model->timing != nullptr && model->timing->referenceClockFlag != 0) return model;
    return nullptr;
}

// One row: what borrows, built over a borrowed object that dies before it is used.
struct tLifetimeCase {
    // Serves as the trace text and also selects the branch that builds the borrower, so both
    // spellings must agree; an unmatched name falls into the edge trigger branch.
    const char* borrower;
    // Shown only when building the borrower fails.
    const char* borrowed;
};

// The borrowers are all built on the same facade, utilities and parameter block, which outlive
// them; the one thing taken away early is the device.
class Lifetimes : public tRouteTestFixture {
  protected:
    // A device GUID of the caller's that goes before the borrower is used.
    std::unique_ptr<nQOBJ100::tGUID> callersDevice() {
        // A heap copy of its own, so freeing it really ends the storage and a borrower that kept
        // the address reads freed memory, which a sanitizer reports.
        return std::make_unique<nQOBJ100::tGUID>(kDev1);
    }
};

// Each row builds one kind of borrower over a device on the heap, frees the device and then uses
// the borrower. A success shows that the identifier was copied while it was still there.
TEST_F(Lifetimes, TheCallersDeviceGoesFirst) {
    const tName destination(u"ai/StartTrigger");
    const tLifetimeCase cases[] = {
        {"bare route", "device GUID"},
        {"input route", "device GUID"},
        {"output route", "device GUID"},
        {"timebase sub-expert", "device GUID"},
        {"reference clock sub-expert", "device GUID"},
        {"edge trigger", "device GUID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.borrower);
        mStatus.clear();
        // A std::string, so the comparisons below look at the text and not at pointers.
        std::string which = c.borrower;
        auto device = callersDevice();
        // Filled in by the chosen branch and called after the device is gone. It captures locals
        // by reference, so it must run within the same pass of the loop.
        std::function<void(nQSTAT100::tStatus2&)> use;
        // The owners are declared outside the branches, since the borrower has to live on after
        // its branch ends.
        std::unique_ptr<tRouteExpert> route;
        std::unique_ptr<nQVELX100::tOutputRouteExpert> output;
        std::unique_ptr<nQVELX100::tRefClkSubExpert> refClk;
        std::unique_ptr<nQVELX100::tEdgeTriggerExpert> trigger;
        auto timebase = createByName<nQVELX100::tTimebaseSubExpert>(
            nQVELX100::tMasterTimebaseSubExpert::kClassName);
        if (which == "bare route") {
            route = std::make_unique<tRouteExpert>();
            route->initialize(&mFacade, &mUtilities, device.get(), &mParameterBlock, mStatus);
            use = [&](auto& s) { route->setRoute(u"PFI0", destination, 0, s); };
        } else if (which == "input route") {
            auto input = std::make_unique<nQVELX100::tInputRouteExpert>(
                &mFacade, &mUtilities, device.get(), 6226, &mParameterBlock, mStatus, 1);
            // The source is set before the device goes, so the later call has a complete route to
            // make and does not stop for want of a source.
            input->getSourceAttribute().setDefault(u"PFI1", mStatus);
            // The raw pointer is captured by value because the owner is moved away just below and
            // its local variable ends with this branch. It stays valid as the object itself does
            // not move.
            use = [&, raw = input.get()](auto& s) {
                // Fails only if the source is reported as default while the status is an error.
                // Whether it counts as default is not the point here.
                EXPECT_FALSE(raw->isDefaultSource(s) && s.code < 0);
                raw->routeSource(destination, 0, s);
            };
            route = std::move(input);
        } else if (which == "output route") {
            output = std::make_unique<nQVELX100::tOutputRouteExpert>();
            output->initialize(&mFacade, &mUtilities, device.get(), 5719, &mParameterBlock,
                               mStatus);
            // One terminal in the list, so the export has a destination and really uses the
            // device.
            output->getOutputTerminalsAttribute().setDefault({tName(u"PFI5")}, mStatus);
            use = [&](auto& s) { output->exportSignal(destination, 0, s, nullptr); };
        } else if (which == "timebase sub-expert") {
            const auto* timing =
                boardsWithTimebase(nQVELX100::tMasterTimebaseSubExpert::kClassName).front()->timing;
            timebase->initialize(&mFacade, &mUtilities, device.get(), timing, &mParameterBlock,
                                 mStatus);
            // The source attribute is reached through the concrete class, while the call under
            // test goes through the common interface.
            auto* master =
                nQOBJ100::checkedCast<nQVELX100::tMasterTimebaseSubExpert>(timebase.get());
            master->getSourceRoute()->getSourceAttribute().setDefault(u"MasterTimebase", mStatus);
            use = [&](auto& s) { timebase->getExpectedRate(s); };
        } else if (which == "reference clock sub-expert") {
            refClk = std::make_unique<nQVELX100::tRefClkSubExpert>(
                &mFacade, &mUtilities, device.get(), boardWithReferenceClock()->timing, mStatus);
            refClk->getSourceRoute()->getSourceAttribute().setDefault(u"PXI_Clk10", mStatus);
            // 1e7 is 10 MHz, the rate of the PXI_Clk10 line chosen as the source, so the verify
            // finds a matching pair.
            refClk->getRateAttribute().setDefault(1e7, mStatus);
            use = [&](auto& s) { refClk->verify(s); };
        } else {
            // Here the device is passed by reference and not by pointer. Its address could be kept
            // just the same, so this row is needed too.
            trigger = std::make_unique<nQVELX100::tEdgeTriggerExpert>(
                &mFacade, &mUtilities, *device, &mParameterBlock, 5011, 1412, 5127, 5124, mStatus);
            // Type, source and polarity are all given, so the verify goes through its routing work
            // and does not end early on a missing setting.
            trigger->getTriggerTypeAttribute().setDefault(nQVELX100::kTriggerTypeDigitalEdge,
                                                          mStatus);
            trigger->getInputRouteExpert().getSourceAttribute().setDefault(u"PFI3", mStatus);
            trigger->getInputRouteExpert().getPolarityAttribute().setDefault(10280, mStatus);
            use = [&](auto& s) {
                nQEXP200::tAttribute<int32_t> timingType{4935};
                timingType.setDefault(10388, s);
                trigger->verify(timingType, u"Software", destination, destination, s);
            };
        }
        // A borrower that was not built properly would make the later result meaningless, so the
        // test stops here.
        ASSERT_EQ(mStatus.code, 0) << c.borrowed;
        // The borrower's destructor, at the end of this pass, also runs without the device.
        device.reset();  // the borrowed object goes first

        nQSTAT100::tStatus2 status;
        use(status);
        // The terminal utilities qualify on the device the borrower was given: Dev1.
        EXPECT_EQ(status.code, 0);
        status.clear();
        mStatus.clear();
    }
}

// The route is initialized with a parameter block that is freed before the first routing. Whatever
// the route needs from the block has to be taken during initialize.
TEST_F(Lifetimes, ARoutesParameterBlockMayGoFirst) {
    auto block = std::make_unique<nQVELX100::tRTXRouteSpecifierStrategyParamBlock>();
    tRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, block.get(), mStatus);
    block.reset();
    route.setRoute(u"PFI0", u"ai/StartTrigger", 0, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The compiled route is inspected too: a success code alone would not show that the right
    // source was used.
    EXPECT_EQ(compiledRoute(&route).source, u"PFI0");
}

// Parent and child of a channel chain, each destroyed first: the survivor's query along the
// chain ends where the chain now ends.
TEST_F(Lifetimes, EitherEndOfAChannelChainMayGoFirst) {
    // The facade and the log are declared outside the loop, so they outlive both experts in either
    // order of destruction.
    tChannelTaskFacade facade;
    tChainLog log;
    const tName channel(u"Dev1/ai0");
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent first" : "child first");
        auto parent = std::make_unique<tLinkChannelExpert>("parent", &log);
        auto child = std::make_unique<tLinkChannelExpert>("child", &log);
        nQSTAT100::tStatus2 status;
        parent->initialize(channel, facade, nullptr, status);
        // The link is made from both sides: the parent learns of the child here, the child of the
        // parent by its own initialize. Each side must therefore be undone when the other end
        // goes.
        parent->setChildChannelExpert(*child, status);
        child->initialize(channel, facade, parent.get(), status);
        ASSERT_EQ(child->getParentChannelExpert(), parent.get());

        int32_t broker = 0;
        const nQOBJ100::tClass* scaler =
            nQOBJ100::tClass::forName("nQVELX100::tChannelExpertScaler", broker);
        // The class has to be known; otherwise a null from the queries below could mean an unknown
        // class and not the end of the chain.
        ASSERT_NE(scaler, nullptr);
        if (parentFirst) {
            parent.reset();
            // The dying parent has to clear the pointer in its child. The query then stops at the
            // child and answers null, which is an ordinary end of the chain and no error.
            EXPECT_EQ(child->getParentChannelExpert(), nullptr);
            EXPECT_EQ(child->queryChannelExpertInterfaceChainToParent(*scaler, status), nullptr);
        } else {
            child.reset();
            // The same in the other direction: the child's destruction clears the pointer held by
            // its parent.
            EXPECT_EQ(parent->getChildChannelExpert(), nullptr);
            EXPECT_EQ(parent->queryChannelExpertInterfaceChainToChild(*scaler, status), nullptr);
        }
        EXPECT_EQ(status.code, 0);
    }
}

// The scalers up and down a chain of scaling channels, each destroyed first: the survivor
// scales with its own stages and hands on to no one.
TEST_F(Lifetimes, EitherScalerOfAScalingChainMayGoFirst) {
    tChannelTaskFacade facade;
    tChainLog log;
    const tName channel(u"Dev1/ai0");
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper first" : "lower first");
        // The factors 2 and 10 differ so that each result tells which stages ran: 1 through both
        // gives 1 * 2 * 10 = 20.
        auto upper = std::make_unique<tLinearScalingChannelExpert>("upper", &log, 2, 0);
        auto lower = std::make_unique<tLinearScalingChannelExpert>("lower", &log, 10, 0);
        nQSTAT100::tStatus2 status;
        upper->initialize(channel, facade, nullptr, status);
        upper->setChildChannelExpert(*lower, status);
        lower->initialize(channel, facade, upper.get(), status);
        // Both bound: the lower one's primary at initialize, the upper one's secondary on its
        // first scaling.
        EXPECT_EQ(upper->scale(1.0, 0, 0, 1, nullptr, status), 20.0);
        // Both links must exist before one end is destroyed, or the null checks below would pass
        // without any link having been cleared.
        ASSERT_NE(upper->getSecondaryScaler(), nullptr);
        ASSERT_NE(lower->getPrimaryScaler(), nullptr);
        if (upperFirst) {
            upper.reset();
            EXPECT_EQ(lower->getPrimaryScaler(), nullptr);
            // The lower stage alone undoes its factor: 20 / 10 = 2. Had the call gone on to the
            // upper stage, the result would be 1.
            EXPECT_EQ(lower->scale(20.0, 0, 1, 1, nullptr, status), 2.0);
        } else {
            lower.reset();
            EXPECT_EQ(upper->getSecondaryScaler(), nullptr);
            // The upper stage alone gives 1 * 2 = 2; the 20 from before would mean that the
            // destroyed lower stage still took part.
            EXPECT_EQ(upper->scale(1.0, 0, 0, 1, nullptr, status), 2.0);
        }
        // Losing a neighbour is not an error: the survivor scales with what it has and the status
        // stays at 0.
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
