// The AI digitizer: its channel list, the scanning master, the scan figures it stores into the
// channels, and the changes it sends to the scanning front end of a committed task.
#include "qmiox/ai/tAIDigitizerSubExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qrtx2/testing.h"
#include "qsig/testing.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tAITaskDriver.h"

namespace {

using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIDigitizerSubExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tCall = nQRTX220::testing::tCall;
using tAccess = nQSIG100::testing::tAccess;

// Compares bytes, so two spellings of one voltage count as different: 5 with exponent 0 does not
// equal 5000 with exponent -3. The tests want the range stored exactly as it was sent.
bool sameRange(const nQVELR100::tScaledRange& a, const nQVELR100::tScaledRange& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Holds one digitizer on a board of the test facade. The tests drive it through mStatus, which
// keeps an error until it is replaced or cleared, so a test that provokes an error and goes on
// needs a fresh status.
class AIDigitizer : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    // The board has to be set up before the digitizer is built, because the constructor takes its
    // device and model. A failed construction stops the test here.
    void SetUp() override {
        tAIBoardFixture::SetUp();
        setUpBoard(model());
        mDigitizer = std::make_unique<tAIDigitizerSubExpert>(mFacade, device(), model(),
                                                             &mIdentifier, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // The digitizer goes first, while the facade in which it reserved its primitive IDs still
    // stands. The status is then replaced, because several tests end with a provoked error that
    // would otherwise reach the base class's teardown.
    void TearDown() override {
        mDigitizer.reset();
        mStatus = nQSTAT100::tStatus2();
        tAIBoardFixture::TearDown();
    }
    // All tests here run on the first board of the table. Figures that depend on the board are
    // read from this record rather than written out as numbers.
    static const nQVELRLP100::tDeviceModelRecord* model() {
        return nQVELRLP100::kDeviceModelTable[0];
    }

    // Creates a channel on a single physical channel. A refusal comes back as null with the reason
    // in mStatus, so callers that expect success check the pointer or the status.
    tAIChannelExpert* add(const char16_t* name, const char16_t* physical) {
        const nQEXP200::tPhysicalChannelConfiguration where({tName(physical)});
        return mDigitizer->createChannelExpert(tName(name), where, nullptr, nullptr, mStatus);
    }
    // Reads the names by index, so it shows the order of the list as well as its contents.
    std::vector<std::u16string> order() const {
        std::vector<std::u16string> names;
        for (std::size_t i = 0; i < mDigitizer->getChannelCount(); ++i)
            names.push_back(mDigitizer->getChannel(i)->getChannelName().str());
        return names;
    }
    // Searches the recorded runtime calls from the newest back and returns null if no control call
    // was made. The tests read the record before they trigger another call.
    const nQRTX220::testing::tCallRecord* lastControl() {
        const auto& calls = mFacade.runtime().calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->call == tCall::kControl) return &*it;
        return nullptr;
    }
    // The scanning front end's records, one per listed channel, as compilation would leave them.
    void addRecords() {
        // Call this after the channels are added: it makes as many records as there are channels
        // at that moment, so that record i belongs to channel i. The change tests rely on that
        // match.
        for (std::size_t i = 0; i < mDigitizer->getChannelCount(); ++i)
            mDigitizer->scanningFrontEnd().settings.addChannel({}, mStatus);
    }

    // Handed to the digitizer by address. Being declared before mDigitizer, it is also destroyed
    // after it.
    tName mIdentifier{u"Dev1"};
    std::unique_ptr<tAIDigitizerSubExpert> mDigitizer;
};

TEST_F(AIDigitizer, ConstructionSetsUpTheScanningMasterAndBothManagers) {
    const auto& master = *mDigitizer->getSynchronousScanningMaster();
    EXPECT_EQ(tAccess::device(master), nQVELRU_TEST::kAIDev1);
    EXPECT_EQ(tAccess::advanceOutputTerminalID(master), 6381u);
    EXPECT_EQ(tAccess::pulsePolarityID(master), 6382u);
    using tPins = nQSIG100::testing::tPins;
    EXPECT_EQ(tAccess::pins(master, 0), (tPins{u"AIHoldComplete", u"PFI7", u"PFI7"}));
    EXPECT_EQ(tAccess::pins(master, 1),
              (tPins{u"_kondPxiTrig0", u"_kondPxiTrig1", u"_kondPxiTrig1"}));
    EXPECT_EQ(tAccess::pins(master, 2),
              (tPins{u"AIHoldComplete", u"_kondPxiTrig1", u"_kondPxiTrig1"}));
    auto& frontEnd = mDigitizer->scanningFrontEnd();
    EXPECT_EQ(frontEnd.environment.getKind(), 2u);
    EXPECT_EQ(frontEnd.settings.identifier.getGUID(), nQVELRU_TEST::kAIDev1);
    EXPECT_EQ(mDigitizer->adc().settings.identifier.getPrimitiveTypeName(), "AIADC");
    // Construction reserves two primitive IDs in the runtime. Destroying the digitizer must give
    // both back, which the empty list after the reset shows.
    EXPECT_EQ(mFacade.runtime().reservedIDs().size(), 2u);
    mDigitizer.reset();
    EXPECT_TRUE(mFacade.runtime().reservedIDs().empty());
}

TEST_F(AIDigitizer, KeepsCreationOrderLessRemovedChannels) {
    ASSERT_NE(add(u"a", u"ai0"), nullptr);
    ASSERT_NE(add(u"b", u"ai1"), nullptr);
    ASSERT_NE(add(u"c", u"ai2"), nullptr);
    // Names match without regard to case, so "B" removes b. The channel c moves up from index 1's
    // successor to index 1, leaving no hole in the list.
    mDigitizer->removeChannelExpert(tName(u"B"), mStatus);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"a", u"c"}));
    // Removing a name that is not in the list is no error and changes nothing.
    mDigitizer->removeChannelExpert(tName(u"nobody"), mStatus);
    EXPECT_EQ(mStatus.code, 0);
    ASSERT_NE(add(u"d", u"ai1"), nullptr);  // b's physical channel is free again
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"a", u"c", u"d"}));
    // With b gone, a is 0, c is 1 and the new d is 2. The lookup ignores case as the removal does.
    EXPECT_EQ(mDigitizer->findChannelIndex(tName(u"D"), mStatus), 2u);
}

TEST_F(AIDigitizer, ASecondChannelOnAPhysicalChannelInUseIsRefusedWithItsItems) {
    ASSERT_NE(add(u"a", u"ai0"), nullptr);
    // "AI0" and "ai0" are the same physical channel, so the second creation returns null and the
    // list keeps just a.
    EXPECT_EQ(add(u"b", u"AI0"), nullptr);
    EXPECT_EQ(mStatus.code, -200072);
    EXPECT_EQ(mStatus.getLine(), tAIDigitizerSubExpert::kPhysicalChannelInUseLine);
    const auto& items = mStatus.getDescription()->getItems();
    ASSERT_EQ(items.size(), 4u);
    using tText = nQSTAT100::tIntrinsicTypeReportable<std::u16string>;
    // The report names the channel that holds the physical channel, then the refused one, then the
    // physical channel as the refused request spelled it, in capitals.
    const std::pair<uint32_t, std::u16string> expected[] = {{0, u"a"}, {31, u"b"}, {108, u"AI0"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].kind, expected[i].first);
        // The cast is to a reference, so an item holding another type of value throws and fails
        // the test instead of being read wrongly.
        EXPECT_EQ(dynamic_cast<const tText&>(*items[i].value).getValues(),
                  std::vector<std::u16string>{expected[i].second});
    }
    EXPECT_EQ(items[3].kind, 1u);
    EXPECT_EQ(order(), std::vector<std::u16string>{u"a"});
}

TEST_F(AIDigitizer, HandsTheMasterOneProtocolEntryPerChannelWithGaps) {
    add(u"a", u"ai0");
    tAIChannelExpert* middle = add(u"b", u"ai1");
    add(u"c", u"ai2");
    // Querying this interface is what brings b's protocol into play. Channels a and c are not
    // asked, so they have none to hand over.
    nQOBJ100::tObject* protocol = middle->queryChannelExpertInterface(
        nQSIG100::iSynchronousScanningProtocol::getInterfaceClass(), mStatus);
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(tAccess::channelName(*middle->getSynchronousScanningProtocol()), u"b");
    mDigitizer->analyzeChannels(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto& handed = tAccess::protocols(*mDigitizer->getSynchronousScanningMaster());
    // The null entries keep the positions aligned: entry i of the master's list stands for channel
    // i. Dropping them would attribute b's protocol to a.
    EXPECT_EQ(handed, (std::vector<nQSIG100::tSynchronousScanningProtocol*>{
                          nullptr, middle->getSynchronousScanningProtocol(), nullptr}));
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(AIDigitizer, BytesPerScanFollowTheSampleSizeRules) {
    tAIChannelExpert* a = add(u"a", u"ai0");
    tAIChannelExpert* b = add(u"b", u"ai1");
    // A channel with this flag takes no room in the scan. The total for both channels therefore
    // equals the sample size of a alone.
    b->setNoInputFlag(1);
    const uint32_t bytes = model()->analogInput->dataPath->bytesPerSample;
    const uint32_t unbuffered = model()->analogInput->options->unbufferedDMASampleWidth;
    struct tCase {
        uint32_t buffered;
        uint32_t mechanism;
        uint32_t expected;
    };
    // The unbuffered width applies in one combination, no buffer together with mechanism 10054. A
    // buffer, or mechanism 10204 without one, gives the data path's ordinary sample size.
    for (const tCase c :
         {tCase{1, 10054, bytes}, tCase{0, 10204, bytes}, tCase{0, 10054, unbuffered}}) {
        SCOPED_TRACE(c.mechanism);
        // The call returns the total and also stores each channel's raw sample size, so it has to
        // run before the two checks that follow.
        EXPECT_EQ(mDigitizer->getBytesPerScan(c.buffered, c.mechanism, mStatus), c.expected);
        EXPECT_EQ(a->getRawSampleSize(), c.expected);
        EXPECT_EQ(b->getRawSampleSize(), 0u);
    }
}

TEST_F(AIDigitizer, StoresTheTransferDecisionInEveryChannel) {
    tAIChannelExpert* a = add(u"a", u"ai0");
    tAIChannelExpert* b = add(u"b", u"ai1");
    // The four figures go to four attributes of each channel: 10204 to the mechanism, 1 to
    // attribute6284, 10237 to the condition and 512 to the FIFO threshold.
    mDigitizer->storeTransferSettings(10204, 1, 10237, 512, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (tAIChannelExpert* channel : {a, b}) {
        EXPECT_EQ(channel->transferMechanism().peekCoercedValue(), 10204);
        EXPECT_EQ(channel->attribute6284().peekCoercedValue(), 1u);
        EXPECT_EQ(channel->transferCondition().peekCoercedValue(), 10237);
        EXPECT_EQ(channel->fifoThreshold().peekCoercedValue(), 512u);
    }
    // A later channel starts from the first channel's shared transfer values.
    tAIChannelExpert* c = add(u"c", u"ai2");
    EXPECT_EQ(c->transferMechanism().peekCoercedValue(), 10204);
    EXPECT_EQ(c->transferCondition().peekCoercedValue(), 10237);
}

TEST_F(AIDigitizer, TimeOffsetsStepThroughTheListUntilAFigureIsUnknown) {
    tAIChannelExpert* a = add(u"a", u"ai0");
    tAIChannelExpert* b = add(u"b", u"ai1");
    tAIChannelExpert* c = add(u"c", u"ai2");
    // A default-constructed f64k is an unknown figure and becomes known by assignment. That is why
    // both are assigned here and a bare f64k() serves as the unknown step below.
    nQVELX100::f64k start, step;
    start = 1e-6;
    step = 5e-7;
    // Channel i gets start plus i steps: 1 µs, then 1 + 0.5 = 1.5 µs, then 1 + 2 × 0.5 = 2 µs.
    mDigitizer->setChannelTimeOffsets(start, step, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_DOUBLE_EQ(a->scanTime().getUserDesiredValue(), 1e-6);
    EXPECT_DOUBLE_EQ(b->scanTime().getUserDesiredValue(), 1.5e-6);
    EXPECT_DOUBLE_EQ(c->scanTime().getUserDesiredValue(), 2e-6);
    // An unknown step: the first channel gets the start, the others 0.
    mDigitizer->setChannelTimeOffsets(start, nQVELX100::f64k(), mStatus);
    EXPECT_DOUBLE_EQ(a->scanTime().getUserDesiredValue(), 1e-6);
    EXPECT_DOUBLE_EQ(b->scanTime().getUserDesiredValue(), 0.0);
    // A channel with an active track-and-hold protocol takes the protocol's scan time.
    auto* trackHold = static_cast<nQSIG100::tTrackHoldProtocol*>(
        nQOBJ100::checkedCast<nQSIG100::iTrackHoldProtocol>(c->queryChannelExpertInterface(
            nQSIG100::iTrackHoldProtocol::getInterfaceClass(), mStatus)));
    ASSERT_NE(trackHold, nullptr);
    // Scripts c's protocol as active with a scan time of 4 µs. Its place in the list would give 2
    // µs, so the check below can tell which of the two was used.
    tAccess::scriptTrackHold(*trackHold, true, 4e-6);
    mDigitizer->setChannelTimeOffsets(start, step, mStatus);
    EXPECT_DOUBLE_EQ(c->scanTime().getUserDesiredValue(), 4e-6);
    EXPECT_EQ(c->scanTime().getState(), 2);
}

TEST_F(AIDigitizer, ARangeChangeSendsItsExactBlockAndUpdatesTheRecordOnSuccess) {
    add(u"a", u"ai0");
    add(u"b", u"ai1");
    addRecords();
    // From -5 V to 5 V, with the upper limit written as 5000 × 10^-3 so that the block must carry
    // a negative exponent unchanged.
    const nQVELR100::tScaledRange range{{-5, 0, 1}, {5000, -3, 1}};
    mDigitizer->changeInputRange(tName(u"b"), range, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto* control = lastControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->primitiveID, mDigitizer->scanningFrontEnd().primitiveID);
    EXPECT_EQ(control->controlCode, 4103u);
    // The block is 20 bytes, little-endian: a 4-byte channel index, then for each limit a 4-byte
    // value and two 2-byte fields. 5000 is 0x1388 and appears as 88 13; the exponent -3 appears as
    // FD FF.
    EXPECT_EQ(control->input,
              (std::vector<uint8_t>{1,    0,    0,    0,                       // index
                                    0xFB, 0xFF, 0xFF, 0xFF, 0,    0,    1, 0,  // -5 V
                                    0x88, 0x13, 0,    0,    0xFD, 0xFF, 1, 0}));
    EXPECT_EQ(control->outputCapacity, 4u);
    // Index 1 is b's record. The same pointer is read again after the failed send, so it must stay
    // valid across the second change.
    auto* record = mDigitizer->scanningFrontEnd().settings.getChannel(1, mStatus);
    EXPECT_TRUE(sameRange(record->inputRange, range));

    // A failed send leaves the record as it was.
    mFacade.runtime().failCall(tCall::kControl, 1, -7010);
    const nQVELR100::tScaledRange other{{-1, 0, 1}, {1, 0, 1}};
    // The record may change only once the send has succeeded. Otherwise it would describe a range
    // the device was not given.
    mDigitizer->changeInputRange(tName(u"b"), other, mStatus);
    EXPECT_EQ(mStatus.code, -7010);
    EXPECT_TRUE(sameRange(record->inputRange, range));
}

TEST_F(AIDigitizer, AnInputCodeChangeSendsItsExactBlockAndUpdatesTheRecordOnSuccess) {
    add(u"a", u"ai0");
    addRecords();
    // The channel was added as "a"; the capital tests that this lookup ignores case too.
    mDigitizer->changeInputCodes(tName(u"A"), 261, 257, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto* control = lastControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->controlCode, 4104u);
    // Three 4-byte little-endian numbers: index 0, positive input 261 as 05 01 and negative input
    // 257 as 01 01.
    EXPECT_EQ(control->input,
              (std::vector<uint8_t>{0, 0, 0, 0, 0x05, 0x01, 0, 0, 0x01, 0x01, 0, 0}));
    auto* record = mDigitizer->scanningFrontEnd().settings.getChannel(0, mStatus);
    EXPECT_EQ(record->positiveInput, 261);
    EXPECT_EQ(record->negativeInput, 257);

    mFacade.runtime().failCall(tCall::kControl, 1, -7011);
    // Both codes differ from the stored pair, so a partial update after the failed send would show
    // in either check.
    mDigitizer->changeInputCodes(tName(u"a"), 300, 256, mStatus);
    EXPECT_EQ(mStatus.code, -7011);
    EXPECT_EQ(record->positiveInput, 261);
    EXPECT_EQ(record->negativeInput, 257);
}

TEST_F(AIDigitizer, AnUnknownChannelSendsNothing) {
    add(u"a", u"ai0");
    // The name is resolved before anything is sent, so the failure must leave no control call in
    // the runtime's list.
    mDigitizer->changeInputCodes(tName(u"zz"), 1, 2, mStatus);
    EXPECT_EQ(mStatus.code, -200486);
    EXPECT_EQ(mStatus.getLine(), tAIDigitizerSubExpert::kUnknownChannelLine);
    const auto& items = mStatus.getDescription()->getItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 0u);
    EXPECT_EQ(lastControl(), nullptr);
    EXPECT_EQ(mDigitizer->getChannelAttributePtr(6177, tName(u"zz"), mStatus), nullptr);
    // A fresh status is needed for the successful lookup, because mStatus still holds the error
    // from the unknown name.
    nQSTAT100::tStatus2 good;
    EXPECT_EQ(mDigitizer->getChannelAttributePtr(6177, tName(u"a"), good)->getID(), 6177u);
}

}  // namespace
