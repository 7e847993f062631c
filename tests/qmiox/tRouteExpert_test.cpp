/*
 * Drives the route classes from the strategy factory up to the inverting input routes, and checks
 * what reaches the routing library. A route is initialized with the fixture's facade, utilities,
 * device and parameter block, is then given its names directly or through its attributes, and
 * passes them through its strategy to a route specifier. The tests read that specifier back with
 * tAccess: told() gives the settings received so far, compiled() those of the last compile. The
 * library's record is shared state, so loops that build a route per case reset it and add the
 * device again first. Errors stay in a status once set, which is why a check that follows an
 * expected failure uses a status of its own.
 */
#include "qmiox/tRouteExpert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/tRTXRouteSpecifierStrategy.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/tRouteTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tEdgeInvertableInputRouteExpert;
using nQVELX100::tInputRouteExpert;
using nQVELX100::tLevelInvertableInputRouteExpert;
using nQVELX100::tOutputRouteExpert;
using nQVELX100::tRouteExpert;
using tName = tRouteExpert::tName;
using tNames = std::vector<tName>;
using C = nQRTX220::testing::tSpecifierCall;
using Op = nQRTL100::tControlOperation;

// Copies the names into plain strings, keeping their order, so that a whole list can be compared
// with literals at once.
std::vector<std::u16string> texts(const std::vector<tName>& names) {
    std::vector<std::u16string> out;
    for (const auto& name : names) out.push_back(name.str());
    return out;
}

// A parameter block of the strategy family that selects no strategy of this library.
class tForeignParamBlock : public nQVELX100::iRouteSpecifierStrategyParamBlock {
    QVELRU_CLASS_FRAME()
};
QVELRU_DEFINE_CLASS_FRAME(tForeignParamBlock, nQVELX100::iRouteSpecifierStrategyParamBlock)

class RouteSpecifierStrategy : public tRouteTestFixture {};

// A positive status is a warning: it neither stops the factory nor gets lost, so 5 on entry is
// still 5 after success. A failure replaces the warning with -89000, but an error already present
// is kept, and the factory then makes nothing even for its own block.
TEST_F(RouteSpecifierStrategy, FactoryAnswersAStrategyOnlyForItsOwnParameterBlock) {
    tForeignParamBlock foreign;
    struct tCase {
        const char* what;
        nQVELX100::iRouteSpecifierStrategyParamBlock* block;
        int32_t statusOnEntry;
        bool made;
        int32_t statusOnExit;
    } cases[] = {
        {"own block", &mParameterBlock, 0, true, 0},
        {"own block over a warning", &mParameterBlock, 5, true, 5},
        {"no block", nullptr, 0, false, -89000},
        {"block of another class", &foreign, 0, false, -89000},
        {"another class over a warning", &foreign, 5, false, -89000},
        {"an error already held", &mParameterBlock, -7, false, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nQSTAT100::tStatus2 status;
        status.code = c.statusOnEntry;
        nQVELX100::iRouteSpecifierStrategy* strategy =
            nQVELX100::createRouteSpecifierStrategy(c.block, status);
        EXPECT_EQ(strategy != nullptr, c.made);
        EXPECT_EQ(status.code, c.statusOnExit);
        if (strategy != nullptr) {
            // The returned pointer has the interface type, so the cast is what shows which
            // strategy was made.
            EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tRTXRouteSpecifierStrategy>(strategy),
                      nullptr);
        }
        // The caller owns what the factory returns. Deleting null, as in the failing cases, does
        // nothing.
        delete strategy;
    }
}

// A failed initialize() does not disable the strategy itself. With a fresh status its calls still
// go through, and it is the library that refuses the compile. tRouteExpert behaves differently: it
// drops the strategy and refuses the operation itself.
TEST_F(RouteSpecifierStrategy, AFacadeWithoutARuntimeFailsAndTheLibraryJudgesLaterCalls) {
    nQEXP200::testing::tTaskFacade plainFacade;
    std::unique_ptr<nQVELX100::iRouteSpecifierStrategy> strategy(
        nQVELX100::createRouteSpecifierStrategy(&mParameterBlock, mStatus));
    ASSERT_NE(strategy, nullptr);
    strategy->initialize(&plainFacade, mStatus);
    EXPECT_EQ(mStatus.code, -89000);

    nQSTAT100::tStatus2 later;
    strategy->setSource(u"PFI0", later);
    strategy->compile(later);
    EXPECT_EQ(later.code, nQRTX220::testing::kRoutingMisused);
    // Nothing was compiled, so the source is read from what the specifier was told.
    EXPECT_EQ(tAccess::told(routeSpecifier(0)).source, u"PFI0");
}

TEST_F(RouteSpecifierStrategy, ForwardsEveryOperationToTheRouteSpecifier) {
    std::unique_ptr<nQVELX100::iRouteSpecifierStrategy> strategy(
        nQVELX100::createRouteSpecifierStrategy(&mParameterBlock, mStatus));
    strategy->initialize(&mFacade, mStatus);
    strategy->setDefaultDevice(kDev1, mStatus);
    strategy->setSource(u"PFI1", mStatus);
    strategy->setDestinations({u"PFI2", u"PFI3"}, mStatus);
    strategy->setSignalModifiers(2, mStatus);
    // The three attribute ids differ so that a call forwarded to the wrong setter shows up in the
    // checks below.
    strategy->attachAttributeToPolarity(11, mStatus);
    strategy->attachAttributeToSource(12, mStatus);
    strategy->attachAttributeToDestination(13, mStatus);
    strategy->setErrorOnIdenticalTerminals(1, mStatus);
    strategy->compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(strategy->expectsControlOperations(mStatus), 1u);
    // The first number is the id the compile reserved, the second tells commit (1) from uncommit
    // (4). Both operations therefore name the same id.
    EXPECT_EQ(strategy->getCommitControlOperation(mStatus), (Op{1, 1}));
    EXPECT_EQ(strategy->getUncommitControlOperation(mStatus), (Op{1, 4}));
    const auto& compiled = tAccess::compiled(routeSpecifier(0));
    EXPECT_EQ(compiled.defaultDevice, kDev1);
    EXPECT_EQ(compiled.source, u"PFI1");
    EXPECT_EQ(compiled.destinations, (std::vector<std::u16string>{u"PFI2", u"PFI3"}));
    EXPECT_EQ(compiled.signalModifiers, 2u);
    EXPECT_EQ(compiled.polarityAttribute, 11);
    EXPECT_EQ(compiled.sourceAttribute, 12);
    EXPECT_EQ(compiled.destinationAttribute, 13);
    // Releasing gives the reserved id back to the facade, which the check on reservedIDs() shows.
    strategy->release(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mFacade.reservedIDs().empty());
}

// ---- the bare route -----------------------------------------------------------------------

class RouteExpert : public tRouteTestFixture {};

// The two failures come from different places. A null block is refused by the route with -50150,
// while a foreign block gets as far as the factory, whose -89000 is passed on.
TEST_F(RouteExpert, InitializationWithoutAUsableParameterBlockLeavesNoStrategy) {
    {
        tRouteExpert route;
        route.initialize(&mFacade, &mUtilities, &kDev1, nullptr, mStatus);
        EXPECT_EQ(mStatus.code, -50150);
        EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/tRouteExpert");
        EXPECT_EQ(mStatus.getLine(), 77u);
        EXPECT_EQ(route.getStrategy(), nullptr);
        // The device and the utilities are stored even though initialization failed; only the
        // strategy stays null.
        EXPECT_EQ(route.getDevice(), kDev1);
        EXPECT_EQ(route.getTerminalUtilities(), &mUtilities);
    }
    {
        tForeignParamBlock foreign;
        nQSTAT100::tStatus2 status;
        tRouteExpert route;
        route.initialize(&mFacade, &mUtilities, &kDev1, &foreign, status);
        EXPECT_EQ(status.code, -89000);
        EXPECT_EQ(route.getStrategy(), nullptr);
        // Nothing reaches the library, not even with a fresh status: every operation of a
        // route whose initialize failed is refused.
        nQSTAT100::tStatus2 later;
        route.addCommitControlOperations(mAdder, later);
        EXPECT_EQ(later.code, -50004);
        EXPECT_EQ(later.getLine(), 152u);
        // Without this the -50004 from the call above would still be there, and the next check
        // would pass whatever setRoute() did.
        later.clear();
        route.setRoute(u"PFI0", u"PFI1", 0, later);
        EXPECT_EQ(later.code, -50004);
        EXPECT_TRUE(mAdder.items.empty());
    }
    // Covers both blocks above: neither failed initialization, nor the operations tried after the
    // second, made a call on a specifier.
    EXPECT_TRUE(nQRTX220::testing::specifierCalls().empty());
}

TEST_F(RouteExpert, SetRouteDescribesCompilesAndHandsOnItsControls) {
    tRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
    // Starts from a clean mark, so the 1 read below must come from setRoute().
    route.setDirty(0);
    route.setRoute(u"PFI0", u"ai/StartTrigger", 2, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(route.getDirty(), 1u);
    // The device is set once at initialization, and the compile comes last because it works on the
    // settings made before it.
    EXPECT_EQ(
        routeCalls(routeSpecifier(0)),
        (std::vector<C>{C::kInitialize, C::kSetDefaultDevice, C::kSetSource, C::kSetDestination,
                        C::kSetSignalModifiers, C::kSetErrorOnIdenticalTerminals, C::kCompile}));
    const auto& compiled = tAccess::compiled(routeSpecifier(0));
    EXPECT_EQ(compiled.defaultDevice, kDev1);
    EXPECT_EQ(compiled.source, u"PFI0");
    EXPECT_EQ(compiled.destinations, std::vector<std::u16string>{u"ai/StartTrigger"});
    EXPECT_EQ(compiled.signalModifiers, 2u);
    // The caller never asks for this: setRoute() turns on the refusal of identical terminals by
    // itself.
    EXPECT_EQ(compiled.errorOnIdenticalTerminals, 1u);

    // The list form works on the same specifier, and the new destinations replace the earlier one
    // instead of joining it.
    route.setRoute(u"PFI1", tNames{u"PFI2", u"PFI3"}, 0, mStatus);
    EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).destinations,
              (std::vector<std::u16string>{u"PFI2", u"PFI3"}));

    route.addCommitControlOperations(mAdder, mStatus);
    route.addUncommitControlOperations(mAdder, mStatus);
    // The id is still 1 after two compiles, so routing again did not leave a second reservation to
    // commit.
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{1, 1}, {1, 4}}));
}

// The inner scope ends the route's life without an explicit release, so the destructor has to give
// the reservation back.
TEST_F(RouteExpert, AGoneRouteGivesBackWhatItsRoutingReserved) {
    {
        tRouteExpert route;
        route.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
        route.setRoute(u"PFI0", u"ai/StartTrigger", 0, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        // Guards the last check: without a reservation here, an empty list after the scope would
        // prove nothing.
        EXPECT_FALSE(mFacade.reservedIDs().empty());
    }
    EXPECT_TRUE(mFacade.reservedIDs().empty());
}

// The names differ in case only and still count as the same terminal.
TEST_F(RouteExpert, IdenticalSourceAndDestinationAreRefusedByTheLibrary) {
    tRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
    route.setRoute(u"PFI0", u"pfi0", 0, mStatus);
    EXPECT_EQ(mStatus.code, -88331);
}

// With the library scripted to answer 0, the route has to ask before it adds. Having nothing to
// add is not an error, so the status stays 0.
TEST_F(RouteExpert, NothingIsAddedWhenTheLibraryExpectsNoControls) {
    nQRTX220::testing::scriptExpectsControlOperations(tSpecifierKind::kRoute, 0);
    tRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
    route.setRoute(u"PFI0", u"PFI1", 0, mStatus);
    route.addCommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mAdder.items.empty());
}

TEST_F(RouteExpert, NamesWhoseStorageFailedAreReportedAtTheirLines) {
    tRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, &mParameterBlock, mStatus);
    tName failed(u"PFI0");
    // The name keeps its object but reports that its storage failed. The route has to check for
    // this itself, because the constructor that takes the text has no status to report it in.
    nQSTR100::testing::forceAllocationFailed(failed);
    struct tCase {
        const char* what;
        int which;  // 0 source, 1 destination, 2 list source, 3 list element
        uint32_t line;
    } cases[] = {{"source", 0, 106},
                 {"destination", 1, 107},
                 {"list source", 2, 131},
                 {"list element", 3, 137}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh status for each case, as the error of the one before would otherwise stop the
        // next call or be mistaken for its result.
        nQSTAT100::tStatus2 status;
        if (c.which == 0) route.setRoute(failed, u"PFI1", 0, status);
        if (c.which == 1) route.setRoute(u"PFI1", failed, 0, status);
        if (c.which == 2) route.setRoute(failed, tNames{u"PFI1"}, 0, status);
        // The first element is good, so the failure is found only if the route checks beyond the
        // head of the list.
        if (c.which == 3) route.setRoute(u"PFI1", tNames{u"PFI2", failed}, 0, status);
        EXPECT_EQ(status.code, -50352);
        EXPECT_EQ(status.getLine(), c.line);
    }
    // None of them reached the library.
    EXPECT_EQ(tAccess::compileCount(routeSpecifier(0)), 0u);
}

// ---- the output route ---------------------------------------------------------------------

class OutputRouteExpert : public tRouteTestFixture {
  protected:
    static constexpr nQATTR100::tAttributeID kTerminals = 5719;
    // Sets the terminals as the attribute's default, which is its effective value as long as no
    // user value is set. exportSignal() then reads the list from the attribute, not from an
    // argument.
    void list(tOutputRouteExpert& route, const tNames& names) {
        route.getOutputTerminalsAttribute().setDefault(names, mStatus);
    }
};

TEST_F(OutputRouteExpert, InitializationAttachesTheAttributeAndPreparesTheTerminalOperation) {
    tOutputRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(route.getAttributePtr(kTerminals, mStatus), &route.getOutputTerminalsAttribute());
    // An id that belongs to another attribute gives null, so a caller can ask several routes in
    // turn.
    EXPECT_EQ(route.getAttributePtr(kTerminals + 1, mStatus), nullptr);
    EXPECT_EQ(route.getOutputTerminalsAttribute().getOwner(),
              static_cast<nQEXP200::iTaskFacade*>(&mFacade));
    // No route is compiled yet, so the id is looked up among the settings the specifier was told.
    // The output route attaches its attribute to the destination side, the input routes to the
    // source side.
    EXPECT_EQ(tAccess::told(routeSpecifier(0)).destinationAttribute, int32_t(kTerminals));
    const auto& operation = terminalOperation(0);
    EXPECT_EQ(tAccess::manager(operation), &mFacade);
    EXPECT_EQ(tAccess::told(operation).defaultDevice, kDev1);
    // The terminal operation is prepared along with the route but not compiled: whether it is
    // needed is known only when exportSignal() goes through the list.
    EXPECT_EQ(nQRTX220::testing::specifierCallKinds(tSpecifierKind::kTerminalOperation,
                                                    tAccess::serial(operation)),
              (std::vector<C>{C::kInitialize, C::kSetDefaultDevice, C::kSetWhatToDo}));

    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    // The same id was found above, so it is the error in the status that makes the answer null.
    EXPECT_EQ(route.getAttributePtr(kTerminals, failed), nullptr);
}

// The list is cleaned and written back before routing: {"", "PFI3"} becomes {"/Dev1/PFI3"} both in
// the attribute and in the compiled destinations.
TEST_F(OutputRouteExpert, ExportDropsEmptyNamesAndKeepsTheQualifiedOnes) {
    tOutputRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    list(route, {u"", u"PFI3"});
    // The last argument is the special terminal; null means that no listed name is to be singled
    // out.
    route.exportSignal(u"20MHzTimebase", 0, mStatus, nullptr);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(texts(route.getOutputTerminalsAttribute().peekCoercedValue()),
              std::vector<std::u16string>{u"/Dev1/PFI3"});
    const auto& compiled = tAccess::compiled(routeSpecifier(0));
    EXPECT_EQ(compiled.source, u"20MHzTimebase");
    EXPECT_EQ(compiled.destinations, std::vector<std::u16string>{u"/Dev1/PFI3"});
    // No special terminal was met: the terminal operation is released, not compiled.
    EXPECT_EQ(tAccess::compileCount(terminalOperation(0)), 0u);
    EXPECT_EQ(nQRTX220::testing::specifierCallKinds(tSpecifierKind::kTerminalOperation, 1).back(),
              C::kRelease);
    route.addCommitControlOperations(mAdder, mStatus);
    // The terminal operation reserved nothing, so the route has id 1 and adds the only operation.
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{1, 1}}));
}

TEST_F(OutputRouteExpert, AListedSpecialTerminalGoesToTheTerminalOperationFirst) {
    // On this device the two names mean one terminal. The list uses RTSI7 and the special name is
    // PXI_Trig7, so a comparison of the texts alone would not find the match.
    nQRTX220::testing::addTerminalAlias(kDev1, u"RTSI7", u"PXI_Trig7");
    tOutputRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    list(route, {u"PFI3", u"RTSI7", u"PFI4"});
    const tName special(u"PXI_Trig7");
    route.exportSignal(u"10MHzRefClock", 2, mStatus, &special);
    ASSERT_EQ(mStatus.code, 0);
    // The special terminal stays listed, qualified, but is not routed.
    EXPECT_EQ(texts(route.getOutputTerminalsAttribute().peekCoercedValue()),
              (std::vector<std::u16string>{u"/Dev1/PFI3", u"/Dev1/RTSI7", u"/Dev1/PFI4"}));
    EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).destinations,
              (std::vector<std::u16string>{u"/Dev1/PFI3", u"/Dev1/PFI4"}));
    EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).signalModifiers, 2u);
    const auto& operation = terminalOperation(0);
    // The operation is compiled with the name passed as special, not with the spelling found in
    // the list.
    EXPECT_EQ(tAccess::compiled(operation).terminal, u"PXI_Trig7");
    EXPECT_EQ(tAccess::compiled(operation).whatToDo, 0u);

    // The terminal operation reserved id 1 and the route id 2; the operation comes first.
    route.addCommitControlOperations(mAdder, mStatus);
    route.addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{1, 1}, {2, 1}, {1, 4}, {2, 4}}));
}

TEST_F(OutputRouteExpert, AFailedSourceOrAFacadeWithoutARuntimeStopsTheRoute) {
    {
        tOutputRouteExpert route;
        route.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
        list(route, {u"PFI3"});
        // The list is good and only the source has failed, so the error comes from the check on
        // the source.
        tName failed(u"ai/SampleClock");
        nQSTR100::testing::forceAllocationFailed(failed);
        route.exportSignal(failed, 0, mStatus, nullptr);
        EXPECT_EQ(mStatus.code, -50352);
        EXPECT_EQ(mStatus.getLine(), 273u);
        EXPECT_EQ(tAccess::compileCount(routeSpecifier(0)), 0u);
    }
    {
        nQEXP200::testing::tTaskFacade plainFacade;
        // mStatus still holds the error of the first block and would hide the result of this
        // initialization.
        nQSTAT100::tStatus2 status;
        tOutputRouteExpert route;
        route.initialize(&plainFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, status);
        EXPECT_EQ(status.code, -89000);
        // The terminal operation exists as an object but was never bound to a manager, since
        // initialization stopped at the facade.
        EXPECT_EQ(tAccess::manager(terminalOperation(0)), nullptr);
    }
}

TEST_F(OutputRouteExpert, ExportsItsAttributesUserValue) {
    tOutputRouteExpert route;
    route.initialize(&mFacade, &mUtilities, &kDev1, kTerminals, &mParameterBlock, mStatus);
    list(route, {u"PFI3"});
    nQOBJ100::tRecordingObjectWriter writer;
    route.exportAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_FALSE(writer.tape().empty());
    // The attribute's id leads the export. What follows it on the tape is not compared here.
    EXPECT_EQ(writer.tape().front(), nQOBJ100::tStreamValue::u32(kTerminals));
}

// ---- the input routes ---------------------------------------------------------------------

class InputRouteExpert : public tRouteTestFixture {
  protected:
    static constexpr nQATTR100::tAttributeID kSource = 4931;
    static constexpr nQATTR100::tAttributeID kEdge = 6380;
};

TEST_F(InputRouteExpert, ConstructionAttachesTheSourceAttribute) {
    // Unlike the bare and the output route, this one is initialized by its constructor, so the
    // status has to be checked straight after it. The last argument allows the onboard clock as a
    // source.
    tInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, &mParameterBlock, mStatus, 1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(route.getAttributePtr(kSource, mStatus), &route.getSourceAttribute());
    EXPECT_EQ(route.getAttributePtr(kSource + 1, mStatus), nullptr);
    EXPECT_EQ(route.getSourceAttribute().getOwner(), static_cast<nQEXP200::iTaskFacade*>(&mFacade));
    EXPECT_EQ(tAccess::told(routeSpecifier(0)).sourceAttribute, int32_t(kSource));
}

// Where allowed, OnboardClock in any case and the empty name both mean the attribute's default,
// here PFI2. Where not allowed, OnboardClock is an ordinary terminal name and is qualified like
// one, to /Dev1/OnboardClock.
TEST_F(InputRouteExpert, TheOnboardClockStandsForTheDefaultSourceWhereAllowed) {
    struct tCase {
        const char* what;
        uint32_t allowed;
        const char16_t* chosen;
        const char16_t* routedFrom;
        const char16_t* coerced;
    } cases[] = {
        {"allowed, OnboardClock", 1, u"onboardclock", u"PFI2", u"/Dev1/PFI2"},
        {"allowed, empty name", 1, u"", u"PFI2", u"/Dev1/PFI2"},
        {"not allowed", 0, u"OnboardClock", u"OnboardClock", u"/Dev1/OnboardClock"},
        {"another terminal", 1, u"PFI5", u"PFI5", u"/Dev1/PFI5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The route of the case before is gone by now. The reset clears its traces so that
        // specifier 0 is the new route's, and the device is added again because names are
        // qualified with its name.
        nQRTX220::testing::reset();
        nQRTX220::testing::addDevice(kDev1, u"Dev1");
        nQSTAT100::tStatus2 status;
        tInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, &mParameterBlock, status,
                                c.allowed);
        route.getSourceAttribute().setDefault(u"PFI2", status);
        mFacade.setAttributeAsUser(route.getSourceAttribute(), tName(c.chosen), status);
        route.routeSource(u"ai/SampleClockTimebase", 0, status);
        ASSERT_EQ(status.code, 0);
        // The library gets the name without its device, while the attribute keeps the qualified
        // one: PFI2 is routed and /Dev1/PFI2 is stored.
        EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).source, c.routedFrom);
        EXPECT_EQ(route.getSourceAttribute().peekCoercedValue().str(), c.coerced);
        // Storing the qualified name counts as a change of the attribute, yet the route's own
        // dirty mark stays 0.
        EXPECT_NE(route.getSourceAttribute().getChangeWord(), 0);
        EXPECT_EQ(route.getDirty(), 0u);
    }
}

TEST_F(InputRouteExpert, AVerifiedUnchangedSourceIsNotSetAgain) {
    tInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, &mParameterBlock, mStatus, 1);
    route.getSourceAttribute().setDefault(u"PFI2", mStatus);
    route.routeSource(u"ai/SampleClockTimebase", 0, mStatus);
    // Clears only the library's record. The route keeps its verified source, so the calls seen
    // next are those of the second routing alone.
    nQRTX220::testing::reset();
    nQRTX220::testing::addDevice(kDev1, u"Dev1");
    route.routeSource(u"ao/SampleClockTimebase", 2, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Neither the device nor the source is sent again. The destination and the modifiers belong to
    // the call and not to the attribute, so they are set anew before the compile.
    EXPECT_EQ(routeCalls(routeSpecifier(0)),
              (std::vector<C>{C::kSetDestination, C::kSetSignalModifiers,
                              C::kSetErrorOnIdenticalTerminals, C::kCompile}));
    // A changed source is verified again.
    route.getSourceAttribute().setUserDesiredValue(u"PFI6", mStatus);
    route.routeSource(u"ao/SampleClockTimebase", 2, mStatus);
    EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).source, u"PFI6");
}

// The comparison has to follow the form of the coerced value. Before routing both sides are plain,
// so pfi2 equals PFI2 without regard to case; after it the coerced value is /Dev1/PFI2 and a plain
// default would no longer match.
TEST_F(InputRouteExpert, DefaultSourceComparesWithTheDefaultQualifiedOnceVerified) {
    tInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, &mParameterBlock, mStatus, 0);
    auto& source = route.getSourceAttribute();
    source.setDefault(u"PFI2", mStatus);
    EXPECT_TRUE(route.isDefaultSource(mStatus));
    source.setUserDesiredValue(u"PFI3", mStatus);
    EXPECT_FALSE(route.isDefaultSource(mStatus));
    source.setUserDesiredValue(u"pfi2", mStatus);
    EXPECT_TRUE(route.isDefaultSource(mStatus));
    // Verified: the coerced value is qualified now and the default is qualified to match it.
    route.routeSource(u"ai/SampleClockTimebase", 0, mStatus);
    EXPECT_EQ(source.peekCoercedValue(), u"/Dev1/PFI2");
    EXPECT_TRUE(route.isDefaultSource(mStatus));
    ASSERT_EQ(mStatus.code, 0);
    // A failed status counts as the onboard clock, hence as the default.
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_TRUE(route.isDefaultSource(failed));
}

// The polarity attribute alone decides the modifiers: 10171 gives 2 and 10280 gives 0, by both
// ways of routing.
TEST_F(InputRouteExpert, TheFallingEdgeInverts) {
    struct tCase {
        int32_t edge;
        uint32_t modifiers;
    } cases[] = {{10171, 2}, {10280, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        nQRTX220::testing::reset();
        nQRTX220::testing::addDevice(kDev1, u"Dev1");
        tEdgeInvertableInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, kEdge,
                                              &mParameterBlock, mStatus, 0);
        route.getSourceAttribute().setDefault(u"PFI2", mStatus);
        route.getPolarityAttribute().setDefault(c.edge, mStatus);
        route.routeSourceWithPolarity(u"MasterTimebase", mStatus);
        EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).signalModifiers, c.modifiers);
        // Here the source comes from the argument and not from the attribute, which still says
        // PFI2. The polarity is read from its attribute as before.
        route.setRouteWithPolarity(u"PXI_Clk10", u"MasterTimebase", mStatus);
        EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).source, u"PXI_Clk10");
        EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).signalModifiers, c.modifiers);
        // The polarity attribute is attached when the route is built and stays attached through
        // both routings.
        EXPECT_EQ(tAccess::told(routeSpecifier(0)).polarityAttribute, int32_t(kEdge));
        ASSERT_EQ(mStatus.code, 0);
    }
}

// One object answers for two ids, its own edge and the source it inherits.
TEST_F(InputRouteExpert, EdgeRouteAnswersAndExportsItsEdgeBeforeItsSource) {
    tEdgeInvertableInputRouteExpert route(&mFacade, &mUtilities, &kDev1, kSource, kEdge,
                                          &mParameterBlock, mStatus, 0);
    route.getSourceAttribute().setDefault(u"PFI2", mStatus);
    route.getPolarityAttribute().setDefault(10280, mStatus);
    EXPECT_EQ(route.getAttributePtr(kEdge, mStatus), &route.getPolarityAttribute());
    EXPECT_EQ(route.getAttributePtr(kSource, mStatus), &route.getSourceAttribute());
    nQOBJ100::tRecordingObjectWriter writer;
    route.exportAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto& tape = writer.tape();
    // The checks below index the tape, so a short one must stop the test first.
    ASSERT_GE(tape.size(), 3u);
    EXPECT_EQ(tape[0], nQOBJ100::tStreamValue::u32(kEdge));
    // One value lies between the two ids, so the edge takes places 0 and 1 and the source begins
    // at place 2.
    EXPECT_EQ(tape[2], nQOBJ100::tStreamValue::u32(kSource));
}

// With the flag at 0 the level alone decides: 10214 gives 2 and 10192 gives 0. The flag at 1
// exchanges these two results, so 10214 ends at 0 and 10192 at 2.
TEST_F(InputRouteExpert, TheLevelRouteWithItsInvertFlagInvertsUnlessTheLevelIs10214) {
    struct tCase {
        uint32_t invertFlag;
        int32_t level;
        uint32_t modifiers;
    } cases[] = {{1, 10214, 0}, {1, 10192, 2}, {0, 10214, 2}, {0, 10192, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invertFlag << ", level " << c.level);
        nQRTX220::testing::reset();
        nQRTX220::testing::addDevice(kDev1, u"Dev1");
        tLevelInvertableInputRouteExpert route(&mFacade, &mUtilities, &kDev1, 4985, 4992,
                                               &mParameterBlock, mStatus, c.invertFlag, 0);
        route.getSourceAttribute().setDefault(u"PFI1", mStatus);
        route.getPolarityAttribute().setDefault(c.level, mStatus);
        route.routeSourceWithPolarity(u"ai/PauseTrigger", mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(tAccess::compiled(routeSpecifier(0)).signalModifiers, c.modifiers);
    }
}

// The exchange is not tied to the polarity attribute. Modifiers given by the caller are swapped
// too, 0 to 2 and 2 to 0, both when the source is an argument and when it comes from the
// attribute.
TEST_F(InputRouteExpert, TheLevelRouteWithItsInvertFlagExchangesGivenModifiers) {
    tLevelInvertableInputRouteExpert route(&mFacade, &mUtilities, &kDev1, 4985, 4992,
                                           &mParameterBlock, mStatus, 1, 0);
    route.getSourceAttribute().setDefault(u"PFI1", mStatus);
    // Reads the specifier at each call, because each routing compiles it again.
    const auto modifiers = [&] { return tAccess::compiled(routeSpecifier(0)).signalModifiers; };
    route.setRoute(u"PFI1", u"ai/PauseTrigger", 0, mStatus);
    EXPECT_EQ(modifiers(), 2u);
    route.setRoute(u"PFI1", u"ai/PauseTrigger", 2, mStatus);
    EXPECT_EQ(modifiers(), 0u);
    route.routeSource(u"ai/PauseTrigger", 0, mStatus);
    EXPECT_EQ(modifiers(), 2u);
    route.routeSource(u"ai/PauseTrigger", 2, mStatus);
    EXPECT_EQ(modifiers(), 0u);
    EXPECT_EQ(mStatus.code, 0);
}

// The four entry points give the same code, -50352, so the line in the status is what shows that
// each one checks its own destination.
TEST_F(InputRouteExpert, DestinationsWhoseStorageFailedAreReportedAtTheirLines) {
    tName failed(u"MasterTimebase");
    nQSTR100::testing::forceAllocationFailed(failed);
    tEdgeInvertableInputRouteExpert edge(&mFacade, &mUtilities, &kDev1, kSource, kEdge,
                                         &mParameterBlock, mStatus, 0);
    tLevelInvertableInputRouteExpert level(&mFacade, &mUtilities, &kDev1, 4985, 4992,
                                           &mParameterBlock, mStatus, 1, 0);
    // Both routes share mStatus while they are built. Stopping here keeps a failed construction
    // from being taken for a refused destination.
    ASSERT_EQ(mStatus.code, 0);
    struct tCase {
        const char* what;
        int which;
        uint32_t line;
    } cases[] = {{"routeSource", 0, 478},
                 {"edge setRouteWithPolarity", 1, 613},
                 {"edge routeSourceWithPolarity", 2, 627},
                 {"level routeSourceWithPolarity", 3, 715}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nQSTAT100::tStatus2 status;
        if (c.which == 0) edge.routeSource(failed, 0, status);
        if (c.which == 1) edge.setRouteWithPolarity(u"PFI0", failed, status);
        if (c.which == 2) edge.routeSourceWithPolarity(failed, status);
        if (c.which == 3) level.routeSourceWithPolarity(failed, status);
        EXPECT_EQ(status.code, -50352);
        EXPECT_EQ(status.getLine(), c.line);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
