// The frequency-output attribute manager and its counter output route, on both newer boards
// and on a timing record without a reference clock.
#include "qmiox/dravik/ctr/tDravikCtrAttributeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "support/modelNamed.h"
#include "support/tRouteTestFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tDravikCtrAttributeManager;
using nQVELX100::tDravikCtrOutputRouteExpert;
using Op = nQRTL100::tControlOperation;

class DravikCtrAttributeManager : public tRouteTestFixture {
  protected:
    // The manager was initialized with pointers to the fixture's facade, so it is destroyed before
    // the base class takes the fixture down.
    void TearDown() override {
        mManager.reset();
        tRouteTestFixture::TearDown();
    }
    // Replaces any earlier manager, so references and attribute pointers taken from the previous
    // one are invalid after this call. The facade is passed for two separate parameters. The
    // shared status goes in as it stands, so a failure left there by an earlier step reaches
    // initialize.
    tDravikCtrAttributeManager& make(const nQVELRLP100::tModelTimingRecord* timing) {
        mManager = std::make_unique<tDravikCtrAttributeManager>();
        mManager->initialize(&mFacade, &mFacade, kDev1, timing, mStatus);
        return *mManager;
    }
    // Collects pointers into the current manager, so call it after make and do not keep the result
    // past a reset. The tests use it to check the owner of every listed attribute in one loop.
    std::vector<nQEXP200::tAttributeBase*> attributes() {
        tDravikCtrAttributeManager& m = *mManager;
        return {&m.mSampleTimingType, &m.mSampleMode,     &m.mSamplesPerChannel,
                &m.mChannelType,      &m.mOutputType,     &m.mChannelDescription,
                &m.mIdleState,        &m.mFrequencyUnits, &m.mFrequency,
                &m.mDutyCycle,        &m.mInitialDelay};
    }

    std::unique_ptr<tDravikCtrAttributeManager> mManager;
};

TEST_F(DravikCtrAttributeManager, TheNewerBoardsGetTheReferenceClockAndItsExport) {
    for (const char* name : {"PCI-Z890", "PXIe-Z866"}) {
        SCOPED_TRACE(name);
        auto& manager = make(modelNamed(name).timing);
        ASSERT_EQ(mStatus.code, 0);
        ASSERT_NE(manager.getRefClkSubExpert(), nullptr);
        ASSERT_NE(manager.getReferenceClockExportRoute(), nullptr);
        ASSERT_NE(manager.getCounterOutputRoute(), nullptr);
        EXPECT_NE(manager.getTerminalUtilities(), nullptr);
        // Compares addresses: the lookup by ID has to return the route's own attribute object and
        // not a copy.
        EXPECT_EQ(manager.getReferenceClockExportRoute()->getAttributePtr(8814, mStatus),
                  &manager.getReferenceClockExportRoute()->getOutputTerminalsAttribute());
        for (nQEXP200::tAttributeBase* attribute : attributes())
            EXPECT_EQ(attribute->getOwner(), &mFacade) << attribute->getID();
        EXPECT_EQ(manager.getCounterOutputRoute()->getOutputTerminalAttribute().getOwner(),
                  &mFacade);
        EXPECT_EQ(manager.getReferenceClockExportRoute()->getOutputTerminalsAttribute().getOwner(),
                  &mFacade);
        mManager.reset();
        // Every route specifier the manager made goes with it.
        EXPECT_TRUE(nQRTX220::testing::liveRouteSpecifiers().empty());
    }
}

TEST_F(DravikCtrAttributeManager, WithoutTheReferenceClockFlagThereIsNoSubExpertNorItsRoute) {
    // Works on a copy of the record, so clearing the flag does not change the model data other
    // tests read. Everything else stays as on the real board, which ties the missing sub-expert
    // and route to the flag alone.
    nQVELRLP100::tModelTimingRecord timing = *modelNamed("PCI-Z890").timing;
    timing.referenceClockFlag = 0;
    auto& manager = make(&timing);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(manager.getRefClkSubExpert(), nullptr);
    EXPECT_EQ(manager.getReferenceClockExportRoute(), nullptr);
    ASSERT_NE(manager.getCounterOutputRoute(), nullptr);
    for (nQEXP200::tAttributeBase* attribute : attributes())
        EXPECT_EQ(attribute->getOwner(), &mFacade) << attribute->getID();
    // The single specifier left belongs to the counter output route, since the export route was
    // not made.
    EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), 1u);
}

TEST_F(DravikCtrAttributeManager, AFailedStatusSetsNoOwnerAndASecondInitializeIsRefused) {
    // With a failed status coming in, initialize has to leave the manager untouched: no attribute
    // gets an owner and no counter route is made.
    mStatus.code = -1;
    make(modelNamed("PCI-Z890").timing);
    for (nQEXP200::tAttributeBase* attribute : attributes())
        EXPECT_EQ(attribute->getOwner(), nullptr) << attribute->getID();
    EXPECT_EQ(mManager->getCounterOutputRoute(), nullptr);

    // The status must be cleared first, or the next initialize would be skipped too. make builds a
    // new manager, so its initialize is a first one and succeeds; the direct call after it is the
    // second on the same object and gets -50150.
    mStatus.clear();
    auto& manager = make(modelNamed("PCI-Z890").timing);
    ASSERT_EQ(mStatus.code, 0);
    manager.initialize(&mFacade, &mFacade, kDev1, modelNamed("PCI-Z890").timing, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
}

class DravikCtrOutputRoute : public DravikCtrAttributeManager {};

TEST_F(DravikCtrOutputRoute, AnswersOnlyItsOutputTerminal) {
    tDravikCtrOutputRouteExpert& route =
        *make(modelNamed("PCI-Z890").timing).getCounterOutputRoute();
    EXPECT_EQ(route.getAttributePtr(6369, mStatus), &route.getOutputTerminalAttribute());
    // The IDs include both neighbours of 6369 as well as 8814, which the reference clock export
    // route answers, so a range check or a mixed-up route would show.
    for (nQATTR100::tAttributeID id : {0, 6368, 6370, 8814, 4472})
        EXPECT_EQ(route.getAttributePtr(id, mStatus), nullptr) << id;
    // A separate status keeps the deliberate failure out of mStatus. Even the valid ID must return
    // null when the status has already failed.
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_EQ(route.getAttributePtr(6369, failed), nullptr);
}

TEST_F(DravikCtrOutputRoute, RoutesTheSignalToTheQualifiedTerminalAndCommitsIt) {
    tDravikCtrOutputRouteExpert& route =
        *make(modelNamed("PCI-Z890").timing).getCounterOutputRoute();
    // The terminal is given without a device. Routing qualifies it with the device name and stores
    // the result, so PFI8 reads back as /Dev1/PFI8.
    route.getOutputTerminalAttribute().setDefault(tName(u"PFI8"), mStatus);
    route.routeSignal(tName(u"FrequencyOutput"), 0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(std::u16string(route.getOutputTerminalAttribute().getCoercedValue(mStatus)),
              u"/Dev1/PFI8");
    EXPECT_EQ(compiledRoute(&route), (tCompiledRoute{u"FrequencyOutput", {u"/Dev1/PFI8"}, 0}));

    // Again: the stored name is qualified already and the route compiles the same.
    route.routeSignal(tName(u"FrequencyOutput"), 0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // The count of 2 shows that the repeated call compiles again instead of reusing the first
    // result. A second prefix on the stored name would show in the compiled route.
    EXPECT_EQ(compileCount(&route), 2u);
    EXPECT_EQ(compiledRoute(&route), (tCompiledRoute{u"FrequencyOutput", {u"/Dev1/PFI8"}, 0}));

    // Both operations must carry the ID of the compiled route. The adder keeps them in call order,
    // with 1 recorded for commit and 4 for uncommit.
    const uint32_t id = routeID(&route);
    route.addCommitControlOperations(mAdder, mStatus);
    route.addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{id, 1}, {id, 4}}));
}

TEST_F(DravikCtrOutputRoute, AFailedSourceNameIsReportedAndRoutesNothing) {
    tDravikCtrOutputRouteExpert& route =
        *make(modelNamed("PXIe-Z866").timing).getCounterOutputRoute();
    route.getOutputTerminalAttribute().setDefault(tName(u"PFI14"), mStatus);
    // The name is put into its failed state by hand, so the route has to notice a failure that
    // happened before it was called.
    tName failed(u"FrequencyOutput");
    nQSTR100::testing::forceAllocationFailed(failed);
    route.routeSignal(failed, 0, mStatus);
    EXPECT_EQ(mStatus.code, -50352);
    // Pins the source position stored with the error, so moving the reporting statement in the
    // route's source means updating this value.
    EXPECT_EQ(mStatus.getLine(), 66u);
    // The error must be caught before the compile step, so the count stays at 0 even though a
    // valid terminal was set.
    EXPECT_EQ(compileCount(&route), 0u);
}

}  // namespace
}  // namespace nQVELRU_TEST
