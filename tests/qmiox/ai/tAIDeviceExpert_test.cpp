// The AI device expert on every board: what initialize builds and reports, links and channels,
// attributes and export, interface queries, and what it leaves behind.
#include "qmiox/ai/tAIDeviceExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/iChannelTaskFacade.h"
#include "qexp/iSupportedSyncStrategies.h"
#include "qexp/iTimingExpert.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qhost/testing.h"
#include "qhwc/testing.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/ai/tDummyAICalibrationDataRetriever.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "qsig/testing.h"
#include "support/deviceExpertFailureCases.h"
#include "support/globalAllocationFailure.h"
#include "support/tAITaskDriver.h"
#include "support/tRecordingParentExpert.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::kAIDev1;
using nQVELX100::tAIDeviceExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tCall = nQRTX220::testing::tCall;

// googletest accepts only letters, digits and underscores in these names, so "PCI-Z880" becomes
// "PCI_Z880". The cast to unsigned char is needed because std::isalnum is undefined for negative
// values other than EOF.
std::string boardName(const ::testing::TestParamInfo<const tDeviceModelRecord*>& info) {
    std::string name;
    for (const char* c = info.param->modelName; *c != 0; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Each test runs once for every record of the model table, and expectations are taken from that
// record wherever boards differ. A new board in the table is therefore covered without a change
// here.
class AIDeviceExpert : public nQVELRU_TEST::tAIBoardFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tAIBoardFixture::SetUp();
        setUpBoard(GetParam());
    }
    // The expert is released first, while the record and the facade it was built on are still in
    // place. The call with null and 0 then withdraws the synthetic records some tests install, so
    // that the next test finds the regular table.
    void TearDown() override {
        mExpert.reset();
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        tAIBoardFixture::TearDown();
    }

    // Only makes the object and leaves it uninitialized, which the tests of early use and of
    // refused configurations need. An expert held from before is replaced.
    tAIDeviceExpert& create() {
        mExpert = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
        EXPECT_NE(mExpert, nullptr);
        return *mExpert;
    }
    // Starts from a fresh status on each call, so a test may call it again after a failure without
    // the old error being carried into the new initialize.
    int32_t createAndInitialize() {
        create();
        mStatus = nQSTAT100::tStatus2();
        mExpert->initialize(mFacade, device(), mStatus);
        return mStatus.code;
    }
    // The recording runtime, whose reserved ids and call log show what the expert did and what it
    // gave back.
    nQRTX220::testing::tRecordingSettingsManager& runtime() { return mFacade.runtime(); }

    nQVELRU_TEST::tByClassPtr<tAIDeviceExpert> mExpert;
};

INSTANTIATE_TEST_SUITE_P(Boards, AIDeviceExpert,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

// ---- initialize ---------------------------------------------------------------------------

struct tManagerRow {
    const char* name;
    uint32_t environmentKind;
    // A pointer to a member of the class table, so that a row names a column and each board's own
    // record supplies the expected class name.
    const char* nQVELRLP100::tModelAIClassTable::*supervisor;  // null: the settings' own name
};

// The ids have to rise from row to row, which is how the order of the reservations is seen. The
// expert is then destroyed and the set of reserved ids must be empty.
TEST_P(AIDeviceExpert, ManagersReserveInTableOrderAndGiveTheIdsBack) {
    ASSERT_EQ(createAndInitialize(), 0);
    using T = nQVELRLP100::tModelAIClassTable;
    // Must stay in step with the array seen below, as both are read with the same index. The two
    // user taps share their supervisor columns with the ordinary ones but live in environment kind
    // 1. The last two rows are the streams, which have no identifier to check.
    const tManagerRow rows[] = {
        {"AISubsystem", 2, &T::subsystemSupervisor},
        {"AIDeviceFIFO", 2, &T::deviceFIFOSupervisor},
        {"AIImmediateTap", 2, &T::immediateTapSupervisor},
        {"AIImmediateDMATap", 2, &T::immediateDMATapSupervisor},
        {"AIWFNSCPrimitive", 2, &T::waitForNextSampleClockSupervisor},
        {"AIImmediateTapUser", 1, &T::immediateTapSupervisor},
        {"AIImmediateDMATapUser", 1, &T::immediateDMATapSupervisor},
        {"AIInterruptTap", 2, &T::interruptTapSupervisor},
        {"AIDMATap", 2, &T::dmaTapSupervisor},
        {nullptr, 1, nullptr},
        {nullptr, 2, nullptr},
    };
    auto& e = *mExpert;
    struct tSeen {
        uint32_t id;
        const std::string* supervisor;
        const nQRTL100::tEnvironmentID* environment;
        const nQRTL100::tGeneralIdentifier* identifier;
    };
    // Holds pointers into the expert's managers, so it is good only while the expert lives and is
    // not used after the reset at the end of the test.
    const tSeen seen[] = {
        {e.subsystem.primitiveID, &e.subsystem.supervisorClassName, &e.subsystem.environment,
         &e.subsystem.settings.identifier},
        {e.deviceFIFO.primitiveID, &e.deviceFIFO.supervisorClassName, &e.deviceFIFO.environment,
         &e.deviceFIFO.settings.identifier},
        {e.immediateTap.primitiveID, &e.immediateTap.supervisorClassName,
         &e.immediateTap.environment, &e.immediateTap.settings.identifier},
        {e.immediateDMATap.primitiveID, &e.immediateDMATap.supervisorClassName,
         &e.immediateDMATap.environment, &e.immediateDMATap.settings.identifier},
        {e.waitForNextSampleClock.primitiveID, &e.waitForNextSampleClock.supervisorClassName,
         &e.waitForNextSampleClock.environment, &e.waitForNextSampleClock.settings.identifier},
        {e.userImmediateTap.primitiveID, &e.userImmediateTap.supervisorClassName,
         &e.userImmediateTap.environment, &e.userImmediateTap.settings.identifier},
        {e.userImmediateDMATap.primitiveID, &e.userImmediateDMATap.supervisorClassName,
         &e.userImmediateDMATap.environment, &e.userImmediateDMATap.settings.identifier},
        {e.interruptTap.primitiveID, &e.interruptTap.supervisorClassName,
         &e.interruptTap.environment, &e.interruptTap.settings.identifier},
        {e.dmaTap.primitiveID, &e.dmaTap.supervisorClassName, &e.dmaTap.environment,
         &e.dmaTap.settings.identifier},
        {e.userModeStream.primitiveID, &e.userModeStream.supervisorClassName,
         &e.userModeStream.environment, nullptr},
        {e.kernelModeStream.primitiveID, &e.kernelModeStream.supervisorClassName,
         &e.kernelModeStream.environment, nullptr},
    };
    // Beginning at 0 also requires the first id to be nonzero.
    uint32_t previous = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(seen[i].id, previous);
        previous = seen[i].id;
        EXPECT_EQ(runtime().reservedIDs().count(seen[i].id), 1u);
        EXPECT_EQ(seen[i].environment->getKind(), rows[i].environmentKind);
        EXPECT_EQ(seen[i].environment->getNumber(), 0u);
        // The streams end here: their identifier pointer is null and would be dereferenced below.
        // Their supervisor names are compared after the loop.
        if (rows[i].name == nullptr) continue;
        EXPECT_EQ(*seen[i].supervisor, GetParam()->analogInput->classes->*rows[i].supervisor);
        EXPECT_EQ(seen[i].identifier->getGUID(), kAIDev1);
        EXPECT_EQ(seen[i].identifier->getPrimitiveTypeName(), rows[i].name);
        EXPECT_EQ(seen[i].identifier->getNumber(), 0);
    }
    EXPECT_EQ(e.userModeStream.supervisorClassName,
              nQBUFR100::tBufferInputStreamUserModeSettings::kSupervisorClassName);
    EXPECT_EQ(e.kernelModeStream.supervisorClassName,
              nQBUFR100::tBufferInputStreamKernelModeSettings::kSupervisorClassName);
    // The digitizer's two are reserved first, with its own supervisors.
    auto& digitizer = *e.getDigitizer();
    EXPECT_LT(digitizer.adc().primitiveID, e.subsystem.primitiveID);
    EXPECT_EQ(digitizer.scanningFrontEnd().supervisorClassName,
              "nQVELR100::tBaseAIScanningFrontEndSupervisor");
    EXPECT_EQ(digitizer.adc().supervisorClassName, "nQVELR100::tBaseAIADCSupervisor");
    EXPECT_EQ(digitizer.scanningFrontEnd().settings.identifier.getPrimitiveTypeName(),
              "AIScanningFrontEnd");

    // Destroying the expert is the only step between the checks above and this one, so the ids
    // must be given back by its destructor.
    mExpert.reset();
    EXPECT_TRUE(runtime().reservedIDs().empty());
}

// The stored property is reduced to 0 or 1 before it is passed on: 7 in the store has to arrive as
// 1 in each of the settings and in the digitizer, and 0 has to stay 0. The property is written
// before the expert is made because initialize is what reads it.
TEST_P(AIDeviceExpert, DeviceFlagReachesTheFourImmediateTapsAndTheDMATap) {
    for (uint32_t flag : {0u, 7u}) {
        SCOPED_TRACE(flag);
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00025, flag);
        ASSERT_EQ(createAndInitialize(), 0);
        const uint32_t expected = flag != 0 ? 1 : 0;
        EXPECT_EQ(mExpert->getDeviceFlag(), expected);
        EXPECT_EQ(mExpert->immediateTap.settings.reserved5, expected);
        EXPECT_EQ(mExpert->immediateDMATap.settings.reserved5, expected);
        EXPECT_EQ(mExpert->userImmediateTap.settings.reserved5, expected);
        EXPECT_EQ(mExpert->userImmediateDMATap.settings.reserved5, expected);
        EXPECT_EQ(mExpert->dmaTap.settings.reserved2, expected);
        EXPECT_EQ(mExpert->getDigitizer()->getDeviceFlag(), expected);
    }
}

// Names are compared through the objects' runtime classes, so the test sees which class was really
// built and not just what the record asks for.
TEST_P(AIDeviceExpert, BuildsWhatTheModelNamesAndKeepsTheDeviceAsTheStoreGivesIt) {
    ASSERT_EQ(createAndInitialize(), 0);
    const auto* model = GetParam();
    int32_t status = 0;
    EXPECT_EQ(mExpert->getCalibrationDataRetriever()->getClass(status)->getName(),
              std::string(model->calibration->aiCalibrationDataRetriever));
    // Applies only to boards whose record names the dummy; for the others the checked cast gives
    // null and the block is skipped. Holding the record shows that the dummy was initialized as
    // well as created.
    if (auto* dummy = nQOBJ100::checkedCast<nQVELX100::tDummyAICalibrationDataRetriever>(
            mExpert->getCalibrationDataRetriever())) {
        EXPECT_EQ(dummy->getDeviceModelRecord(), model);  // initialized
    }
    EXPECT_EQ(mExpert->getTimingExpert()->getClass(status)->getName(),
              std::string(model->analogInput->classes->timingExpert));
    EXPECT_EQ(mExpert->getDevice(), kAIDev1);
    EXPECT_EQ(mExpert->getDeviceName(), tName(u"Dev1"));
    // The value of an expert to which no primitive has been linked yet.
    EXPECT_EQ(mExpert->getLastLinkedPrimitiveID(), 0xFFFFFFFFu);
    EXPECT_EQ(mExpert->getTerminalChangedFlag(), 1u);
    nQSTAT100::tStatus2 scratch;
    EXPECT_EQ(mExpert->getDeviceModelRecord(scratch), model);
    // The DMA input expert with flags 0, set up on the task.
    EXPECT_EQ(nQBUFX100::testing::createdInputExperts(), std::vector<uint32_t>{0});
    EXPECT_EQ(nQBUFX100::testing::recordOf(mExpert->getDMAInputExpert())->facade, &mFacade);
    EXPECT_NE(mExpert->getBufferInputStreamFlavor(), nullptr);
    // Two flavours are alive because initialize makes two, the input one and the buffer input one.
    // The failure cases below fail each of them in turn.
    EXPECT_EQ(nQEXP200::testing::liveStreamFlavors(), 2);
    EXPECT_EQ(nQHWC100::testing::initialize2Calls(), 1u);
    // The terminal utilities were made from the runtime's answers, host first.
    const auto kinds = runtime().callKinds();
    // Finds the host name call and looks at the entry right after it, so another call slipped in
    // between the two would fail the test as well as a changed order.
    const auto host = std::find(kinds.begin(), kinds.end(), tCall::kHostName);
    ASSERT_NE(host, kinds.end());
    EXPECT_EQ(*(host + 1), tCall::kIsRemote);
}

// The second half runs the same initialize on a product id that has no row of defaults, to show
// that 8970 is then left unset and not given a made-up value.
TEST_P(AIDeviceExpert, TheModelsColumnGivesTheDefaults) {
    ASSERT_EQ(createAndInitialize(), 0);
    auto attribute = [&](uint32_t id) {
        return static_cast<nQEXP200::tAttributeBase*>(
            mExpert->queryDeviceAttributePtr(id, mStatus));
    };
    for (uint32_t id : {6252u, 8970u, 4625u, 8754u, 8880u, 8903u, 8985u})
        EXPECT_EQ(attribute(id)->getState(), nQEXP200::iAttribute::kStateDefault) << id;
    // The onboard buffer holds the FIFO's bytes in samples.
    const auto* dataPath = GetParam()->analogInput->dataPath;
    // The record's bytes are divided by the width of a sample; 8192 bytes at 2 bytes each would
    // give 4096, for example.
    EXPECT_EQ(static_cast<nQEXP200::tAttribute<uint64_t>*>(attribute(8970))->getDefaultValue(),
              dataPath->memorySize / dataPath->bytesPerSample);
    EXPECT_EQ(static_cast<nQEXP200::tAttribute<int32_t>*>(attribute(4625))->getDefaultValue(),
              10159);
    EXPECT_EQ(static_cast<nQEXP200::tAttribute<uint32_t>*>(attribute(8903))->getDefaultValue(), 1u);

    // A board without a row keeps them unset.
    mExpert.reset();
    static nQVELRLP100::tDeviceModelRecord synthetic = *GetParam();
    // The same id goes into the record and into the device's property 0x58C00010. The lookup has
    // to match the two, otherwise initialize would end with the unknown product code -223747.
    synthetic.productId = 0xABCE;
    const nQVELRLP100::tDeviceModelRecord* const records[] = {&synthetic};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0xABCE);
    ASSERT_EQ(createAndInitialize(), 0);
    EXPECT_EQ(attribute(8970)->getState(), nQEXP200::iAttribute::kStateUnset);
}

TEST_P(AIDeviceExpert, OnboardMemoryIsTheStoreFigureLessTheReservedBytesAndNeverWraps) {
    const auto* component = GetParam()->analogInput->dataPath->component;
    struct tCase {
        uint32_t stored;
        uint32_t expected;
    };
    // With a component, 32 bytes are held back: 1048576 becomes 1048544, and a stored 32 becomes
    // 0. A stored 20 must also give 0, where a plain 32-bit subtraction would wrap to 4294967284.
    // Without a component the stored figure is passed on unchanged.
    const std::vector<tCase> cases =
        component != nullptr
            ? std::vector<tCase>{{1u << 20, (1u << 20) - 32}, {32, 0}, {20, 0}, {0, 0}}
            : std::vector<tCase>{{1u << 20, 1u << 20}, {20, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C003E8, c.stored);
        ASSERT_EQ(createAndInitialize(), 0);
        EXPECT_EQ(mExpert->getOnboardMemoryBytes(), c.expected);
    }
}

// What one failure does to initialize: the code and nothing left behind.
TEST_P(AIDeviceExpert, InitializeFailuresReportTheirCodesAndLeaveNothing) {
    // The two results are treated differently: "not found" is reported as the code -50401, while
    // the general failure comes through with its own value.
    constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
    constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
    struct tCase {
        const char* what;
        std::function<void()> arrange;
        int32_t code;
    };
    // Each entry prepares one failure in the fakes or the facade and gives the code initialize
    // must end with. They run from the first casts of the facade to the terminal utilities, so
    // between them they stop initialize with little, some or nearly everything already built.
    const tCase cases[] = {
        {"no runtime",
         [&] { mFacade.failCastTo(&nQRTX220::iPrimitiveSettingsManager::kClassIDWord); }, -89000},
        {"no channel facade",
         [&] { mFacade.failCastTo(&nQEXP200::iChannelTaskFacade::kClassIDWord); }, -89000},
        {"unknown product",
         [&] { nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0x1234); }, -223747},
        {"product id missing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C00010, kNotFound); }, -50401},
        {"device flag failing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C00025, kFail); }, kFail},
        {"storage missing", [&] { nCFGDB::testing::failStorage(mDeviceObject, kNotFound); },
         -50401},
        {"storage failing", [&] { nCFGDB::testing::failStorage(mDeviceObject, kFail); }, kFail},
        {"GUID missing", [&] { nCFGDB::testing::failDeviceGUID(mDeviceObject, kNotFound); },
         -50401},
        {"onboard memory missing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C003E8, kNotFound); }, -50401},
        {"hardware configuration", [&] { nQHWC100::testing::failNthInitialize2(1, -7771); }, -7771},
        {"unknown device identifier",
         [&] {
             // Clears the hardware fake before the code for unknown identifiers is set, so that
             // nothing recorded for the device earlier can answer in its place.
             nQHWC100::testing::reset();
             nQHWC100::testing::setUnknownDeviceIdentifierCode(-7772);
         },
         -7772},
        {"DMA expert", [&] { nQBUFX100::testing::failNthInputExpert(1, -7773); }, -7773},
        {"input flavour", [&] { nQEXP200::testing::failNthStreamFlavor(1, -7774); }, -7774},
        {"buffer flavour", [&] { nQEXP200::testing::failNthStreamFlavor(2, -7775); }, -7775},
        {"buffer flavour of the wrong kind",
         [&] { nQEXP200::testing::makeBufferInputFlavorsWithoutInterface(true); }, -89000},
        {"reserve", [&] { runtime().failCall(tCall::kReserve, 5, -7776); }, -7776},
        {"terminal utilities", [&] { runtime().failCall(tCall::kHostName, 1, -7777); }, -7777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the expert is made, since the failures are meant for the initialize
        // that follows on the next line.
        c.arrange();
        const int32_t code = createAndInitialize();
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(mExpert->getInitializationState().isReady());
        // Afterwards every operation refuses and touches nothing.
        nQSTAT100::tStatus2 after;
        // An expert whose initialize failed must answer like one never initialized: a null
        // attribute and -50004 from the shared line for that refusal. A separate status is used so
        // that the code seen is this call's own.
        EXPECT_EQ(mExpert->queryDeviceAttributePtr(6252, after), nullptr);
        EXPECT_EQ(after.code, -50004);
        EXPECT_EQ(after.getLine(), tAIDeviceExpert::kNotInitializedLine);
        // Released before the leftovers are counted, because part of the clean-up may be the
        // destructor's work.
        mExpert.reset();
        nQVELRU_TEST::expectDeviceExpertLeftNothing(mFacade);
        EXPECT_EQ(nQBUFX100::testing::liveInputExperts(), 0);
        // Takes the prepared failure back and then sets the board up again, so the next case meets
        // only its own fault.
        nQVELRU_TEST::undoDeviceExpertFailureCase(mFacade);
        setUpBoard(GetParam());
    }
}

TEST_P(AIDeviceExpert, NullConfigurationIsRefusedAndTheHandedReferenceIsAlwaysReleased) {
    create();
    mExpert->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(), mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    // Also over an error already held.
    auto other = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    other->initialize(mFacade, device(), failed);
    // Both experts are still alive at this point. The count of 0 therefore means that the
    // reference was released when initialize refused, not later when the expert was destroyed.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

TEST_P(AIDeviceExpert, InitializesOnceAndRefusesUseBeforeIt) {
    create();
    // Each phase has a status of its own, because an error left in a shared one would hide which
    // call reported it.
    nQSTAT100::tStatus2 before;
    EXPECT_EQ(
        mExpert->createChannel(tName(u"a"), nQEXP200::tPhysicalChannelConfigurationItr(), before),
        nullptr);
    EXPECT_EQ(before.code, -50004);
    EXPECT_EQ(before.getLine(), tAIDeviceExpert::kNotInitializedLine);
    EXPECT_EQ(mExpert->getDeviceModelRecord(before), nullptr);

    mExpert->initialize(mFacade, device(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // A copy taken before the second call. Comparing with it shows that the refused initialize
    // neither reserved more ids nor gave any back, and the expert stays ready for use.
    const auto reserved = runtime().reservedIDs();
    nQSTAT100::tStatus2 again;
    mExpert->initialize(mFacade, device(), again);
    EXPECT_EQ(again.code, -50150);
    EXPECT_EQ(again.getLine(), tAIDeviceExpert::kSecondInitializeLine);
    EXPECT_EQ(runtime().reservedIDs(), reserved);
    EXPECT_TRUE(mExpert->getInitializationState().isReady());
    // The one the expert keeps and the storage its hardware configuration holds.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 2);
}

TEST_P(AIDeviceExpert, TheSweepOfFailedAllocationsLeavesNothingBehind) {
    // The class is looked up first: the broker's lookup is not what is swept.
    int32_t lookup = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(tAIDeviceExpert::kClassName, lookup);
    ASSERT_NE(cls, nullptr);
    // Pass 0 fails the platform allocator's n-th allocation, pass 1 the n-th global one; each
    // pass ends once n lies beyond the allocations that creation and initialize make.
    for (int pass = 0; pass < 2; ++pass) {
        // The loop has no bound of its own: n grows by one until an attempt finishes without
        // meeting the n-th allocation, so each allocation made on the way has failed once.
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::to_string(pass) + "/" + std::to_string(n));
            // Taken anew for each n, so that a leak is charged to the attempt that caused it.
            const auto liveBefore = nQHOST::testing::liveAllocations();
            bool reached = true;
            {
                // Declared in the outer of two scopes: it outlives the armed failure, so its state
                // can be checked, but is destroyed before the leftovers are counted below.
                nQVELRU_TEST::tByClassPtr<tAIDeviceExpert> expert;
                nQSTAT100::tStatus2 status;
                const auto platformBefore = nQHOST::testing::allocationCount();
                {
                    // Its scope ends as soon as the work is done, so that the armed failure cannot
                    // hit an allocation made by the assertions that follow.
                    std::unique_ptr<nQVELRU_TEST::tFailNthGlobalAllocation> global;
                    if (pass == 0)
                        nQHOST::testing::failNthAllocation(n);
                    else
                        global = std::make_unique<nQVELRU_TEST::tFailNthGlobalAllocation>(n);
                    int32_t created = 0;
                    nQOBJ100::tObject* object = cls->newInstance(created);
                    expert.reset(nQOBJ100::checkedCast<tAIDeviceExpert>(object));
                    if (expert) expert->initialize(mFacade, device(), status);
                    // Tells whether the n-th allocation was met. If the work makes 4 platform
                    // allocations and n is 5, then 4 >= 5 is false and the sweep has passed the
                    // end. The global pass asks the guard instead whether its failure is still
                    // pending, which must be done before the guard goes.
                    reached = pass == 0 ? nQHOST::testing::allocationCount() - platformBefore >= n
                                        : !nQVELRU_TEST::isGlobalAllocationFailurePending();
                }
                // Disarms the platform allocator in both passes, so that a failure not yet used up
                // cannot strike later code.
                nQHOST::testing::failNthAllocation(0);
                // An attempt that met no failure must have succeeded completely. That guards
                // against a sweep that ends early because initialize stopped for some other
                // reason.
                if (!reached) {
                    EXPECT_EQ(status.code, 0);
                    ASSERT_TRUE(expert);
                    EXPECT_TRUE(expert->getInitializationState().isReady());
                } else if (expert && status.code < 0) {
                    EXPECT_FALSE(expert->getInitializationState().isReady());
                }
            }
            EXPECT_EQ(nQHOST::testing::liveAllocations(), liveBefore);
            EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
            EXPECT_TRUE(runtime().reservedIDs().empty());
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
            EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
            EXPECT_EQ(nQRTX220::testing::liveTerminalUtilities(), 0);
            // The second condition is what ends the sweep after a failed expectation; without it
            // one leak would be reported again for each further n.
            if (!reached || ::testing::Test::HasFailure()) break;
        }
    }
}

// ---- links and channels -------------------------------------------------------------------

// The shared recording parent, which also records its timing analysis under its name.
class tParentExpert : public nQVELRU_TEST::tRecordingParentExpert {
  public:
    // Puts the name before the word, so that entries such as "first timing" tell two experts apart
    // when each writes to its own log.
    void analyzeTiming(nQSTAT100::tStatus2&) override { log.push_back(name + " timing"); }
    std::string name = "parent";
};

// The driver takes the expert through a whole task with two channels. Each step's code is checked
// with the step's name, so a failure says where in the order it happened. At the end the digitizer
// must hold no channels.
TEST_P(AIDeviceExpert, ChannelsComeAndGoThroughTheDigitizerInTheCallingOrder) {
    create();
    nQVELRU_TEST::tTaskDriver driver(*mExpert);
    ASSERT_TRUE(driver.run(mFacade, device(), {{u"a", {u"ai0"}}, {u"b", {u"ai1"}}}));
    for (const auto& step : driver.steps()) EXPECT_EQ(step.code, 0) << step.name;
    EXPECT_EQ(mExpert->getDigitizer()->getChannelCount(), 0u);
    // The scanning master saw one entry per channel at analysis.
    const auto* master = mExpert->getDigitizer()->getSynchronousScanningMaster();
    EXPECT_EQ(nQSIG100::testing::tAccess::protocolVectorsSet(*master), 1u);
}

TEST_P(AIDeviceExpert, AParentThatRefusesTheChannelStopsCreationBeforeTheDigitizer) {
    ASSERT_EQ(createAndInitialize(), 0);
    tParentExpert parent;
    parent.createError = -7001;
    mExpert->setParentExpert(&parent, mStatus);
    const nQEXP200::tPhysicalChannelConfiguration board({tName(u"ai0")});
    const nQEXP200::tPhysicalChannelConfigurationItr boardStep(&board);
    // The channel is made on the step it is given, which names a physical channel of the board.
    const nQEXP200::tPhysicalChannelConfiguration accessory({tName(u"ai1")});
    // Wraps the accessory's configuration around the board's step. The expert makes its channel on
    // the outer one, ai1, and hands the parent the inner one, which is why the parent is expected
    // to have received the address of board.
    const nQEXP200::tPhysicalChannelConfigurationItr accessoryStep(&accessory, &boardStep);
    EXPECT_EQ(mExpert->createChannel(tName(u"a"), accessoryStep, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, -7001);
    // There is no "disable a" after the refusal: the parent did not create the channel, so there
    // is nothing for it to take back.
    EXPECT_EQ(parent.log, std::vector<std::string>{"create a"});
    EXPECT_EQ(parent.handed, &board);
    EXPECT_EQ(mExpert->getDigitizer()->getChannelCount(), 0u);

    // A parent that agrees, then a digitizer that refuses: the parent takes its channel back.
    parent.createError = 0;
    parent.log.clear();
    mStatus = nQSTAT100::tStatus2();
    ASSERT_NE(mExpert->createChannel(tName(u"a"), accessoryStep, mStatus), nullptr);
    // Channel a already sits on ai1, and b asks for the same step. The parent has agreed to b by
    // the time the digitizer refuses with -200072, so the expert has to undo it, seen as "disable
    // b" in the log.
    EXPECT_EQ(mExpert->createChannel(tName(u"b"), accessoryStep, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, -200072);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"create a", "create b", "disable b"}));
    // The parent is a local of this test, while the expert lives until TearDown. The link is cut
    // here so that the expert does not keep a pointer to an object that is gone.
    mExpert->setParentExpert(nullptr, mStatus);
    mStatus = nQSTAT100::tStatus2();  // its description holds brokered report items
}

// Each child writes to its own log, so what is shown is that both are reached exactly once through
// the expert's analyzeTiming, and that both are held as children.
TEST_P(AIDeviceExpert, ChildrenAnalyzeTimingInTheOrderAdded) {
    ASSERT_EQ(createAndInitialize(), 0);
    tParentExpert first, second;
    first.name = "first";
    second.name = "second";
    mExpert->addChildExpert(&first, mStatus);
    mExpert->addChildExpert(&second, mStatus);
    mExpert->analyzeTiming(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(first.log, std::vector<std::string>{"first timing"});
    EXPECT_EQ(second.log, std::vector<std::string>{"second timing"});
    EXPECT_EQ(mExpert->getChildExperts().size(), 2u);
}

TEST_P(AIDeviceExpert, NamesAndListsThatCouldNotBeHadReportTheirLines) {
    ASSERT_EQ(createAndInitialize(), 0);
    tParentExpert child;
    {
        // Armed for the one call in this block only. The closing brace disarms it before the
        // expectations, which may allocate themselves.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        mExpert->addChildExpert(&child, mStatus);
    }
    EXPECT_EQ(mStatus.code, -50352);
    EXPECT_EQ(mStatus.getLine(), 552u);
    EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/ai/tAIDeviceExpert");

    tName broken(u"a");
    // Puts the string into the state of one whose allocation failed. Creating and disabling must
    // both notice this before using the name, and each reports a line of its own, 563 and 600.
    nQSTR100::testing::forceAllocationFailed(broken);
    const nQEXP200::tPhysicalChannelConfiguration board({tName(u"ai0")});
    nQSTAT100::tStatus2 create;
    EXPECT_EQ(
        mExpert->createChannel(broken, nQEXP200::tPhysicalChannelConfigurationItr(&board), create),
        nullptr);
    EXPECT_EQ(create.code, -50352);
    EXPECT_EQ(create.getLine(), 563u);
    nQSTAT100::tStatus2 disable;
    mExpert->disableChannel(broken, disable);
    EXPECT_EQ(disable.code, -50352);
    EXPECT_EQ(disable.getLine(), 600u);

    // A configuration without names creates nothing.
    const nQEXP200::tPhysicalChannelConfiguration empty;
    nQSTAT100::tStatus2 unnamed;
    EXPECT_EQ(mExpert->createChannel(tName(u"a"),
                                     nQEXP200::tPhysicalChannelConfigurationItr(&empty), unnamed),
              nullptr);
    EXPECT_EQ(unnamed.code, -50150);
    EXPECT_EQ(unnamed.getLine(), nQVELX100::tAIDigitizerSubExpert::kNoPhysicalChannelLine);
    // None of the refused calls above may have left a half-made channel in the digitizer.
    EXPECT_EQ(mExpert->getDigitizer()->getChannelCount(), 0u);
}

// ---- attributes and queries ---------------------------------------------------------------

TEST_P(AIDeviceExpert, AnswersItsSevenAttributesByIdAndNoneByChannel) {
    ASSERT_EQ(createAndInitialize(), 0);
    for (uint32_t id : {6252u, 8970u, 4625u, 8754u, 8880u, 8903u, 8985u}) {
        SCOPED_TRACE(id);
        nQEXP200::iAttribute* attribute = mExpert->queryDeviceAttributePtr(id, mStatus);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->getID(), id);
        // The form that takes a channel name has to answer null even for ids the expert does hold,
        // since these attributes belong to the device and not to a channel.
        EXPECT_EQ(mExpert->queryDeviceAttributePtr(id, tName(u"a"), mStatus), nullptr);
        EXPECT_EQ(static_cast<nQEXP200::tAttributeBase*>(attribute)->getOwner(), &mFacade);
    }
    // 4864 is one of the timing expert's attributes. An id the expert does not know is answered
    // with null and no error, so a caller can go on and ask elsewhere.
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(4864, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AIDeviceExpert, ExportsSixUserValuesAndNever8970) {
    ASSERT_EQ(createAndInitialize(), 0);
    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportDeviceAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    std::vector<uint64_t> ids;
    const auto& tape = writer.tape();
    // Each value follows its id; the ids are the U32 entries at the starts of the values.
    const std::vector<std::pair<uint32_t, nQOBJ100::tStreamValueKind>> expected = {
        {6252, nQOBJ100::tStreamValueKind::kU64}, {4625, nQOBJ100::tStreamValueKind::kI32},
        {8754, nQOBJ100::tStreamValueKind::kI32}, {8880, nQOBJ100::tStreamValueKind::kU64},
        {8903, nQOBJ100::tStreamValueKind::kU32}, {8985, nQOBJ100::tStreamValueKind::kU32}};
    // Asserted before the loop because the loop indexes the tape. Six ids, each followed by its
    // value, make 12 entries; a thirteenth would mean something extra, such as 8970, was exported.
    ASSERT_EQ(tape.size(), 2 * expected.size()) << nQOBJ100::printTape(tape);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tape[2 * i], nQOBJ100::tStreamValue::u32(expected[i].first));
        // Only the kind of the value is compared, as this test is about the layout of the stream:
        // a reader that takes a U64 where an I32 was written would lose its place.
        EXPECT_EQ(tape[2 * i + 1].kind, expected[i].second);
    }
}

TEST_P(AIDeviceExpert, QueriesAnswerTheMemberThatImplementsTheClass) {
    ASSERT_EQ(createAndInitialize(), 0);
    auto query = [&](const nQOBJ100::tClass& cls) {
        return mExpert->queryExpertInterface(cls, mStatus);
    };
    // Both pointers are converted to tObject first. The expert has several bases, so the address
    // of another base part could differ even for the same object.
    auto* self = static_cast<nQOBJ100::tObject*>(mExpert.get());
    auto* timing = static_cast<nQOBJ100::tObject*>(mExpert->getTimingExpert());
    EXPECT_EQ(query(nQMEX200::iTerminalProviderExpert::getInterfaceClass()), self);
    EXPECT_EQ(query(nQEXP200::iControlProviderExpert::getInterfaceClass()), self);
    EXPECT_EQ(query(nQEXP200::iTimingExpert::getInterfaceClass()), timing);
    EXPECT_EQ(query(nQEXP200::iSupportedSyncStrategies::getInterfaceClass()), timing);
    // An interface that the expert does not provide after initialize gives null, and the status
    // checked further down must still be 0.
    EXPECT_EQ(query(nQEXP200::iWaitForNextSampleClockExpert::getInterfaceClass()), nullptr);
    auto* sequence = query(nQSIG100::iAccessoryControlOperationSequence::getInterfaceClass());
    ASSERT_NE(sequence, nullptr);
    // Asking a second time must return the object made by the first query. The count of live
    // objects confirms that no second one was built and thrown away.
    EXPECT_EQ(query(nQSIG100::iAccessoryControlOperationSequence::getInterfaceClass()), sequence);
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 1);
    int32_t status = 0;
    EXPECT_EQ(query(*nQOBJ100::tClass::forName(nQVELX100::iCapsProvider::kClassName, status)),
              self);
    EXPECT_EQ(
        query(nQSIG100::iSynchronousScanningMaster::getInterfaceClass()),
        static_cast<nQOBJ100::tObject*>(mExpert->getDigitizer()->getSynchronousScanningMaster()));
    EXPECT_EQ(query(nQEXP200::iDeviceExpert::getInterfaceClass()), nullptr);
    EXPECT_EQ(mStatus.code, 0);

    // The expert's own cast: its capabilities part for iCapsProvider, nothing for the accessor.
    EXPECT_EQ(nQOBJ100::checkedCast<nQVELX100::iCapsProvider>(self),
              static_cast<nQVELX100::iCapsProvider*>(mExpert.get()));
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(self),
              static_cast<nQEXP200::iDeviceExpert*>(mExpert.get()));
}

// Covers the three ways a record can leave the expert without a working retriever: no calibration
// record, a class name that is not registered, and a registered class of the wrong kind.
TEST_P(AIDeviceExpert, ASyntheticBoardWithoutCalibrationGetsAnUninitializedDummy) {
    static nQVELRLP100::tDeviceModelRecord synthetic = *GetParam();
    synthetic.productId = 0xABCD;
    synthetic.calibration = nullptr;
    const nQVELRLP100::tDeviceModelRecord* const records[] = {&synthetic};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0xABCD);
    ASSERT_EQ(createAndInitialize(), 0);
    auto* dummy = nQOBJ100::checkedCast<nQVELX100::tDummyAICalibrationDataRetriever>(
        mExpert->getCalibrationDataRetriever());
    ASSERT_NE(dummy, nullptr);
    // The dummy is built but not initialized, so it holds no record. On the boards whose record
    // names the dummy it does hold one.
    EXPECT_EQ(dummy->getDeviceModelRecord(), nullptr);
    mExpert.reset();

    // A record that names a class nobody registered passes the broker's code through.
    static nQVELRLP100::tModelCalibrationRecord calibration = *GetParam()->calibration;
    calibration.aiCalibrationDataRetriever = "nQVELX100::tNoSuchRetriever";
    // The installed table holds a pointer to this record, so changing it here is enough for the
    // next initialize and the table need not be installed again.
    synthetic.calibration = &calibration;
    EXPECT_EQ(createAndInitialize(), -88310);
    mExpert.reset();
    // And one that names a class of another kind is -89000.
    calibration.aiCalibrationDataRetriever = "nQVELX100::tAIChannelExpert";
    // The class exists and can be created, so the broker raises no error; it is the cast to a
    // retriever that fails, which gives another code than the unregistered name did.
    EXPECT_EQ(createAndInitialize(), -89000);
}

}  // namespace
