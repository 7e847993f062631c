// The AI terminal sub-expert on synthetic records: measurement class and type code, the
// negative input by terminal configuration, the accessories' coercions, the shared internal
// channel, and a physical channel change of a committed task.
#include "qmiox/ai/tAITerminalSubExpert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qexp/parseNameToComponents.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2Description.h"
#include "support/tAIChannelRecords.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAITerminalSubExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Serves two ways: as a descriptor's second channel number it says that the channel has no
// negative index, and as an expected result it says that no negative input was found.
constexpr uint32_t kNone = tAITerminalSubExpert::kNoInput;

using nQVELRU_TEST::reportItemKinds;
using tRecordingHandler = nQVELRU_TEST::tRecordingChangeHandler;

// A board's records whose AI descriptors are our own "ai5" and the board's "ai1".
struct tSyntheticBoard : nQVELRU_TEST::tSyntheticAIModel {
    // The base record's first AI descriptor is copied, so the edits below stay out of the shared
    // device table. The static_cast is unchecked: entry 0 of the base's AI channels must really be
    // a tModelAIChannelDescriptor.
    explicit tSyntheticBoard(const tDeviceModelRecord& base)
        : tSyntheticAIModel(base),
          descriptor(*static_cast<const nQVELRLP100::tModelAIChannelDescriptor*>(
              base.routing->aiChannels[0])) {
        descriptor.name = u"ai5";
        // The numbers 5 and 13 keep the second input eight above the first. Tests that expect
        // positive 5 or negative 13 for ai5 depend on this pair.
        descriptor.channelNumber = 5;
        descriptor.secondChannelNumber = 13;
        // The list points into this object, so the board has to stay in place and alive while a
        // terminal uses its model. The second entry is still the base board's own descriptor, and
        // the third stays null.
        list[0] = &descriptor;
        list[1] = base.routing->aiChannels[1];
        routing.aiChannels = list;
    }

    nQVELRLP100::tModelAIChannelDescriptor descriptor;
    const nQVELRLP100::tModelChannelDescriptor* list[3] = {nullptr, nullptr, nullptr};
};

// A map over the AI channel hash, owned by the task facade.
struct tMIOAttributeMapHolder {
    // Gives a second sub-expert a map of its own. The fixture's make() replaces mMap on every
    // call, so a terminal that has to survive several make() calls can't use that one.
    tMIOAttributeMapHolder(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status)
        : map(nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &facade, status) {}
    nQVELX100::tMIOAttributeMap map;
};

class AITerminalSubExpert : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The terminal is released before the map it was initialized with, and both before the base
    // fixture is torn down.
    void TearDown() override {
        mStatus.clear();
        mTerminal.reset();
        mMap.reset();
        tStandInFixture::TearDown();
    }

    // Builds a new map and terminal on each call, so a reference returned by an earlier call is
    // dead afterwards. mStatus must be clean on entry, because a leftover error would fail the
    // check at the end.
    tAITerminalSubExpert& make(const tDeviceModelRecord* model,
                               const char16_t* physicalChannel = u"ai5", uint32_t deviceFlag = 0) {
        mMap = std::make_unique<nQVELX100::tMIOAttributeMap>(
            nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade, mStatus);
        mTerminal = std::make_unique<tAITerminalSubExpert>();
        // Dev1 is the device that later names are held against: a change to Dev1/ai1 is accepted,
        // while Dev2/ai1 is refused.
        const nQEXP200::tPhysicalChannelConfiguration configuration(
            std::vector<tName>{tName(physicalChannel)}, true, tName(u"Dev1"));
        mTerminal->initialize(*mMap, mFacade, model, configuration, &mHandler, mChannelName,
                              deviceFlag, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        return *mTerminal;
    }

    // Members are destroyed in reverse order of declaration. Keeping the terminal last and the
    // facade first means that the map, name, handler and facade handed to the terminal outlive it.
    nQEXP200::testing::tTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
    tRecordingHandler mHandler;
    tName mChannelName{u"chan"};
    std::unique_ptr<nQVELX100::tMIOAttributeMap> mMap;
    std::unique_ptr<tAITerminalSubExpert> mTerminal;
};

// Both tables must list their rows in the same order. The remainder by 100000 keeps the last five
// decimal digits of a channel usage code, and these have to equal the usage type in the same row.
TEST_F(AITerminalSubExpert, UsageTypeTableAgreesWithTheChannelUsageCodes) {
    for (uint32_t row = 0; row < nQVELX100::kAIUsageTypeRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(nQVELX100::kAIUsageTypeTable[row].usageType,
                  nQVELRLP100::kChannelUsageCodes[row] % 100000);
    }
}

TEST_F(AITerminalSubExpert, MeasurementClassAndTypeCode) {
    struct tCase {
        int32_t type;
        uint32_t measurementClass;
        uint32_t code;
        int32_t status;
    };
    // Several types can share a class and differ only in code: 10278, 10301 and 10302 are all
    // class 0, with codes 2, 5 and 6. Code 33 is the answer that goes with the unknown type error.
    const tCase cases[] = {
        {10134, 2, 0, 0},
        {10278, 0, 2, 0},
        {10300, 1, 3, 0},
        {10301, 0, 5, 0},
        {10302, 0, 6, 0},
        {10322, 4, 8, 0},
        {10323, 1, 10, 0},
        {14835, 4, 13, 0},
        // Present only in a row of another class.
        {14750, 4, 33, tAITerminalSubExpert::kErrUnknownMeasurementType},
    };
    // One terminal serves all rows, so each answer has to follow the measurement type set last,
    // not one kept from the row before.
    auto& terminal = make(kDeviceModelTable[0], u"ai0");
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.type);
        terminal.measurementType().setUserDesiredValue(static_cast<nQATTR100::tUsageTypeAI>(c.type),
                                                       mStatus);
        EXPECT_EQ(terminal.getMeasurementClass(mStatus), c.measurementClass);
        EXPECT_EQ(terminal.getMeasurementTypeCode(mStatus), c.code);
        EXPECT_EQ(mStatus.code, c.status);
        // The error of a failing row must not reach the next one, since a failed status alone
        // changes what getMeasurementTypeCode answers.
        mStatus.clear();
    }
    // A failed status answers no code.
    mStatus.code = -1;
    EXPECT_EQ(terminal.getMeasurementTypeCode(mStatus), 33u);
}

// The class depends on the terminal name as well as on the type. Type 10278 gives class 0 and code
// 2 on ai0, but class 3 and code 4 on _CJTemp with the same device record.
TEST_F(AITerminalSubExpert, TemperatureSensorTerminalIsItsOwnClass) {
    auto& terminal = make(kDeviceModelTable[0], u"_CJTemp");
    terminal.measurementType().setUserDesiredValue(static_cast<nQATTR100::tUsageTypeAI>(10278),
                                                   mStatus);
    EXPECT_EQ(terminal.getMeasurementClass(mStatus), 3u);
    EXPECT_EQ(terminal.getMeasurementTypeCode(mStatus), 4u);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(AITerminalSubExpert, NegativeInputByTerminalConfigurationWithoutANegativeIndex) {
    struct tCase {
        int32_t configuration;
        int32_t thirdIndex;
        uint32_t groundFlag;
        uint32_t negative;
    };
    const tCase cases[] = {
        {10078, -1, 1, kNone},                      // no third index
        {10078, 6, 0, 6},                           // the third index, the board grounds nothing
        {10078, 6, 1, 257},                         // a grounded third index
        {10083, 6, 0, 257},    {10106, -1, 0, 13},  // positive + 8
        {12529, -1, 0, 13},    {4242, -1, 0, 77},   // left as the caller set it
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.configuration);
        tSyntheticBoard board(*kDeviceModelTable[0]);
        // Without a second channel number the negative input can't be read from the descriptor, so
        // it has to be derived from the terminal configuration, the third index and the ground
        // flag.
        board.descriptor.secondChannelNumber = kNone;
        board.descriptor.thirdInput = c.thirdIndex;
        board.routing.thirdInputGroundFlag = c.groundFlag;
        auto& terminal = make(&board.model);
        terminal.terminalConfiguration().setCoercedValue(
            static_cast<nQATTR100::tTerminalConfiguration>(c.configuration), mStatus);
        terminal.internalChannel().setCoercedValue(tName(u"_external_channel"), mStatus);
        // The starting values differ from the expected results, so a skipped output shows up. The
        // 77 matters most: configuration 4242 must leave it untouched, while 10106 replaces it
        // with 5 + 8 = 13.
        uint32_t positive = kNone;
        uint32_t negative = 77;
        uint32_t third = 0;
        // The upper-case name still has to reach the descriptor named ai5, as tName compares
        // without regard to case.
        terminal.getInputCodes(tName(u"AI5"), positive, negative, third, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(positive, 5u);
        EXPECT_EQ(negative, c.negative);
        // The third code equals the positive one in every row, even where the descriptor's third
        // index is 6 or -1.
        EXPECT_EQ(third, 5u);
    }
}

TEST_F(AITerminalSubExpert, AccessoriesCoerceAUserSetDifferentialConfiguration) {
    struct tCase {
        const char* accessory;
        int32_t requested;
        int32_t coerced;
    };
    // The result depends on accessory and request together. W420 turns 10106 into 12529 and W430
    // turns it into 10083, while a request of 10083 on W420, or any request without an accessory
    // in this table, stays as it was.
    const tCase cases[] = {
        {"W420", 10106, 12529}, {"W430", 10106, 10083}, {"W420", 10083, 10083}, {"", 10106, 10106}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.accessory);
        tSyntheticBoard board(*kDeviceModelTable[0]);
        board.routing.accessoryName = c.accessory;
        auto& terminal = make(&board.model);
        // The value is set as the user's choice, not as a coerced value, because the test follows
        // how compile() turns the one into the other.
        mFacade.setAttributeAsUser(terminal.terminalConfiguration(),
                                   static_cast<nQATTR100::tTerminalConfiguration>(c.requested),
                                   mStatus);
        terminal.compile(mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(terminal.terminalConfiguration().peekCoercedValue(), c.coerced);
        // With a digitizer the sub-expert commits the physical channel.
        EXPECT_EQ(terminal.physicalChannel().getCommittalStrategy(), &terminal);
    }
}

// One sub-expert plays all the channels in turn. The call with 1 stores its internal channel in
// the reference, and the calls with 0 compare against it, so the order of the three calls matters.
// A difference in letter case alone passes.
TEST_F(AITerminalSubExpert, LaterChannelsShareTheFirstChannelsInternalChannel) {
    auto& terminal = make(kDeviceModelTable[0], u"ai0");
    tName reference;
    terminal.internalChannel().setCoercedValue(tName(u"_aignd_vs_aignd"), mStatus);
    terminal.verifySharedTerminal(1, reference, mStatus);
    EXPECT_EQ(reference.str(), u"_aignd_vs_aignd");
    terminal.internalChannel().setCoercedValue(tName(u"_AIGND_VS_AIGND"), mStatus);
    terminal.verifySharedTerminal(0, reference, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    terminal.internalChannel().setCoercedValue(tName(u"_external_channel"), mStatus);
    terminal.verifySharedTerminal(0, reference, mStatus);
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrSharedTerminalDiffers);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kSharedTerminalLine);
    // The whole vector is compared, so the order of the report items and the repeated 43, 83 pair
    // are part of what is checked.
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{43, 83, 43, 83}));
}

TEST_F(AITerminalSubExpert, SameTerminalNeedsTheSameConfigurationInternalChannelAndTerminal) {
    struct tCase {
        const char16_t* physicalChannel;
        int32_t configuration;
        const char16_t* internal;
        bool same;
    };
    // The first row differs from the reference only in letter case and still matches. Each other
    // row changes exactly one thing: the configuration, the internal channel or the physical
    // channel.
    const tCase cases[] = {{u"AI0", 10106, u"_EXTERNAL_channel", true},
                           {u"ai0", 10083, u"_external_channel", false},
                           {u"ai0", 10106, u"_aignd_vs_aignd", false},
                           {u"ai1", 10106, u"_external_channel", false}};
    // Declared before the reference sub-expert so that the map is destroyed after it.
    tMIOAttributeMapHolder first(mFacade, mStatus);
    tAITerminalSubExpert reference;
    const nQEXP200::tPhysicalChannelConfiguration configuration(std::vector<tName>{tName(u"ai0")},
                                                                true, tName(u"Dev1"));
    reference.initialize(first.map, mFacade, kDeviceModelTable[0], configuration, nullptr,
                         mChannelName, 0, mStatus);
    reference.terminalConfiguration().setCoercedValue(
        static_cast<nQATTR100::tTerminalConfiguration>(10106), mStatus);
    reference.internalChannel().setCoercedValue(tName(u"_external_channel"), mStatus);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.same);
        auto& other = make(kDeviceModelTable[0], c.physicalChannel);
        other.terminalConfiguration().setCoercedValue(
            static_cast<nQATTR100::tTerminalConfiguration>(c.configuration), mStatus);
        other.internalChannel().setCoercedValue(tName(c.internal), mStatus);
        // A mismatch is an ordinary answer and not an error, so the status stays 0 for the false
        // rows too.
        EXPECT_EQ(reference.hasSameTerminal(other, mStatus), c.same);
        EXPECT_EQ(mStatus.code, 0);
    }
}

class AITerminalPhysicalChannelChange : public AITerminalSubExpert {
  protected:
    // A board that allows the change, the terminal on ai5, 6389 set for the task.
    tAITerminalSubExpert& changeTo(tSyntheticBoard& board, const char16_t* fullName,
                                   uint32_t deviceFlag = 0) {
        // The flag is set before make() hands the board's model to the terminal.
        board.ai.physicalChannelChangeFlag = 1;
        auto& terminal = make(&board.model, u"ai5", deviceFlag);
        terminal.internalChannel().setCoercedValue(tName(u"_external_channel"), mStatus);
        terminal.compile(mStatus);
        EXPECT_EQ(mStatus.code, 0);
        // From here on, setting the physical channel acts on a committed task. compile() has to
        // come first, as it makes the sub-expert the committal strategy of that attribute. The
        // outcome of the set is left in mStatus for the calling test to check.
        mFacade.setCommitted(true);
        terminal.physicalChannel().setUserDesiredValue(tName(fullName), mStatus);
        return terminal;
    }
};

TEST_F(AITerminalPhysicalChannelChange, ReachesTheDigitizerWithTheNewCodes) {
    tSyntheticBoard board(*kDeviceModelTable[0]);
    auto& terminal = changeTo(board, u"Dev1/ai1");
    EXPECT_EQ(mStatus.code, 0);
    // An assertion that stops the test, because the lines below index the first recorded entry.
    ASSERT_EQ(mHandler.codes.size(), 1u);
    EXPECT_EQ(mHandler.codes[0].channel, u"chan");
    EXPECT_EQ(mHandler.codes[0].positive, 1u);
    // The codes 1 and 9 belong to the new channel ai1, whose descriptor comes from the base board.
    // The old channel ai5 would have given 5 and 13.
    EXPECT_EQ(mHandler.codes[0].negative, 9u);
    // The requested name was Dev1/ai1, but the terminal keeps only the part after the device.
    EXPECT_EQ(terminal.getPhysicalTerminalName().str(), u"ai1");
    EXPECT_EQ(nQMAI100::testing::parsedNames(), std::vector<std::u16string>{u"Dev1/ai1"});
}

TEST_F(AITerminalPhysicalChannelChange, WithTheDeviceFlagIsStoredWithoutAControl) {
    tSyntheticBoard board(*kDeviceModelTable[0]);
    auto& terminal = changeTo(board, u"ai1", 1);
    EXPECT_EQ(mStatus.code, 0);
    // With the device flag set the handler receives nothing, yet the new name is stored all the
    // same.
    EXPECT_TRUE(mHandler.codes.empty());
    EXPECT_EQ(terminal.getPhysicalTerminalName().str(), u"ai1");
}

TEST_F(AITerminalPhysicalChannelChange, ToAnotherDeviceIsRefused) {
    tSyntheticBoard board(*kDeviceModelTable[0]);
    auto& terminal = changeTo(board, u"Dev2/ai1");
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrPhysicalChannelNotFound);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kOtherDeviceLine);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{30, 1}));
    // The lookup returns a general report item, and the cast yields null if item 30 is absent or
    // holds another type. The null check therefore has to stop the test before the values are
    // read.
    const auto* name = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(
        mStatus.getDescription()->findReportItem(30));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getValues(), std::vector<std::u16string>{u"Dev2/ai1"});
    EXPECT_TRUE(mHandler.codes.empty());
    // A refused change leaves the previous channel in force.
    EXPECT_EQ(terminal.getPhysicalTerminalName().str(), u"ai5");
}

// The device matches, but the board lists only ai5 and ai1. The status code is the same as for a
// foreign device, so only the reported line tells the two failures apart.
TEST_F(AITerminalPhysicalChannelChange, ToAChannelTheBoardLacksSendsNothing) {
    tSyntheticBoard board(*kDeviceModelTable[0]);
    auto& terminal = changeTo(board, u"Dev1/ai7");
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrPhysicalChannelNotFound);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kNoDescriptorLine);
    EXPECT_TRUE(mHandler.codes.empty());
    EXPECT_EQ(terminal.getPhysicalTerminalName().str(), u"ai5");
}

TEST_F(AITerminalPhysicalChannelChange, RefusedByTheTask) {
    tSyntheticBoard board(*kDeviceModelTable[0]);
    board.ai.physicalChannelChangeFlag = 1;
    auto& terminal = make(&board.model);
    mFacade.setChangesRefused(true);
    // Calls the commit directly, without compile() or a new name. It returns true although the
    // status carries an error, so the return value must not be read as success.
    EXPECT_TRUE(terminal.commitAttribute(terminal.physicalChannel(), mStatus));
    EXPECT_EQ(mStatus.code, -200557);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kChangeRefusedLine);
    EXPECT_EQ(reportItemKinds(mStatus), std::vector<uint32_t>{43});
}

}  // namespace
