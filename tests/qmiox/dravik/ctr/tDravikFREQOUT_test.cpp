// A frequency-output task on the newer boards: the divider rules, the channel's compile and
// lists, and the device and timing experts around it, with and without a reference clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qexp/iControlProviderExpert.h"
#include "qexp/iTimingExpert.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTDeviceExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtx2/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tAITaskDriver.h"
#include "support/tRecordingParentExpert.h"
#include "support/tRouteTestFixture.h"
#include "support/tTimingTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::divideFREQOUTTimebase;
using nQVELX100::tDravikFREQOUTChannelExpert;
using nQVELX100::tDravikFREQOUTDeviceExpert;
using nQVELX100::tFREQOUTDivision;
using Op = nQRTL100::tControlOperation;
using tCall = nQRTX220::testing::tCall;

// The wide texts of a status's report items, in order.
std::vector<std::u16string> textItems(const nQSTAT100::tStatus2& status) {
    // Items of other kinds are skipped, while a text item holding no value still yields an empty
    // string, so the positions of the texts in the result stay meaningful.
    std::vector<std::u16string> texts;
    using tText = nQSTAT100::tIntrinsicTypeReportable<std::u16string>;
    // A status without a description gives an empty list, so callers can compare the result
    // without checking for null first.
    if (status.getDescription() != nullptr)
        for (const auto& item : status.getDescription()->getItems())
            if (const auto* text = dynamic_cast<const tText*>(item.value.get()))
                texts.push_back(text->getValues().empty() ? u"" : text->getValues()[0]);
    return texts;
}

// The table is built on a timebase of 2e7. In the expected results a slow value of 0 goes with a
// product of 1e7 / divider and a slow value of 1 with 1e5 / divider, the divider running from 1 to
// 16. For example 700000 gives 1e7 / 700000 = 14.29, so divider 14 and a produced 714285.7.
TEST(FREQOUTDivider, FastGapAndSlowRangesWithTheirToleranceEdges) {
    const struct {
        double requested;
        uint32_t divider;
        uint32_t slow;
        double produced;
    } cases[] = {
        {1e7, 1, 0, 1e7},
        {1e7 + 5e-8, 1, 0, 1e7},  // a ratio a hair below 1 still counts as 1
        {3e6, 3, 0, 1e7 / 3},
        {1e7 / 3, 3, 0, 1e7 / 3},
        {700000, 14, 0, 1e7 / 14},
        {625000, 16, 0, 625000},
        {624999.99, 16, 0, 625000},  // the gap from here down to the slow timebase
        {300000, 16, 0, 625000},
        {100000.5, 16, 0, 625000},
        {100000, 1, 1, 100000},  // exactly the slow timebase: no gap
        {50000, 2, 1, 50000},
        {6250, 16, 1, 6250},
        {6249.99999, 16, 1, 6250},  // within 1e-7 of 16
    };
    // Requests between 100000 and 625000 fit neither range: 300000 would need 33.3 from the fast
    // base and 0.33 from the slow one. The rows expect them to end at the lowest fast frequency,
    // 625000, and not at the nearest attainable one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        tFREQOUTDivision division;
        // A row that cannot be divided ends the whole test here, because the checks after it would
        // read a division that was never filled in.
        ASSERT_TRUE(divideFREQOUTTimebase(2e7, c.requested, division));
        EXPECT_EQ(division.divider, c.divider);
        EXPECT_EQ(division.slowTimebase, c.slow);
        // Products such as 1e7 / 3 have no exact binary form, so the comparison allows a few units
        // in the last place.
        EXPECT_DOUBLE_EQ(division.produced, c.produced);
    }
    // 6000 would need 1e5 / 6000 = 16.67, which is beyond 16 by more than the tolerance, and 1.1e7
    // gives a ratio of 0.91, below 1. NaN is in the list because ordered comparisons with it are
    // false, so a check that only rejects values outside a range would let it through.
    for (double unattainable : {6000.0, 0.0, 1.1e7, -5.0, std::nan("")}) {
        tFREQOUTDivision division;
        EXPECT_FALSE(divideFREQOUTTimebase(2e7, unattainable, division)) << unattainable;
    }
}

// Dev1 of one newer board with the framework's task facade; the device expert made by name.
class FREQOUTTask : public tAIBoardFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    // The base fixture comes first because the steps after it use what it prepares. The board is
    // set up with the address of mModel, the fixture's own copy of the record, so that copy has to
    // stay in place until TearDown has cleared the record list.
    void SetUp() override {
        tAIBoardFixture::SetUp();
        nQRTX220::testing::addDevice(kAIDev1, u"Dev1");
        mModel = modelNamed(GetParam());
        setUpBoard(&mModel);
    }
    // The expert is destroyed while the facade and its runtime are still up, then the model
    // records are put back, and only then does the base fixture take down the rest.
    void TearDown() override {
        mExpert.reset();
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        tAIBoardFixture::TearDown();
    }
    // Any error of initialize is left in mStatus and not checked here, so a test that depends on
    // success has to look at the code itself. A second call replaces the expert, and references to
    // the earlier one are then dangling.
    tDravikFREQOUTDeviceExpert& make() {
        mExpert = newByName<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
        mExpert->initialize(mFacade, device(), mStatus);
        return *mExpert;
    }
    // Needs an expert from make. The result is the device expert's channel expert, or null when
    // createChannel refused, with the reason left in mStatus.
    tDravikFREQOUTChannelExpert* channel(const char16_t* name = u"fo0") {
        auto* created = mExpert->createChannel(tName(name), mChannels, mStatus);
        return created != nullptr ? mExpert->getChannelExpert() : nullptr;
    }
    // Only adds and updates are kept, so the expected sequences do not depend on reservations or
    // other calls the runtime records.
    std::vector<tCall> runtimeCalls() {
        std::vector<tCall> calls;
        for (tCall call : mFacade.runtime().callKinds())
            if (call == tCall::kAdd || call == tCall::kUpdate) calls.push_back(call);
        return calls;
    }
    bool hasRefClk() const { return mModel.timing->referenceClockFlag != 0; }

    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    nQVELRLP100::tDeviceModelRecord mModel{};
    nQEXP200::tPhysicalChannelConfiguration mConfiguration{
        {tName(u"Dev1/freqout")}, true, {}, kAIDev1};
    // Takes the address of mConfiguration, which is declared above it and so is already
    // constructed when this initializer runs.
    nQEXP200::tPhysicalChannelConfigurationItr mChannels{&mConfiguration};
    tByClassPtr<tDravikFREQOUTDeviceExpert> mExpert;
    // Operations pile up in items, so a test clears it between two lists that it compares
    // separately.
    tRecordingAdder mAdder;
};

// The two boards differ in where the output appears by default: PFI8 on the first and PFI14 on the
// second.
INSTANTIATE_TEST_SUITE_P(Boards, FREQOUTTask, ::testing::Values("PCI-Z890", "PXIe-Z866"));

// Attribute queries are checked by address: the timing expert has to hand out the very objects the
// attribute manager owns, so that a value set through one is seen by the other.
TEST_P(FREQOUTTask, InitializeFindsTheBoardAndSetsTheDefaults) {
    auto& expert = make();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(expert.getDevice(), kAIDev1);
    EXPECT_EQ(expert.getModel()->productId, mModel.productId);
    auto* timing = &expert.getTimingExpert();
    auto& manager = *expert.getAttributeManager();
    EXPECT_EQ(timing->queryTimingAttributePtr(4935, mStatus), &manager.mSampleTimingType);
    EXPECT_EQ(manager.mSampleTimingType.getDefaultValue(), 10451);
    EXPECT_EQ(manager.mSampleMode.getDefaultValue(), 10123);
    EXPECT_EQ(manager.mSamplesPerChannel.getDefaultValue(), 1000u);
    // Both boards of this suite have a reference clock, so the sub-expert must exist before its
    // rate and source are looked at. The fixture without a clock, further down, expects null here.
    ASSERT_NE(manager.getRefClkSubExpert(), nullptr);
    EXPECT_EQ(timing->queryTimingAttributePtr(4885, mStatus),
              &manager.getRefClkSubExpert()->getRateAttribute());
    EXPECT_EQ(manager.getRefClkSubExpert()->getRateAttribute().getDefaultValue(), 1e7);
    EXPECT_EQ(timing->queryTimingAttributePtr(8814, mStatus),
              &manager.getReferenceClockExportRoute()->getOutputTerminalsAttribute());
    EXPECT_NE(timing->queryTimingAttributePtr(4886, mStatus), nullptr);
    // 4472 is the id under which the channel expert finds the frequency. The timing expert does
    // not know it, just as the device query does not know the timing id 4935.
    EXPECT_EQ(timing->queryTimingAttributePtr(4472, mStatus), nullptr);
    EXPECT_EQ(expert.queryDeviceAttributePtr(4935, mStatus), nullptr);
    // No channel has been created at this point, and the device expert answers null for the
    // frequency id.
    EXPECT_EQ(expert.getAttributePtr(4472, mStatus), nullptr);

    // An expert can be initialized once; a second call is refused with an error even though the
    // arguments are the same.
    expert.initialize(mFacade, device(), mStatus);
    EXPECT_EQ(mStatus.code, -50150);
}

// Each case uses a new expert and a cleared status, so that no error or state from the case before
// can be mistaken for the one under test.
TEST_P(FREQOUTTask, InitializeFailures) {
    nQSTAT100::tStatus2 status;
    auto expert = newByName<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
    // A null device object is refused, and the expert remains uninitialized, which the
    // createChannel call below relies on.
    expert->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(), status);
    EXPECT_EQ(status.code, -50004);
    // Every later operation is refused and touches nothing.
    status.clear();
    EXPECT_EQ(expert->createChannel(tName(u"fo0"), mChannels, status), nullptr);
    EXPECT_EQ(status.code, -50004);

    // This is the property that is given the model's productId again further down. 0x1234 matches
    // no model record, so the lookup of the board fails.
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0x1234);
    expert = newByName<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
    status.clear();
    expert->initialize(mFacade, device(), status);
    EXPECT_EQ(status.code, -223747);

    // The real product id has to be back first, or the model lookup would fail before the settings
    // manager is asked for.
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, mModel.productId);
    // Makes the facade refuse its settings manager interface, which initialize has to report as an
    // error.
    mFacade.failCastTo(&nQRTX220::iPrimitiveSettingsManager::kClassIDWord);
    expert = newByName<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
    status.clear();
    expert->initialize(mFacade, device(), status);
    EXPECT_EQ(status.code, -89000);
    mFacade.failCastTo(&nQRTX220::iPrimitiveSettingsManager::kClassIDWord, false);
    // The last expert must be gone before the count is taken. Zero then shows that the failed
    // initializations did not leave a device reference behind.
    expert.reset();
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

// The default terminal is read through the channel expert and comes from the board's model,
// without any terminal being set by the test.
TEST_P(FREQOUTTask, TheOutputTerminalFollowsThePortLayout) {
    make();
    tDravikFREQOUTChannelExpert* expert = channel();
    ASSERT_NE(expert, nullptr);
    ASSERT_EQ(mStatus.code, 0);
    // The query returns a general attribute pointer, so the cast also checks that the value type
    // is a name.
    auto* terminal =
        dynamic_cast<nQEXP200::tAttribute<tName>*>(expert->queryChannelAttributePtr(6369, mStatus));
    ASSERT_NE(terminal, nullptr);
    // The parameter is a C string, so it is compared by content; comparing the pointers would
    // depend on how literals are stored.
    EXPECT_EQ(terminal->getDefaultValue().str(),
              std::strcmp(GetParam(), "PCI-Z890") == 0 ? u"PFI8" : u"PFI14");
    EXPECT_EQ(expert->queryChannelAttributePtr(4880, mStatus), nullptr);
    // The channel expert and the attribute manager share one frequency object, which is why the
    // compile tests can set the frequency through the manager.
    EXPECT_EQ(expert->getAttributePtr(4472, mStatus), &mExpert->getAttributeManager()->mFrequency);
    // The primitive id is reserved when the channel is created, before any compile.
    EXPECT_EQ(mFacade.runtime().reservedIDs().count(expert->getPrimitiveID()), 1u);
}

// Two compiles in a row with different frequencies: the first has to add the settings to the
// runtime and the second has to update them under the same id.
TEST_P(FREQOUTTask, CompileAddsThenUpdatesAndRoutesTheOutput) {
    auto& expert = make();
    tDravikFREQOUTChannelExpert* fo = channel();
    ASSERT_NE(fo, nullptr);
    auto& frequency = mExpert->getAttributeManager()->mFrequency;
    // The lowest frequency of the fast range, 1e7 / 16, chosen because its divider is the one
    // value that is not stored as it is.
    frequency.setUserDesiredValue(625000, mStatus);
    expert.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    EXPECT_EQ(fo->getSettings().divider, 0u);  // 16 is held as 0
    EXPECT_EQ(fo->getSettings().slowTimebase, 0u);
    // Compile writes the frequency actually produced back as the coerced value; here it equals the
    // request.
    EXPECT_EQ(frequency.peekCoercedValue(), 625000);
    EXPECT_EQ(fo->getSettings().identifier.getGUID(), kAIDev1);
    const auto& added = mFacade.runtime().addedSettings();
    // The settings are looked up by the channel's primitive id, and the at calls below would throw
    // if they had not been added.
    ASSERT_EQ(added.count(fo->getPrimitiveID()), 1u);
    EXPECT_EQ(added.at(fo->getPrimitiveID()).supervisor,
              "nQVELR100::tDravikFREQOUTPrimitiveSupervisor");
    EXPECT_EQ(added.at(fo->getPrimitiveID()).environment,
              (nQRTX220::testing::tEnvironment{2, 0, ""}));
    tDravikFREQOUTChannelExpert::tName::tString expectedTerminal =
        std::strcmp(GetParam(), "PCI-Z890") == 0 ? u"/Dev1/PFI8" : u"/Dev1/PFI14";
    auto* route = mExpert->getAttributeManager()->getCounterOutputRoute();
    // The route carries the default terminal in its full form, with the device name in front.
    EXPECT_EQ(compiledRoute(route), (tCompiledRoute{u"FrequencyOutput", {expectedTerminal}, 0}));

    // 50000 lies in the slow range: 1e5 / 50000 = 2, so both the divider and the timebase
    // selection change from the first compile.
    frequency.setUserDesiredValue(50000, mStatus);
    expert.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(fo->getSettings().divider, 2u);
    EXPECT_EQ(fo->getSettings().slowTimebase, 1u);
    EXPECT_EQ(frequency.peekCoercedValue(), 50000);
    EXPECT_EQ(runtimeCalls(), (std::vector<tCall>{tCall::kAdd, tCall::kUpdate}));
    // The update reports no changed links, since only values inside the settings differ.
    EXPECT_EQ(mFacade.runtime().calls().back().linksModified, 0u);
    // The output route is compiled on both passes, although nothing about the terminal changed in
    // between.
    EXPECT_EQ(compileCount(route), 2u);
}

// A compile that fails must leave the settings of the last good one in force, so the channel keeps
// a consistent divider and timebase.
TEST_P(FREQOUTTask, AnUnattainableFrequencyLeavesTheSettingsAlone) {
    auto& expert = make();
    tDravikFREQOUTChannelExpert* fo = channel();
    ASSERT_NE(fo, nullptr);
    auto& frequency = mExpert->getAttributeManager()->mFrequency;
    // Sets the baseline the failing compiles are measured against: 1e7 / 700000 = 14.29, held as
    // divider 14 on the fast timebase.
    frequency.setUserDesiredValue(700000, mStatus);
    expert.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (double unattainable : {6000.0, 0.0}) {
        frequency.setUserDesiredValue(unattainable, mStatus);
        // Read after the new request and before the compile, so the check below covers only what
        // the compile itself does to the coerced value.
        const double coerced = frequency.peekCoercedValue();
        expert.compile(mStatus);
        EXPECT_EQ(mStatus.code, -200736);
        // The error carries two report items, and the checks below find them under the ids 1 and
        // 0.
        EXPECT_EQ(descriptionItems(mStatus).size(), 2u);
        ASSERT_NE(mStatus.getDescription(), nullptr);
        EXPECT_TRUE(mStatus.getDescription()->hasReportItem(1));
        EXPECT_TRUE(mStatus.getDescription()->hasReportItem(0));
        EXPECT_EQ(fo->getSettings().divider, 14u);
        EXPECT_EQ(fo->getSettings().slowTimebase, 0u);
        EXPECT_EQ(frequency.peekCoercedValue(), coerced);
        mStatus.clear();
    }
    // Only the baseline compile reached the runtime; the refused frequencies caused neither an add
    // nor an update.
    EXPECT_EQ(runtimeCalls(), (std::vector<tCall>{tCall::kAdd}));
}

// The channel notes that it has added its settings even when the runtime refuses them, so the next
// compile goes down the update path.
TEST_P(FREQOUTTask, AFailedFirstAddStillCountsAsAdded) {
    auto& expert = make();
    ASSERT_NE(channel(), nullptr);
    // Makes the first add fail with the given code; the update that follows is not touched by
    // this.
    mFacade.runtime().failCall(tCall::kAdd, 1, -50352);
    expert.compile(mStatus);
    EXPECT_EQ(mStatus.code, -50352);
    mStatus.clear();
    expert.compile(mStatus);
    EXPECT_EQ(mStatus.code, -88331);  // the runtime never took the settings to update
    EXPECT_EQ(runtimeCalls(), (std::vector<tCall>{tCall::kAdd, tCall::kUpdate}));
    mStatus.clear();
}

// Pins the order in which the routes and the primitive appear in each control list. In the
// expected pairs the second number is 1 for commit, 2 for start, 3 for stop and 4 for uncommit.
TEST_P(FREQOUTTask, ControlListsInOrder) {
    auto& expert = make();
    tDravikFREQOUTChannelExpert* fo = channel();
    ASSERT_NE(fo, nullptr);
    auto& manager = *expert.getAttributeManager();
    // Gives the reference clock export a terminal so that its route has something to compile; this
    // has to happen before compile.
    manager.getReferenceClockExportRoute()->getOutputTerminalsAttribute().setDefault(
        {tName(u"PFI1")}, mStatus);
    expert.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const uint32_t id = fo->getPrimitiveID();
    const uint32_t counter = routeID(manager.getCounterOutputRoute());
    const uint32_t refExport = routeID(manager.getReferenceClockExportRoute());
    EXPECT_EQ(compiledRoute(manager.getReferenceClockExportRoute()),
              (tCompiledRoute{u"10MHzRefClock", {u"/Dev1/PFI1"}, 0}));
    // The expected reference clock operations are gathered from its two routes directly. The test
    // thus fixes only their order and place in the list, not how many operations each route adds.
    std::vector<Op> refClkCommit;
    std::vector<Op> refClkUncommit;
    {
        tRecordingAdder adder;
        // On commit the rate route comes before the source route; on uncommit the two are taken
        // the other way round.
        manager.getRefClkSubExpert()->getRateRoute()->addCommitControlOperations(adder, mStatus);
        manager.getRefClkSubExpert()->getSourceRoute()->addCommitControlOperations(adder, mStatus);
        refClkCommit = adder.items;
        adder.items.clear();
        manager.getRefClkSubExpert()->getSourceRoute()->addUncommitControlOperations(adder,
                                                                                     mStatus);
        manager.getRefClkSubExpert()->getRateRoute()->addUncommitControlOperations(adder, mStatus);
        refClkUncommit = adder.items;
    }
    std::vector<Op> commit = refClkCommit;
    // The primitive is committed last, after the reference clock, its export and the counter
    // output route it depends on.
    commit.insert(commit.end(), {{refExport, 1}, {counter, 1}, {id, 1}});
    expert.addCommitOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, commit);
    mAdder.items.clear();
    // Start and stop concern the primitive alone; the routes have no part in them.
    expert.addStartOperations(mAdder, mStatus);
    expert.addStopOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{id, 2}, {id, 3}}));
    mAdder.items.clear();
    // Not a plain reversal of the commit list: the output route is again ahead of the primitive,
    // so the output is disconnected first. The export and the reference clock follow.
    std::vector<Op> uncommit = {{counter, 4}, {id, 4}, {refExport, 4}};
    uncommit.insert(uncommit.end(), refClkUncommit.begin(), refClkUncommit.end());
    expert.addUncommitOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, uncommit);
}

// The device expert holds at most one channel. A further one is refused until the first has been
// disabled, and a refusal leaves the existing channel as it was.
TEST_P(FREQOUTTask, OneChannelAtATime) {
    auto& expert = make();
    tRecordingParentExpert parent;
    // The parent is set before any channel is made, so its log covers the whole life of the
    // channels.
    expert.setParentExpert(&parent, mStatus);
    ASSERT_NE(channel(u"first"), nullptr);
    tDravikFREQOUTChannelExpert* first = expert.getChannelExpert();
    EXPECT_EQ(expert.createChannel(tName(u"second"), mChannels, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, -200371);
    EXPECT_EQ(descriptionItems(mStatus).size(), 4u);
    const auto& items = mStatus.getDescription()->getItems();
    // The count is asserted because the next check indexes the four items directly.
    ASSERT_EQ(items.size(), 4u);
    // The items come in two pairs of a name and a physical channel: first the channel that exists,
    // then the one that was refused.
    EXPECT_EQ((std::vector<uint32_t>{items[0].kind, items[1].kind, items[2].kind, items[3].kind}),
              (std::vector<uint32_t>{0, 108, 0, 108}));
    EXPECT_EQ(textItems(mStatus),
              (std::vector<std::u16string>{u"first", u"Dev1/freqout", u"second", u"Dev1/freqout"}));
    // The same object must still be there, not merely an equal one created anew.
    EXPECT_EQ(expert.getChannelExpert(), first);
    mStatus.clear();

    // An empty physical channel list reports an empty physical channel.
    nQEXP200::tPhysicalChannelConfiguration none{{}};
    EXPECT_EQ(expert.createChannel(tName(u"third"),
                                   nQEXP200::tPhysicalChannelConfigurationItr(&none), mStatus),
              nullptr);
    EXPECT_EQ(mStatus.code, -200371);
    EXPECT_EQ(textItems(mStatus), (std::vector<std::u16string>{u"first", u"", u"third", u""}));
    mStatus.clear();

    // The name is not compared with that of the channel: with only one to disable, any name
    // removes it.
    expert.disableChannel(tName(u"any name"), mStatus);
    EXPECT_EQ(expert.getChannelExpert(), nullptr);
    ASSERT_NE(channel(u"again"), nullptr);
    // The refused channels second and third do not appear, so the parent hears only of channels
    // that were really created.
    EXPECT_EQ(parent.log,
              (std::vector<std::string>{"create first", "disable any name", "create again"}));
}

// A channel whose initialization fails must not stay behind as the one permitted channel.
TEST_P(FREQOUTTask, AFailedChannelInitializeLeavesRoomForAnother) {
    auto& expert = make();
    // The first reservation of a primitive id fails, which happens while the channel expert is
    // being initialized.
    mFacade.runtime().failCall(tCall::kReserve, 1, -50352);
    EXPECT_EQ(expert.createChannel(tName(u"fo0"), mChannels, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, -50352);
    EXPECT_TRUE(mStatus.getDescription()->hasReportItem(0));
    EXPECT_EQ(expert.getChannelExpert(), nullptr);
    // The helper below passes the same mStatus on, so the old error has to be cleared before the
    // second attempt.
    mStatus.clear();
    EXPECT_NE(channel(), nullptr);
}

// Interfaces are compared as tObject pointers, because a pointer to a base class can differ in
// address from one to the object that contains it.
TEST_P(FREQOUTTask, InterfacesGoToTheTimingExpertAndTheParent) {
    auto& expert = make();
    EXPECT_EQ(expert.queryExpertInterface(nQEXP200::iTimingExpert::getInterfaceClass(), mStatus),
              static_cast<nQOBJ100::tObject*>(&expert.getTimingExpert()));
    EXPECT_EQ(
        expert.queryExpertInterface(nQEXP200::iControlProviderExpert::getInterfaceClass(), mStatus),
        static_cast<nQOBJ100::tObject*>(&expert));
    // The device expert does not offer this interface through the query, and the answer is null.
    EXPECT_EQ(expert.queryExpertInterface(nQEXP200::iDeviceExpert::getInterfaceClass(), mStatus),
              nullptr);
}

// The expected bytes are produced by exporting each attribute one by one in the required order.
// Comparing whole streams therefore catches a missing, extra or misplaced attribute without
// spelling out the format. Moving an export in the experts means moving it here too.
TEST_P(FREQOUTTask, ExportOrders) {
    auto& expert = make();
    tDravikFREQOUTChannelExpert* fo = channel();
    ASSERT_NE(fo, nullptr);
    auto& m = *expert.getAttributeManager();
    nQOBJ100::tRecordingObjectWriter written;
    nQOBJ100::tRecordingObjectWriter expected;
    fo->exportChannelAttributes(written, mStatus);
    m.mChannelType.exportUserDesiredValue(expected, mStatus);
    m.mOutputType.exportUserDesiredValue(expected, mStatus);
    m.mChannelDescription.exportUserDesiredValue(expected, mStatus);
    // The output terminal belongs to the route and not to the manager's own attributes, yet it is
    // written in the middle of the channel's list.
    m.getCounterOutputRoute()->getOutputTerminalAttribute().exportUserDesiredValue(expected,
                                                                                   mStatus);
    m.mIdleState.exportUserDesiredValue(expected, mStatus);
    m.mFrequencyUnits.exportUserDesiredValue(expected, mStatus);
    m.mFrequency.exportUserDesiredValue(expected, mStatus);
    m.mDutyCycle.exportUserDesiredValue(expected, mStatus);
    m.mInitialDelay.exportUserDesiredValue(expected, mStatus);
    EXPECT_EQ(written.bytes(), expected.bytes());

    nQOBJ100::tRecordingObjectWriter timingWritten;
    nQOBJ100::tRecordingObjectWriter timingExpected;
    expert.getTimingExpert().exportTimingAttributes(timingWritten, mStatus);
    // The reference clock's rate and source lead the timing export, and the route that exports the
    // clock closes it.
    m.getRefClkSubExpert()->getRateAttribute().exportUserDesiredValue(timingExpected, mStatus);
    m.getRefClkSubExpert()->getSourceRoute()->exportAttributes(timingExpected, mStatus);
    m.mSampleTimingType.exportUserDesiredValue(timingExpected, mStatus);
    m.mSampleMode.exportUserDesiredValue(timingExpected, mStatus);
    m.mSamplesPerChannel.exportUserDesiredValue(timingExpected, mStatus);
    m.getReferenceClockExportRoute()->exportAttributes(timingExpected, mStatus);
    // Both writers shared mStatus, so an error in either export shows here before the bytes are
    // compared.
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(timingWritten.bytes(), timingExpected.bytes());
}

// The steps run on without checks in between, so each one also has to cope with a status that
// already carries an error from the step before.
TEST_P(FREQOUTTask, HoldsUpUnderAllocationFailure) {
    const tSweepReport report = sweepAllocationFailures("tDravikFREQOUTDeviceExpert", [&] {
        // A local status gives each run a clean start; the fixture's mStatus would carry errors
        // over from one run to the next.
        nQSTAT100::tStatus2 status;
        auto expert = newByName<tDravikFREQOUTDeviceExpert>(tDravikFREQOUTDeviceExpert::kClassName);
        // Creating the expert can itself fail for want of memory, and there is then no object to
        // call.
        if (expert == nullptr) return -50352;
        expert->initialize(mFacade, device(), status);
        expert->createChannel(tName(u"fo0"), mChannels, status);
        expert->compile(status);
        return status.code;
    });
    // Shows that the sweep really provoked failures; without any, the run would have proved
    // nothing.
    EXPECT_GT(report.platformFailures, 0u);
}

// A board like PCI-Z890 whose timing record has no reference clock.
class FREQOUTWithoutRefClk : public FREQOUTTask {
  protected:
    // The base fixture fills mModel first. Its timing record is then copied, changed and put in
    // place of the shared one, so the table that other tests read stays as it was. The copy has to
    // be taken before the pointer is moved to mTiming.
    void SetUp() override {
        FREQOUTTask::SetUp();
        mTiming = *mModel.timing;
        mTiming.referenceClockFlag = 0;
        mModel.timing = &mTiming;
        // Replaces the list of known models with this single record; the inherited TearDown clears
        // it again while mRecords still exists.
        nQVELRLP100::setDeviceModelRecordsForTests(mRecords, 1);
    }
    nQVELRLP100::tModelTimingRecord mTiming{};
    const nQVELRLP100::tDeviceModelRecord* mRecords[1] = {&mModel};
};

INSTANTIATE_TEST_SUITE_P(Synthetic, FREQOUTWithoutRefClk, ::testing::Values("PCI-Z890"));

// Without a reference clock the manager has neither the sub-expert nor the export route, and each
// list has to pass over them instead of using a null pointer.
TEST_P(FREQOUTWithoutRefClk, CompilesAndListsTheChannelAlone) {
    auto& expert = make();
    ASSERT_EQ(mStatus.code, 0);
    tDravikFREQOUTChannelExpert* fo = channel();
    ASSERT_NE(fo, nullptr);
    auto& m = *expert.getAttributeManager();
    EXPECT_EQ(m.getRefClkSubExpert(), nullptr);
    EXPECT_EQ(m.getReferenceClockExportRoute(), nullptr);
    // These are ids that the boards with a clock do answer, so null here is due to the missing
    // clock.
    for (nQATTR100::tAttributeID id : {4885, 4886, 8814})
        EXPECT_EQ(expert.getTimingExpert().queryTimingAttributePtr(id, mStatus), nullptr) << id;
    EXPECT_EQ(m.mSamplesPerChannel.getDefaultValue(), 1000u);
    // 1e7 is the upper end of the fast range, giving divider 1.
    m.mFrequency.setUserDesiredValue(1e7, mStatus);
    expert.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(fo->getSettings().divider, 1u);
    const uint32_t id = fo->getPrimitiveID();
    const uint32_t counter = routeID(m.getCounterOutputRoute());
    expert.addCommitOperations(mAdder, mStatus);
    // Only the output route and the primitive remain, in the same order as on a board with a
    // clock.
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{counter, 1}, {id, 1}}));

    nQOBJ100::tRecordingObjectWriter written;
    nQOBJ100::tRecordingObjectWriter expected;
    // The export shrinks to the three sample attributes, in the order they have between the
    // clock's parts on the other boards.
    expert.getTimingExpert().exportTimingAttributes(written, mStatus);
    m.mSampleTimingType.exportUserDesiredValue(expected, mStatus);
    m.mSampleMode.exportUserDesiredValue(expected, mStatus);
    m.mSamplesPerChannel.exportUserDesiredValue(expected, mStatus);
    EXPECT_EQ(written.bytes(), expected.bytes());
}

}  // namespace
}  // namespace nQVELRU_TEST
