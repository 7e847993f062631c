// The digitizer's compile: the scan list from the channels in order, the analog trigger sources
// against the task's channels, the checks of the task as a whole, the convert period on every
// board, and the two settings added once and updated after.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/ai/tAISampleLevelTimingExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qrtx2/testing.h"
#include "qsig/testing.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAITaskDriver.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIDigitizerSubExpert;
using nQVELX100::tAnalogTriggerSource;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tCall = nQRTX220::testing::tCall;
using tSource = nQEXP200::tAttribute<tName>;
using tTexts = std::vector<std::u16string>;

// Shared base of the compile tests. A test picks a board with setUp, adds channels and perhaps a
// start trigger, and runs compile. It then reads the outcome from four places: the scan entries in
// the front end's settings, the runtime's call log, the trigger record and mStatus. The figures,
// shared values and status are members, so they carry over when a test compiles twice.
class AIDigitizerCompile : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    // The expert was initialized with the base fixture's facade and device, so it has to go before
    // the base tears down. Left to the destructor, it would outlive that step.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tAIBoardFixture::TearDown();
    }
    // Called by the test body, not by gtest, because the board model differs from test to test. It
    // must come first: the other helpers reach everything through mExpert.
    void setUp(const char* model) {
        setUpBoard(&nQVELRU_TEST::modelNamed(model));
        mExpert = nQVELRU_TEST::newByName<nQVELX100::tAIDeviceExpert>(
            nQVELX100::tAIDeviceExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
        mExpert->initialize(mFacade, device(), mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    tAIDigitizerSubExpert& digitizer() { return *mExpert->getDigitizer(); }
    // The order of the calls is the order of the scan list. A failure is reported in mStatus,
    // which is why tests check its code after adding.
    tAIChannelExpert* add(const char16_t* name, const char16_t* physical) {
        const nQEXP200::tPhysicalChannelConfiguration where({tName(physical)});
        return digitizer().createChannelExpert(
            tName(name), where, mExpert->getCalibrationDataRetriever(), nullptr, mStatus);
    }
    // The cast is to a reference, so a timing expert of another type throws std::bad_cast here
    // instead of yielding null.
    nQVELX100::tAISampleLevelTimingExpert& timing() {
        return dynamic_cast<nQVELX100::tAISampleLevelTimingExpert&>(*mExpert->getTimingExpert());
    }
    // An analog edge start trigger on the source; the sources the timing expert answers.
    void startOn(const char16_t* source) {
        timing().getStartTrigger()->getTriggerTypeAttribute().setDefault(10099, mStatus);
        timing().getStartTrigger()->getAnalogAttributes().source.setDefault(tName(source), mStatus);
    }
    // Takes the same path as a task: the timing expert hands out its start, reference and pause
    // source attributes, and the digitizer checks them against its channels.
    void compile() {
        tSource* start = nullptr;
        tSource* reference = nullptr;
        tSource* pause = nullptr;
        timing().getAnalogTriggerSourceAttributes(&start, &reference, &pause, mStatus);
        // Pointed at the record again before every run, because the digitizer gets the pointer's
        // address and nulls it when no channel is the trigger source. Without this a second
        // compile would start from the previous result.
        mRecordPointer = &mRecord;
        digitizer().compile(mFigures, mShared, start, reference, pause, &mRecordPointer,
                            nQVELX100::f64k(), 0, mStatus);
    }
    // The entries are read through the settings' own getChannel, so a test that compiles again
    // calls this again rather than keeping the earlier list.
    std::vector<const nQVELR100::tAIScanningFrontEndSettings::tChannelEntry*> entries() {
        std::vector<const nQVELR100::tAIScanningFrontEndSettings::tChannelEntry*> out;
        auto& settings = digitizer().scanningFrontEnd().settings;
        for (uint32_t i = 0; i < settings.getNumberOfChannels(); ++i)
            out.push_back(settings.getChannel(i, mStatus));
        return out;
    }
    // The runtime calls for the digitizer's two settings, in order.
    std::vector<tCall> digitizerCalls() {
        // The log is cumulative: after a second compile the calls of the first are still at the
        // front. Matching on the two primitive IDs keeps out whatever else the runtime was asked
        // to do.
        std::vector<tCall> calls;
        for (const auto& call : mFacade.runtime().calls())
            if ((call.call == tCall::kAdd || call.call == tCall::kUpdate) &&
                (call.primitiveID == digitizer().scanningFrontEnd().primitiveID ||
                 call.primitiveID == digitizer().adc().primitiveID)) {
                calls.push_back(call.call);
                if (call.call == tCall::kUpdate) {
                    // Checked here so that every test reading the log also proves that an update
                    // leaves the links alone.
                    EXPECT_EQ(call.linksModified, 0u);
                }
            }
        return calls;
    }
    // Gives an empty list if there is no description, no item of that kind, or an item that does
    // not hold strings. A comparison with expected texts then fails instead of crashing.
    tTexts itemTexts(uint32_t kind) {
        using tText = nQSTAT100::tIntrinsicTypeReportable<std::u16string>;
        const auto* item =
            mStatus.getDescription() == nullptr
                ? nullptr
                : dynamic_cast<const tText*>(mStatus.getDescription()->findReportItem(kind));
        return item != nullptr ? item->getValues() : tTexts{};
    }

    nQVELRU_TEST::tByClassPtr<nQVELX100::tAIDeviceExpert> mExpert;
    nQVELX100::tAIDigitizerCompileFigures mFigures;
    nQVELX100::tAIChannelSharedValues mShared;
    tAnalogTriggerSource mRecord;
    tAnalogTriggerSource* mRecordPointer = nullptr;
};

TEST_F(AIDigitizerCompile, EntriesFollowTheListWithOnlyTheLastFlaggedAndARecompileUpdates) {
    setUp("PCI-Z840");
    auto* a = add(u"a", u"ai0");
    add(u"b", u"ai1");
    add(u"c", u"ai2");
    ASSERT_EQ(mStatus.code, 0);
    mShared.fifoThresholdRequested = 1;  // the device expert's, kept
    mShared.fifoThreshold = 7;
    mShared.transferMechanismRequested = 1;  // cleared for the walk
    compile();
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(mRecordPointer, nullptr);  // no analog trigger source
    EXPECT_EQ(mFigures.channelCount, 3u);
    EXPECT_EQ(mFigures.channelsPerGroup, 1u);
    EXPECT_EQ(mFigures.filterEnable, 0u);
    EXPECT_EQ(mShared.fifoThresholdRequested, 1u);
    EXPECT_EQ(mShared.fifoThreshold, 7u);
    EXPECT_EQ(mShared.transferMechanismRequested, 0u);
    auto list = entries();
    ASSERT_EQ(list.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->lastEntry, i == 2 ? 1u : 0u) << i;
        EXPECT_EQ(list[i]->positiveInput, static_cast<int32_t>(i));
        EXPECT_EQ(list[i]->channelIndex, i);  // the third input code
        EXPECT_EQ(list[i]->bridgeConfigurationCode, 4);
        EXPECT_EQ(list[i]->excitationKind, 0);
        EXPECT_EQ(list[i]->excitationValue.unit, 1);
        EXPECT_TRUE(list[i]->extraValues.empty());
    }
    EXPECT_EQ(list[0]->inputRange.maximum.mantissa,
              a->interval().getSelectedRange()->maximum.mantissa);
    // The same 100 that the ConvertPeriod table below expects for this board.
    EXPECT_EQ(digitizer().scanningFrontEnd().settings.intervalNanoseconds, 100u);
    EXPECT_EQ(digitizerCalls(), (std::vector<tCall>{tCall::kAdd, tCall::kAdd}));

    // Taking out the middle channel shows that the list is rebuilt and not just shortened. What
    // remains is ai0 and ai2, so the second entry has positive input 2 and now carries the last
    // flag that the third had before.
    digitizer().removeChannelExpert(tName(u"b"), mStatus);
    compile();
    ASSERT_EQ(mStatus.code, 0);
    list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->lastEntry, 0u);
    EXPECT_EQ(list[1]->lastEntry, 1u);
    EXPECT_EQ(list[1]->positiveInput, 2);
    // The two adds come from the first compile; the second one contributes only the two updates.
    EXPECT_EQ(digitizerCalls(),
              (std::vector<tCall>{tCall::kAdd, tCall::kAdd, tCall::kUpdate, tCall::kUpdate}));
}

TEST_F(AIDigitizerCompile, AFilterCodeNoCutoffGivesIsNotTakenFromThePreviousChannel) {
    setUp("PCI-Z850");  // one cutoff, 100 kHz
    auto* a = add(u"a", u"ai0");
    auto* b = add(u"b", u"ai1");
    ASSERT_EQ(mStatus.code, 0);
    // Both filters are on, so the 0 expected for b can only come from its cutoff, not from a
    // disabled filter.
    for (auto* channel : {a, b}) channel->filter().enable().setCoercedValue(1, mStatus);
    // With the single cutoff at 100 kHz, 50 kHz finds it and gets index 1, while 200 kHz finds
    // none. The order matters: b follows a, so an index left over from a would show up as 1 in b's
    // entry.
    a->filter().cutoff().setCoercedValue(50000.0, mStatus);
    b->filter().cutoff().setCoercedValue(200000.0, mStatus);  // above every cutoff
    compile();
    ASSERT_EQ(mStatus.code, 0);
    const auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->filterIndex, 1u);
    EXPECT_EQ(list[1]->filterIndex, 0u);
}

TEST_F(AIDigitizerCompile, AStartTriggerOnAChannelPutsItIntoTheRecord) {
    setUp("PCI-Z850");
    add(u"a", u"ai0");
    auto* b = add(u"b", u"ai1");
    ASSERT_EQ(mStatus.code, 0);
    // Upper case on purpose: names compare without regard to case, so this has to find channel
    // "b".
    startOn(u"B");
    // A value the compile would not produce for two channels, so the 1 expected below, b's
    // position in the scan list, must have been written by it.
    mRecord.channelNumber = 99;
    compile();
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(mRecordPointer, &mRecord);
    EXPECT_EQ(mRecord.channel, b);
    EXPECT_EQ(mRecord.channelNumber, 1u);
    EXPECT_EQ(mRecord.coupling, 10050u);
    EXPECT_EQ(mRecord.rangeKey, b->interval().getSelectedRange());
    EXPECT_EQ(mRecord.range.upper.value, b->interval().rangeHigh().peekCoercedValue());
}

// One rejected source on one board. The valid texts are in the order the error lists them: the
// channels as added, then the board's terminal if it has one.
struct tSourceCase {
    const char* model;
    const char16_t* source;
    tTexts valid;
};

class TriggerSourceNotInTask : public AIDigitizerCompile,
                               public ::testing::WithParamInterface<tSourceCase> {};

TEST_P(TriggerSourceNotInTask, ListsTheChannelsAndTheBoardsTerminals) {
    setUp(GetParam().model);
    add(u"a", u"ai0");
    add(u"b", u"ai1");
    startOn(GetParam().source);
    compile();
    EXPECT_EQ(mStatus.code, -200265);
    EXPECT_EQ(mStatus.getLine(), tAIDigitizerSubExpert::kTriggerSourceLine);
    // Item 83 carries the rejected source and item 42 the names that would have been accepted;
    // both are read back below.
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{43, 83, 42}));
    EXPECT_EQ(itemTexts(83), tTexts{GetParam().source});
    EXPECT_EQ(itemTexts(42), GetParam().valid);
    // The source is checked before anything is stored: a refused task leaves neither scan entries
    // nor runtime calls.
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(digitizerCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerSourceNotInTask,
    ::testing::Values(tSourceCase{"PCI-Z850", u"x", {u"a", u"b", u"PFI0"}},
                      // No dedicated input there: PFI0 is taken for a channel name.
                      tSourceCase{"PCI-Z862", u"PFI0", {u"a", u"b"}}));

// The counterpart of the refused sources: a terminal the board does have is accepted, yet the
// outcome for the record is the same as with no analog trigger, a null pointer and no channel.
TEST_F(AIDigitizerCompile, TheDedicatedInputNamesNoChannelAndPasses) {
    setUp("PCI-Z850");
    add(u"a", u"ai0");
    startOn(u"PFI0");
    compile();
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mRecordPointer, nullptr);
    EXPECT_EQ(mRecord.channel, nullptr);
}

TEST_F(AIDigitizerCompile, ATaskWithoutInputIsRefused) {
    setUp("PCI-Z840");
    auto* a = add(u"a", u"ai0");
    ASSERT_EQ(mStatus.code, 0);
    // The protocol is fetched from the channel itself, so the scripted answer reaches the compile
    // through the channel while the channel stays in the task.
    auto* protocol =
        dynamic_cast<nQSIG100::tSynchronousScanningProtocol*>(a->queryChannelExpertInterface(
            nQSIG100::iSynchronousScanningProtocol::getInterfaceClass(), mStatus));
    ASSERT_NE(protocol, nullptr);
    nQSIG100::testing::tAccess::scriptForces269(*protocol, true);
    compile();
    EXPECT_EQ(mStatus.code, -213705);
    EXPECT_EQ(mStatus.getLine(), tAIDigitizerSubExpert::kNoInputLine);
    EXPECT_TRUE(digitizerCalls().empty());
}

class ExternalChannel : public AIDigitizerCompile,
                        public ::testing::WithParamInterface<const char*> {};

// Compiles twice in one task: one channel passes on each board, and the second channel is what
// brings the refusal. PCI-Z840 is the control, where two channels pass as well.
TEST_P(ExternalChannel, TakesNoOtherChannelOnTheOldestBoards) {
    setUp(GetParam());
    add(u"a", u"ai0");
    compile();
    EXPECT_EQ(mStatus.code, 0);  // one channel passes
    add(u"b", u"ai1");
    compile();
    // True for the boards expected to refuse the second channel, PCI-Z820 and PCI-Z822.
    const bool yld = std::string(GetParam()) != "PCI-Z840";
    EXPECT_EQ(mStatus.code, yld ? -200710 : 0);
    if (!yld) return;
    EXPECT_EQ(mStatus.getLine(), tAIDigitizerSubExpert::kExternalChannelLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{43, 83, 51}));
    // The error names this channel, not "a" or "b", which the test added.
    EXPECT_EQ(itemTexts(83), tTexts{u"_external_channel"});
    // Only the one-channel compile was committed.
    EXPECT_EQ(digitizerCalls(), (std::vector<tCall>{tCall::kAdd, tCall::kAdd}));
}

INSTANTIATE_TEST_SUITE_P(Boards, ExternalChannel,
                         ::testing::Values("PCI-Z820", "PCI-Z822", "PCI-Z840"));

// ---- the convert period on every board ----------------------------------------------------

class ConvertPeriod : public ::testing::TestWithParam<const tDeviceModelRecord*> {};

TEST_P(ConvertPeriod, IsTheConverterDivisorOverTheTimebase) {
    // Keyed by the part of the model name from its 'Z' on, so "PCI-Z840" looks up "Z840" and
    // boards differing only in the prefix share a row. The lookup uses at(), which throws for a
    // missing key: a model added to the device table fails here until its period is entered.
    static const std::map<std::string, uint32_t> kPeriods = {
        {"Z820", 200},  {"Z822", 200},  {"Z840", 100}, {"Z850", 1250},
        {"Z862", 2000}, {"Z864", 2000}, {"Z872", 400}, {"Z874", 400},
        {"Z880", 4000}, {"Z890", 4000}, {"Z866", 250},
    };
    const std::string name = GetParam()->modelName;
    EXPECT_EQ(nQVELX100::computeConvertPeriod(*GetParam()),
              kPeriods.at(name.substr(name.find('Z'))));
}

// Runs over the device model table itself, so a new board is covered without touching this list.
INSTANTIATE_TEST_SUITE_P(AllBoards, ConvertPeriod,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

}  // namespace
