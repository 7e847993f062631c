// The AO device expert on every board with analog output, made by its registered name: what
// initialize builds and reports, the channels it makes and refuses, attributes, export, queries,
// the parent links, and what it leaves behind.
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/iTimingExpert.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qhost/testing.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/ao/tAODeviceExpert.h"
#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"
#include "qmiox/aoRefactor/aoBoardFixture.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/deviceExpertFailureCases.h"
#include "support/globalAllocationFailure.h"
#include "support/tChannelChain.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::kAODev1;
using nQVELRU_TEST::tName;
using nQVELRU_TEST::tPhysicalChannels;
using nQVELX100::tAODeviceExpert;
using nQVELX100::tAORefactorChannelExpert;
using nQVELX100::tAORefactorDeviceExpert;
using tCall = nQRTX220::testing::tCall;

// Runs each test once per board record. At most one expert lives in mExpert, initialized against
// the fixture's mFacade and device(). Tests arrange the board or its failures first, then
// initialize, because initialize is what reads them.
class AODeviceExpert : public nQVELRU_TEST::tAOBoardFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tAOBoardFixture::SetUp();
        setUpBoard(GetParam()->productId);
    }
    // The expert goes first: it keeps pointers to the model record and to mFacade, so it must be
    // gone before the test records are withdrawn and the base fixture is taken down. The records
    // call undoes what the tests with synthetic records install.
    void TearDown() override {
        mExpert.reset();
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        tAOBoardFixture::TearDown();
    }

    // Goes through the registered class name, so a class that lost its registration fails here.
    // The new expert has no implementation yet; impl() can be used only after initialize has made
    // one.
    tAODeviceExpert& create() {
        mExpert = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
        EXPECT_NE(mExpert, nullptr);
        return *mExpert;
    }
    // The status is cleared first so that a code left by an earlier round in the same test cannot
    // reach this initialize, which also takes failed statuses. The returned code therefore belongs
    // to this call alone.
    int32_t createAndInitialize() {
        create();
        mStatus = nQSTAT100::tStatus2();
        mExpert->initialize(mFacade, device(), mStatus);
        return mStatus.code;
    }
    tAORefactorDeviceExpert& impl() { return *mExpert->getImplementation(); }
    // Asks for one physical channel under a task channel name. A refusal comes back as null, since
    // the cast of a null pointer is null, so callers tell the reason from the status. The
    // configuration lives just for the call.
    tAORefactorChannelExpert* channel(const char16_t* name, const char16_t* physical,
                                      nQSTAT100::tStatus2& status) {
        tPhysicalChannels where({tName(physical)});
        return dynamic_cast<tAORefactorChannelExpert*>(
            mExpert->createChannel(tName(name), where.where, status));
    }
    // The first AO channel names of the model.
    std::vector<std::u16string> aoNames() const {
        std::vector<std::u16string> names;
        // The routing record's list ends with a null pointer and has no count. Its order matters:
        // the position of a name here is the index the tests expect both in the channel map and as
        // the DAC index.
        for (auto entry = GetParam()->routing->aoChannels; *entry != nullptr; ++entry)
            names.emplace_back((*entry)->name);
        return names;
    }

    nQVELRU_TEST::tByClassPtr<tAODeviceExpert> mExpert;
};

// The parameters are pointers to the records themselves, which lets a test compare GetParam() by
// address with the record the expert found.
INSTANTIATE_TEST_SUITE_P(Boards, AODeviceExpert,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(true)),
                         nQVELRU_TEST::aoBoardName);

// ---- initialize ---------------------------------------------------------------------------

TEST_P(AODeviceExpert, SevenManagersInTableOrderAndTheLinksKnownAtInitialize) {
    // An assertion rather than an expectation, because impl() dereferences the implementation and
    // a failed initialize may leave nothing behind it.
    ASSERT_EQ(createAndInitialize(), 0);
    auto& e = impl();
    struct tRow {
        uint32_t id;
        const nQRTL100::tEnvironmentID* environment;
        const std::string* supervisor;
        uint32_t kind;
        std::string expected;
    };
    // The order of the rows is part of the check: the loop below wants strictly rising IDs, so a
    // manager reserved out of turn fails. The user mode stream is the one row with environment
    // kind 1; the others have kind 2.
    const tRow rows[] = {
        {e.dac.primitiveID, &e.dac.environment, &e.dac.supervisorClassName, 2,
         GetParam()->analogOutput->classes->dacSupervisor},
        {e.userModeStream.primitiveID, &e.userModeStream.environment,
         &e.userModeStream.supervisorClassName, 1,
         "nQBUFR100::tBufferOutputStreamUserModeSupervisor"},
        {e.kernelModeStream.primitiveID, &e.kernelModeStream.environment,
         &e.kernelModeStream.supervisorClassName, 2,
         "nQBUFR100::tBufferOutputStreamKernelModeSupervisor"},
        {e.immediateWriter.primitiveID, &e.immediateWriter.environment,
         &e.immediateWriter.supervisorClassName, 2, "nQVELR100::tAOImmedWriterSupervisor"},
        {e.waitForNextSampleClock.primitiveID, &e.waitForNextSampleClock.environment,
         &e.waitForNextSampleClock.supervisorClassName, 2,
         "nQVELR100::tAOWaitForNextSampleClockSupervisor"},
        {e.interruptWriter.primitiveID, &e.interruptWriter.environment,
         &e.interruptWriter.supervisorClassName, 2, "nQVELR100::tAOInterruptWriterSupervisor"},
        {e.dmaWriter.primitiveID, &e.dmaWriter.environment, &e.dmaWriter.supervisorClassName, 2,
         "nQVELR100::tAO_DMAWriterSupervisor"},
    };
    // The first row takes its expected name from the board record, so this pins that name down as
    // well. A record with another supervisor would otherwise agree with itself and pass.
    EXPECT_EQ(std::string(GetParam()->analogOutput->classes->dacSupervisor),
              "nQVELR100::tAO_DACSupervisor");
    // Starting from 0 also demands that the first manager's ID is not 0.
    uint32_t previous = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_GT(row.id, previous);
        previous = row.id;
        EXPECT_EQ(row.environment->getKind(), row.kind);
        EXPECT_EQ(row.environment->getNumber(), 0u);
        EXPECT_EQ(*row.supervisor, row.expected);
    }
    // The seven and the timing expert's, reserved before them with the analog trigger
    // circuit's where the board has one.
    ASSERT_NE(e.getTimingExpert(), nullptr);
    const uint32_t timing = e.getTimingExpert()->getTimingPrimitiveID();
    // The timing expert must reserve before the seven managers, since three of them store its ID
    // in their settings while initialize runs.
    EXPECT_LT(timing, e.dac.primitiveID);
    const bool analogTrigger = GetParam()->analogInput->analogTrigger != nullptr;
    EXPECT_EQ(runtime().reservedIDs().size(), analogTrigger ? 9u : 8u);
    // The links known now, the timing part's included.
    EXPECT_EQ(e.immediateWriter.settings.writerBlock.linkedPrimitiveID, e.dac.primitiveID);
    EXPECT_EQ(e.waitForNextSampleClock.settings.linkedPrimitiveID, timing);
    // The interrupt writer is tied to two others: it takes its samples' stream from the kernel
    // mode manager, not the user mode one, and its timing from the timing expert. A wrong ID here
    // would still be a valid number, so each is compared with its source.
    const auto& interrupt = e.interruptWriter.settings.writerBlock;
    EXPECT_EQ(interrupt.factoryClassName.get(), "nQVELR100::tAOInterruptWriterFactory");
    EXPECT_EQ(interrupt.streamPrimitiveID, e.kernelModeStream.primitiveID);
    EXPECT_EQ(interrupt.timingPrimitiveID, timing);
    EXPECT_EQ(e.dmaWriter.settings.writerBlock.factoryClassName.get(),
              "nQVELR100::tAO_DMAWriterFactory");
    EXPECT_EQ(e.dmaWriter.settings.writerBlock.timingPrimitiveID, timing);
    // The strategy, armed after the DAC manager.
    auto& strategy = e.getGroundDACReferenceStrategy();
    // The strategy can be armed only once the DAC manager has its ID, which it copies. After
    // arming, the flag is pending and the last applied value is still 0, as nothing has been
    // applied yet.
    EXPECT_EQ(strategy.getDACPrimitiveID(), e.dac.primitiveID);
    EXPECT_EQ(strategy.getGroundingOnCode(), 257u);
    EXPECT_EQ(strategy.getGroundingOffCode(), 258u);
    EXPECT_EQ(strategy.getTaskFacade(), &mFacade);
    EXPECT_EQ(strategy.getPendingFlag(), 1u);
    EXPECT_EQ(strategy.getLastAppliedValue(), 0u);

    // Destroying the expert must give back each reserved ID, those of the timing expert and the
    // trigger circuit included, not just the seven checked above.
    mExpert.reset();
    EXPECT_TRUE(runtime().reservedIDs().empty());
}

TEST_P(AODeviceExpert, BuildsTheDeviceItsStreamsAndTheChannelMap) {
    ASSERT_EQ(createAndInitialize(), 0);
    auto& e = impl();
    EXPECT_EQ(mExpert->getDeviceModelRecord(), GetParam());
    EXPECT_EQ(e.getDevice(), kAODev1);
    EXPECT_EQ(e.getDeviceName(), tName(u"Dev1"));
    EXPECT_EQ(nQHWC100::testing::initialize2Calls(), 1u);
    // The DMA output expert, set up on the task; the output and buffered output flavours.
    EXPECT_EQ(nQBUFX100::testing::createdOutputExperts(), 1u);
    // Looks up what was recorded for the very expert the implementation holds, so the facade and
    // slot checks cannot pass on some other instance.
    auto* dma = nQBUFX100::testing::recordOf(e.getDMAOutputExpert());
    ASSERT_NE(dma, nullptr);
    EXPECT_EQ(dma->facade, &mFacade);
    EXPECT_EQ(dma->slots(), std::vector<uint32_t>{44});
    EXPECT_EQ(nQEXP200::testing::createdStreamFlavors(),
              (std::vector<nQEXP200::testing::tFlavorKind>{
                  nQEXP200::testing::tFlavorKind::kOutput,
                  nQEXP200::testing::tFlavorKind::kBufferOutput}));
    // The terminal utilities from the runtime's answers, host first.
    const auto kinds = runtime().callKinds();
    // The remote question must be the very next runtime call after the host name, so the check
    // looks at the neighbouring entry and not just for its presence somewhere.
    const auto host = std::find(kinds.begin(), kinds.end(), tCall::kHostName);
    ASSERT_NE(host, kinds.end());
    EXPECT_EQ(*(host + 1), tCall::kIsRemote);
    EXPECT_EQ(nQRTX220::testing::liveTerminalUtilities(), 1);
    // One entry per AO channel of the routing record, by channel index.
    const auto& map = e.getPhysicalChannelMap();
    // Equal sizes together with a match for each name rule out extra entries as well as missing
    // ones. With two channels the map must be ao0 to 0 and ao1 to 1.
    const auto names = aoNames();
    ASSERT_EQ(map.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(map.at(tName(names[i])), i);
    EXPECT_EQ(e.getOnboardMemory().bytesPerSample, 2u);
    // The memory property is in bytes and a sample takes two, so 8192 bytes would be reported as
    // 4096 samples.
    EXPECT_EQ(e.getOnboardMemory().samples, kAOMemoryBytes / 2);

    mExpert.reset();
    EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0);
}

TEST_P(AODeviceExpert, DefaultsComeFromTheModelAndDeepMemoryOverridesTheBufferSize) {
    // Must be set before initialize, which reads the AO memory size. At two bytes per sample,
    // 3000000 bytes make 1500000 samples, the buffer default expected below on boards that have a
    // component record.
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C003E9, 3000000);
    ASSERT_EQ(createAndInitialize(), 0);
    nQSTAT100::tStatus2 status;
    // The cast gives null for an attribute of another value type, so this checks the type along
    // with the presence.
    auto u64 = [&](uint32_t id) {
        return dynamic_cast<nQEXP200::tAttribute<uint64_t>*>(
            mExpert->queryDeviceAttributePtr(id, status));
    };
    auto* buffer = u64(8971);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getState(), 0);
    // Three cases, tried in this order. A board with a component record gets the size from its
    // memory, 3000000 / 2. Without one, a nonzero newerGenerationWord gives 8191 and zero gives
    // 2048, whatever the memory property says.
    const uint64_t expected8971 = GetParam()->analogOutput->component != nullptr       ? 1500000
                                  : GetParam()->analogOutput->newerGenerationWord != 0 ? 8191
                                                                                       : 2048;
    // Nothing has been set by a user, so the desired and the coerced value must both fall back to
    // the default.
    EXPECT_EQ(buffer->getDefaultValue(), expected8971);
    EXPECT_EQ(buffer->getUserDesiredValue(), expected8971);
    EXPECT_EQ(buffer->peekCoercedValue(), expected8971);
    EXPECT_EQ(u64(6253)->getDefaultValue(), 0u);
    auto* regeneration = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
        mExpert->queryDeviceAttributePtr(5203, status));
    EXPECT_EQ(regeneration->getDefaultValue(), 10097);
    EXPECT_EQ(
        dynamic_cast<nQEXP200::tAttribute<double>*>(mExpert->queryDeviceAttributePtr(8882, status))
            ->getDefaultValue(),
        0.001);
    // The four on-demand attributes: defaults of their own, this expert retrieves them.
    for (uint32_t id : {10730u, 10731u, 10732u, 10733u}) {
        SCOPED_TRACE(id);
        auto* attribute =
            dynamic_cast<nQEXP200::tAttributeBase*>(mExpert->queryDeviceAttributePtr(id, status));
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->getState(), 0);
        EXPECT_EQ(attribute->getOwner(), &mFacade);
        // The attribute is owned by the task facade but retrieved by the expert. The cast selects
        // the strategy base of the implementation, whose address may differ from that of the whole
        // object.
        EXPECT_EQ(attribute->getRetrievalStrategy(),
                  static_cast<nQEXP200::iAttributeRetrievalStrategy*>(&impl()));
    }
    EXPECT_EQ(dynamic_cast<nQEXP200::tAttribute<uint32_t>*>(
                  mExpert->queryDeviceAttributePtr(10730, status))
                  ->peekCoercedValue(),
              0u);
    EXPECT_EQ(status.code, 0);
}

TEST_P(AODeviceExpert, InitializeFailuresReportTheirCodesAndLeaveNothing) {
    constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
    constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
    // Each case arranges one failure and names the code initialize must report for it. The
    // arranging is a function so that it runs just before its own round, not while the table is
    // built.
    struct tCase {
        const char* what;
        std::function<void()> arrange;
        int32_t code;
    };
    // A property that is not found becomes -50401, while another HRESULT passes through unchanged:
    // 0x80004005 arrives as -2147467259. A null DMA expert without an error still fails, with
    // -50352. The reserve case fails the fourth call, not the first, so that three earlier
    // reservations have to be given back.
    const tCase cases[] = {
        {"product id missing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C00010, kNotFound); }, -50401},
        {"product id failing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C00010, kFail); }, kFail},
        {"unknown product",
         [&] { nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0x1234); }, -223747},
        {"GUID missing", [&] { nCFGDB::testing::failDeviceGUID(mDeviceObject, kNotFound); },
         -50401},
        {"storage failing", [&] { nCFGDB::testing::failStorage(mDeviceObject, kFail); }, kFail},
        {"hardware configuration", [&] { nQHWC100::testing::failNthInitialize2(1, -7771); }, -7771},
        {"unknown device identifier",
         [&] {
             nQHWC100::testing::reset();
             nQHWC100::testing::setUnknownDeviceIdentifierCode(-7772);
         },
         -7772},
        {"no runtime",
         [&] { mFacade.failCastTo(&nQRTX220::iPrimitiveSettingsManager::kClassIDWord); }, -89000},
        {"terminal utilities", [&] { runtime().failCall(tCall::kHostName, 1, -7777); }, -7777},
        {"AO memory missing",
         [&] { nCFGDB::testing::failU32Property(mDeviceObject, 0x58C003E9, kNotFound); }, -50401},
        {"DMA expert failing", [&] { nQBUFX100::testing::failNthOutputExpert(1, -7773); }, -7773},
        {"DMA expert missing", [&] { nQBUFX100::testing::nullNthOutputExpert(1); }, -50352},
        {"reserve", [&] { runtime().failCall(tCall::kReserve, 4, -7776); }, -7776},
        {"output flavour", [&] { nQEXP200::testing::failNthStreamFlavor(1, -7774); }, -7774},
        {"buffer output flavour", [&] { nQEXP200::testing::failNthStreamFlavor(2, -7775); }, -7775},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(createAndInitialize(), c.code);
        // A failed initialize must not leave the expert half usable. The query after it is refused
        // with the same code and line as on an expert that was not initialized at all.
        EXPECT_FALSE(mExpert->getInitializationState().isReady());
        // Afterwards every operation refuses, answering null.
        nQSTAT100::tStatus2 after;
        EXPECT_EQ(mExpert->queryDeviceAttributePtr(6253, after), nullptr);
        EXPECT_EQ(after.code, -50004);
        EXPECT_EQ(after.getLine(), tAODeviceExpert::kNotInitializedLine);
        // The expert has to be destroyed before the leftovers are counted; what it still holds
        // until then would be reported as a leak.
        mExpert.reset();
        nQVELRU_TEST::expectDeviceExpertLeftNothing(mFacade);
        EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0);
        // The cases share one device object and one facade. Without undoing the failure and
        // setting the board up again, the next case would meet this one's failure first and report
        // the wrong code.
        nQVELRU_TEST::undoDeviceExpertFailureCase(mFacade);
        setUpBoard(GetParam()->productId);
    }
}

TEST_P(AODeviceExpert, InitializesOnceRefusesUseBeforeAndAlwaysReleasesTheHandedReference) {
    create();
    nQSTAT100::tStatus2 before;
    tPhysicalChannels where({tName(u"ao0")});
    EXPECT_EQ(mExpert->createChannel(tName(u"a"), where.where, before), nullptr);
    EXPECT_EQ(before.code, -50004);
    EXPECT_EQ(before.getLine(), tAODeviceExpert::kNotInitializedLine);
    // The implementation is made by initialize and not by the constructor, which is why the
    // operations before it have nothing to pass calls on to and refuse.
    EXPECT_EQ(mExpert->getImplementation(), nullptr);

    nQSTAT100::tStatus2 nullConfiguration;
    auto other = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
    // A null device object is an error of its own and must be reported, not dereferenced.
    other->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(), nullConfiguration);
    EXPECT_EQ(nullConfiguration.code, -50004);
    nQSTAT100::tStatus2 failed;
    // Initialize is entered with a status that has already failed. It then has no work to do, yet
    // it has taken over the reference that device() handed it and must still release it, which the
    // count of 0 confirms.
    failed.code = -1;
    auto third = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
    third->initialize(mFacade, device(), failed);
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);

    mExpert->initialize(mFacade, device(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // A copy, taken before the second attempts, so that the later comparison notices both newly
    // reserved and lost IDs.
    const auto reserved = runtime().reservedIDs();
    nQSTAT100::tStatus2 again;
    mExpert->initialize(mFacade, device(), again);
    EXPECT_EQ(again.code, -50150);
    EXPECT_EQ(again.getLine(), tAODeviceExpert::kSecondInitializeLine);
    nQSTAT100::tStatus2 implementationAgain;
    // The implementation guards itself too: calling it directly, past the outer expert, meets the
    // same refusal. Both second calls must also drop their device references, or the final count
    // would exceed 3.
    impl().initialize(mFacade, device(), implementationAgain);
    EXPECT_EQ(implementationAgain.code, -50150);
    EXPECT_EQ(runtime().reservedIDs(), reserved);
    // The ones the implementation and its timing expert keep, and the storage its hardware
    // configuration holds.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 3);
}

// The framework never gives a board without analog output an AO task; one that does is
// refused before anything reads the missing record.
class AODeviceExpertWithoutAnalogOutput
    : public nQVELRU_TEST::tAOBoardFixture,
      public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

INSTANTIATE_TEST_SUITE_P(Boards, AODeviceExpertWithoutAnalogOutput,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(false)),
                         nQVELRU_TEST::aoBoardName);

TEST_P(AODeviceExpertWithoutAnalogOutput, IsRefused) {
    // This fixture has no SetUp of its own, so the board has to be set up here before the expert
    // reads its product ID.
    setUpBoard(GetParam()->productId);
    auto expert = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
    expert->initialize(mFacade, device(), mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    // The code -50150 is also what a second initialize reports. The line number is what shows that
    // the missing record was the reason.
    EXPECT_EQ(mStatus.getLine(), tAORefactorDeviceExpert::kNoAORecordLine);
}

// ---- channels -----------------------------------------------------------------------------

TEST_P(AODeviceExpert, MakesAChannelPerAONameInAnyCaseAndRefusesOthersWithTheirItems) {
    ASSERT_EQ(createAndInitialize(), 0);
    const auto names = aoNames();
    // Names are matched without regard to case: "AO0" is found as ao0. The channel made for it is
    // called "cAO0", the name the disable step at the end relies on. The DAC index is the position
    // in the routing list.
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::u16string upper = names[i];
        for (auto& c : upper) c = static_cast<char16_t>(std::toupper(c));
        auto* made = channel((u"c" + upper).c_str(), upper.c_str(), mStatus);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getDACIndex(), i);
    }
    EXPECT_EQ(impl().getChannelExperts().size(), names.size());

    // Lists the kinds of the description's items in order, so that a missing, extra or swapped
    // item fails the comparison.
    auto items = [](const nQSTAT100::tStatus2& status) {
        std::vector<uint32_t> kinds;
        for (const auto& item : status.getDescription()->getItems()) kinds.push_back(item.kind);
        return kinds;
    };
    // An input channel, an index none of these boards has, a name without an index, and a name
    // with the device in front. The last is refused even though the device is Dev1: names must
    // come without the prefix.
    for (const char16_t* other : {u"ai0", u"ao4", u"ao", u"Dev1/ao0"}) {
        nQSTAT100::tStatus2 refused;
        EXPECT_EQ(channel(u"x", other, refused), nullptr);
        EXPECT_EQ(refused.code, -200170);
        EXPECT_EQ(refused.getLine(), tAORefactorDeviceExpert::kUnknownChannelLine);
        EXPECT_EQ(items(refused), (std::vector<uint32_t>{30, 1}));
    }
    // The same DAC under a second channel name.
    nQSTAT100::tStatus2 twice;
    // The loop above already gave ao1 to "cAO1". The report carries the physical channel in its
    // first item, kind 30, and the refused new name "again" in its second, kind 69.
    EXPECT_EQ(channel(u"again", u"ao1", twice), nullptr);
    EXPECT_EQ(twice.code, -200371);
    EXPECT_EQ(items(twice), (std::vector<uint32_t>{30, 69, 1}));
    const auto& described = twice.getDescription()->getItems();
    using tText = nQSTAT100::tIntrinsicTypeReportable<std::u16string>;
    EXPECT_EQ(dynamic_cast<const tText&>(*described[0].value).getValues(),
              std::vector<std::u16string>{u"ao1"});
    EXPECT_EQ(dynamic_cast<const tText&>(*described[1].value).getValues(),
              std::vector<std::u16string>{u"again"});
    EXPECT_EQ(impl().getChannelExperts().size(), names.size());

    // A configuration without names is refused before anything reads it.
    nQSTAT100::tStatus2 unnamed;
    tPhysicalChannels none({});
    EXPECT_EQ(mExpert->createChannel(tName(u"x"), none.where, unnamed), nullptr);
    EXPECT_EQ(unnamed.code, -50004);
    EXPECT_EQ(unnamed.getLine(), tAORefactorDeviceExpert::kNoPhysicalChannelLine);

    // Channels go by name, in any case; an unknown name changes nothing.
    mExpert->disableChannel(tName(u"nothing"), mStatus);
    // "CAO0" finds "cAO0". The rest keep their order, so with cAO0 gone the front of the list is
    // the channel with DAC index 1. The unknown name before it must leave the status at 0.
    mExpert->disableChannel(tName(u"CAO0"), mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(impl().getChannelExperts().size(), names.size() - 1);
    EXPECT_EQ(impl().getChannelExperts().front()->getDACIndex(), 1u);
}

// No model requires consecutive channels; one that did refuses a gap after the last channel.
TEST_P(AODeviceExpert, ABoardThatRequiresConsecutiveChannelsRefusesAGap) {
    // Static because the expert keeps a pointer to its record until TearDown, after this function
    // has returned. The values are assigned separately, since a static initializer would run for
    // the first board alone and the later boards would get its copy.
    static nQVELRLP100::tModelAORecord consecutive;
    consecutive = *GetParam()->analogOutput;
    consecutive.consecutiveChannelsFlag = 1;
    static tDeviceModelRecord synthetic;
    synthetic = *GetParam();
    synthetic.productId = 0xABCE;
    synthetic.analogOutput = &consecutive;
    const tDeviceModelRecord* const records[] = {&synthetic};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    // The device must report the synthetic product ID, or the lookup would not find the one record
    // now installed.
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0xABCE);
    ASSERT_EQ(createAndInitialize(), 0);
    // Any channel may come first; the next must follow it.
    ASSERT_NE(channel(u"b", u"ao1", mStatus), nullptr);
    nQSTAT100::tStatus2 gap;
    // After ao1, with index 1, the next channel would have to be index 2. Index 0 is refused, and
    // the list keeps its one channel.
    EXPECT_EQ(channel(u"a", u"ao0", gap), nullptr);
    EXPECT_EQ(gap.code, -200219);
    EXPECT_EQ(gap.getLine(), tAORefactorDeviceExpert::kNotConsecutiveLine);
    std::vector<uint32_t> kinds;
    for (const auto& item : gap.getDescription()->getItems()) kinds.push_back(item.kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{30, 1}));
    EXPECT_EQ(impl().getChannelExperts().size(), 1u);
    // With b gone the list is empty, so any index may start again. Then ao0 followed by ao1 fits,
    // as 1 is 0 + 1. The refused attempt has left nothing that blocks the name or the DAC.
    mExpert->disableChannel(tName(u"b"), mStatus);
    EXPECT_NE(channel(u"a", u"ao0", mStatus), nullptr);
    EXPECT_NE(channel(u"b", u"ao1", mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AODeviceExpert, TheRetrieverIsTheCalibrationRecordsMadeOnceAtTheFirstChannel) {
    ASSERT_EQ(createAndInitialize(), 0);
    // Initialize does not make the retriever; the first channel that gets far enough does. An
    // unknown physical name is refused before that point, so the pointer stays null.
    EXPECT_EQ(impl().getCalibrationDataRetriever(), nullptr);
    // A first channel that fails before the retriever leaves none.
    nQSTAT100::tStatus2 refused;
    EXPECT_EQ(channel(u"x", u"ai0", refused), nullptr);
    EXPECT_EQ(impl().getCalibrationDataRetriever(), nullptr);

    auto* first = channel(u"a", u"ao0", mStatus);
    ASSERT_NE(first, nullptr);
    auto* retriever = impl().getCalibrationDataRetriever();
    ASSERT_NE(retriever, nullptr);
    int32_t plain = 0;
    // The retriever is made by the class name in the calibration record, so the class of the
    // object must carry that same name.
    EXPECT_EQ(std::string(retriever->getClass(plain)->getName()),
              GetParam()->calibration->aoCalibrationDataRetriever);
    EXPECT_EQ(first->getCalibrationDataRetriever(), retriever);
    auto* second = channel(u"b", u"ao1", mStatus);
    ASSERT_NE(second, nullptr);
    // The second channel must share the first one's retriever; the pointer comparison would catch
    // a second instance of the same class.
    EXPECT_EQ(impl().getCalibrationDataRetriever(), retriever);
    EXPECT_EQ(second->getCalibrationDataRetriever(), retriever);
    EXPECT_EQ(second->getTerminalUtilities(), impl().getTerminalUtilities());
}

TEST_P(AODeviceExpert, WithoutACalibrationRecordTheDummyAndANameNobodyRegisteredFails) {
    static nQVELRLP100::tDeviceModelRecord synthetic;
    synthetic = *GetParam();
    synthetic.productId = 0xABCD;
    // A null calibration record is allowed: the dummy retriever takes its place and the channel is
    // still made.
    synthetic.calibration = nullptr;
    const tDeviceModelRecord* const records[] = {&synthetic};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, 0xABCD);
    ASSERT_EQ(createAndInitialize(), 0);
    ASSERT_NE(channel(u"a", u"ao0", mStatus), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tDummyAOCalibrationDataRetriever>(
                  impl().getCalibrationDataRetriever()),
              nullptr);
    // The expert has to go before the record it points to is altered for the next rounds.
    mExpert.reset();

    static nQVELRLP100::tModelCalibrationRecord calibration;
    calibration = *GetParam()->calibration;
    // The installed list holds a pointer to this record, so the change is seen without installing
    // it again. The same goes for the retriever name the loop writes into the calibration record.
    synthetic.calibration = &calibration;
    // The first name belongs to no registered class and fails with -88310. The second is
    // registered but is not a retriever, so the object is refused with -89000.
    for (const auto& [name, code] : {std::pair{"nQVELX100::tNoSuchRetriever", -88310},
                                     std::pair{"nQVELX100::tAORefactorChannelExpert", -89000}}) {
        SCOPED_TRACE(name);
        calibration.aoCalibrationDataRetriever = name;
        ASSERT_EQ(createAndInitialize(), 0);
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(channel(u"a", u"ao0", status), nullptr);
        EXPECT_EQ(status.code, code);
        // A failed retriever must leave neither itself nor a half-made channel in the expert; the
        // instance count after the reset shows that the object of the wrong class was destroyed
        // too.
        EXPECT_EQ(impl().getCalibrationDataRetriever(), nullptr);
        EXPECT_TRUE(impl().getChannelExperts().empty());
        mExpert.reset();
        EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
    }
}

TEST_P(AODeviceExpert, AParentMakesItsChannelFirstAndGetsOursAsItsChild) {
    ASSERT_EQ(createAndInitialize(), 0);
    nQVELRU_TEST::tRecordingParentExpert parent;
    nQEXP200::testing::tTaskFacade facade;
    nQVELRU_TEST::tChainLog chain;
    nQVELRU_TEST::tLinkChannelExpert parentChannel("parent", &chain);
    parentChannel.initialize(tName(u"a"), facade, nullptr, mStatus);
    parent.channelAnswer = &parentChannel;
    // The parent is linked after initialize and before the first channel. Channels made from here
    // on ask it for its own channel first.
    mExpert->setParentExpert(&parent, mStatus);

    const nQEXP200::tPhysicalChannelConfiguration board({tName(u"Dev0/ao0")});
    // The iterator stands for the next level up. The expert must hand the parent that level's
    // configuration, "Dev0/ao0", and not its own "ao0", which the address comparison below checks.
    const nQEXP200::tPhysicalChannelConfigurationItr up(&board);
    tPhysicalChannels where({tName(u"ao0")}, up);
    auto* made = mExpert->createChannel(tName(u"a"), where.where, mStatus);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parent.log, std::vector<std::string>{"create a"});
    EXPECT_EQ(parent.handed, &board);
    // The link runs both ways: the parent's channel knows ours as its child, and ours knows it as
    // its parent.
    EXPECT_EQ(parentChannel.getChildChannelExpert(), made);
    EXPECT_EQ(dynamic_cast<tAORefactorChannelExpert*>(made)->getParentChannelExpert(),
              &parentChannel);

    // A refusing parent ends creation with its code and no channel.
    parent.createError = -7001;
    tPhysicalChannels second({tName(u"ao1")}, up);
    nQSTAT100::tStatus2 refused;
    EXPECT_EQ(mExpert->createChannel(tName(u"b"), second.where, refused), nullptr);
    EXPECT_EQ(refused.code, -7001);
    EXPECT_EQ(impl().getChannelExperts().size(), 1u);

    // Device attributes the expert does not hold come from the parent; its own never do.
    parent.log.clear();
    nQEXP200::tAttribute<uint32_t> elsewhere(4444);
    parent.attributeAnswer = &elsewhere;
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(4444, mStatus), &elsewhere);
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(1, tName(u"a"), mStatus), &elsewhere);
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(6253, mStatus)->getID(), 6253u);
    // Three queries, but two entries: 6253 was answered from the expert's own attributes without
    // asking the parent. The log was cleared above so that the earlier creations do not count.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"attribute 4444", "attribute by channel 1"}));

    // disableChannel: an unknown name is not passed on; a known one is, after ours went.
    parent.log.clear();
    mExpert->disableChannel(tName(u"zz"), mStatus);
    EXPECT_TRUE(parent.log.empty());
    // "A" matches the channel "a", and the parent is given the name as the caller wrote it, not as
    // it was stored.
    mExpert->disableChannel(tName(u"A"), mStatus);
    EXPECT_EQ(parent.log, std::vector<std::string>{"disable A"});
    EXPECT_TRUE(impl().getChannelExperts().empty());
    // The parent's channel no longer points at the one that went.
    EXPECT_EQ(parentChannel.getChildChannelExpert(), nullptr);
    // The parent and its channel are locals of this test, while the expert lives until TearDown.
    // The link has to be cut before they go out of scope. Without a parent, an attribute the
    // expert lacks is null and not an error.
    mExpert->setParentExpert(nullptr, mStatus);
    EXPECT_EQ(mExpert->queryDeviceAttributePtr(4444, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

// ---- attributes, export, queries ----------------------------------------------------------

TEST_P(AODeviceExpert, ExportsTheNineUserValuesInOrder) {
    ASSERT_EQ(createAndInitialize(), 0);
    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportDeviceAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // With defaults every value is one entry after its id (an empty list is its count).
    const uint32_t ids[] = {5203, 6253, 8971, 8881, 8882, 10731, 10730, 10733, 10732};
    const auto& tape = writer.tape();
    // Nine values take 18 entries, with the IDs at the even positions. An assertion, because the
    // loop reads up to position 16 and a shorter tape would be read past its end.
    ASSERT_EQ(tape.size(), 2 * std::size(ids)) << nQOBJ100::printTape(tape);
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(tape[2 * i], nQOBJ100::tStreamValue::u32(ids[i]));
}

TEST_P(AODeviceExpert, QueriesAnswerTheMemberThatImplementsTheClass) {
    ASSERT_EQ(createAndInitialize(), 0);
    auto query = [&](const nQOBJ100::tClass& cls) {
        return mExpert->queryExpertInterface(cls, mStatus);
    };
    // Queries answer with the common object base, so the implementation is converted to it before
    // the addresses are compared.
    auto* self = static_cast<nQOBJ100::tObject*>(&impl());
    EXPECT_EQ(query(nQMEX200::iTerminalProviderExpert::getInterfaceClass()), self);
    EXPECT_EQ(query(nQEXP200::iControlProviderExpert::getInterfaceClass()), self);
    EXPECT_EQ(query(nQEXP200::iTimingExpert::getInterfaceClass()),
              static_cast<nQOBJ100::tObject*>(impl().getTimingExpert()));
    // A class that no member answers for gives null and leaves the status at 0. That includes
    // iDeviceExpert, which the implementation does implement, as the cast below shows; the query
    // does not offer it.
    EXPECT_EQ(query(nQEXP200::iWaitForNextSampleClockExpert::getInterfaceClass()), nullptr);
    EXPECT_EQ(query(nQEXP200::iDeviceExpert::getInterfaceClass()), nullptr);
    EXPECT_EQ(mStatus.code, 0);
    // The casts.
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(self),
              static_cast<nQEXP200::iDeviceExpert*>(&impl()));
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(self),
              static_cast<nQEXP200::iControlProviderExpert*>(&impl()));
    // The outer expert and its implementation are two objects, and each is a device expert in its
    // own right, so both casts must stay within the object they start from.
    auto* facade = static_cast<nQOBJ100::tObject*>(mExpert.get());
    EXPECT_EQ(nQOBJ100::checkedCast<tAODeviceExpert>(facade), mExpert.get());
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(facade),
              static_cast<nQEXP200::iDeviceExpert*>(mExpert.get()));
}

// ---- failed allocations -------------------------------------------------------------------

TEST_P(AODeviceExpert, TheSweepOfFailedAllocationsLeavesNothingBehind) {
    // Pass 0 fails the nth request to the platform allocator, pass 1 the nth global allocation.
    // Each round starts afresh with n one higher, so the failure moves through construction,
    // initialize and both channels until none is hit.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::to_string(pass) + "/" + std::to_string(n));
            const auto liveBefore = nQHOST::testing::liveAllocations();
            bool reachedTheEnd = false;
            {
                // Declared in an inner scope so that the expert, the status and the names are all
                // gone before the leftovers are counted below.
                nQVELRU_TEST::tByClassPtr<tAODeviceExpert> expert;
                nQSTAT100::tStatus2 status;
                nQEXP200::iChannelExpert* made[2] = {};
                // The test's own storage is had before anything fails.
                tPhysicalChannels first({tName(u"ao0")});
                tPhysicalChannels second({tName(u"ao1")});
                const tName firstName(u"a");
                const tName secondName(u"b");
                {
                    std::unique_ptr<nQVELRU_TEST::tFailNthGlobalAllocation> global;
                    if (pass == 0)
                        nQHOST::testing::failNthAllocation(n);
                    else
                        global = std::make_unique<nQVELRU_TEST::tFailNthGlobalAllocation>(n);
                    expert = nQVELRU_TEST::newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
                    if (expert) {
                        expert->initialize(mFacade, device(), status);
                        // The calls go on with the same status even after a failure, so each
                        // operation is also tried with a status that has already failed.
                        made[0] = expert->createChannel(firstName, first.where, status);
                        made[1] = expert->createChannel(secondName, second.where, status);
                    }
                    // A stand-in may absorb the failure in its own books: the sweep ends only
                    // where no failure happened at all.
                    reachedTheEnd = pass == 0 ? status.code == 0
                                              : nQVELRU_TEST::isGlobalAllocationFailurePending();
                }
                // In the last round the armed failure was not used up. It must be disarmed here,
                // or a later allocation outside the sweep would meet it.
                nQHOST::testing::failNthAllocation(0);
                if (expert && status.code == 0) {
                    EXPECT_NE(made[0], nullptr);
                    EXPECT_NE(made[1], nullptr);
                    EXPECT_EQ(expert->getImplementation()->getChannelExperts().size(), 2u);
                } else if (expert) {
                    EXPECT_LT(status.code, 0);
                    // Never a channel handed out that the expert does not hold.
                    const auto* implementation = expert->getImplementation();
                    const std::size_t held =
                        implementation != nullptr ? implementation->getChannelExperts().size() : 0;
                    // If the first channel is made and the second fails, the expert must hold 1,
                    // equal to 1 + 0. A larger count would be a channel kept but not handed out.
                    // Without an implementation the count is 0.
                    EXPECT_EQ(held, static_cast<std::size_t>((made[0] != nullptr) +
                                                             (made[1] != nullptr)));
                }
                // When making the expert itself fails, the status was not touched and is still 0,
                // which pass 0 would take for a complete run. The sweep must go on.
                if (!expert) reachedTheEnd = false;
            }
            EXPECT_EQ(nQHOST::testing::liveAllocations(), liveBefore);
            EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
            EXPECT_TRUE(runtime().reservedIDs().empty());
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
            EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
            EXPECT_EQ(nQRTX220::testing::liveTerminalUtilities(), 0);
            EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0);
            EXPECT_EQ(nQEXP200::testing::liveStreamFlavors(), 0);
            // The platform allocator gives the facade, the implementation, the retriever and
            // the two channels; the global one much more.
            if (reachedTheEnd) {
                // Five platform allocations mean that rounds 1 to 5 each hit a failure, so the
                // first complete round can be 6 at the earliest. An end before that would mean
                // failures went unnoticed.
                EXPECT_GT(n, pass == 0 ? 5u : 20u);
            }
            // The loop has no upper bound, so an expectation that failed must end it too;
            // otherwise a broken expert could keep it running without end.
            if (reachedTheEnd || ::testing::Test::HasFailure()) break;
        }
    }
}

}  // namespace
