// The connection expert and its channel expert: channels made by the parent with the
// connection channel in front, the board model from the parent's capabilities, the accessory's
// product id from the store, failures and removal, device attributes from the parent; and the
// four wiring attributes in the accessory's terms over a parent channel's texts: ground pins
// through the row's map, the accessory name, plain copies, the pin conversion, and every number
// outside a table.
#include "qmiox/Accessories/tConnectionExpert.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/Accessories/tConnectionChannelExpert.h"
#include "qmiox/iCapsProvider.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/globalAllocationFailure.h"
#include "support/modelNamed.h"
#include "support/tAIChannelRecords.h"
#include "support/tChannelChain.h"
#include "support/tRecordingParentExpert.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tConnectionChannelExpert;
using nQVELX100::tConnectionExpert;

// Product ids that between them reach the cases of the accessory lookup: a row with a ground-pin
// map, a row with the connection flag but no map, a row without the flag, and an id for which no
// row is found.
constexpr uint32_t kTXB20 = 0x6a06;    // map D on connector 0
constexpr uint32_t kTMB20LP = 0x6a09;  // map D on connector 0
constexpr uint32_t kRJB410 = 0x6a0b;   // no connection flag
constexpr uint32_t kZ811 = 0x6a18;     // connection flag, no ground-pin map
constexpr uint32_t kZ812 = 0x6a19;     // the same
constexpr uint32_t kUnknown = 0x6aff;

// The four ids that the channel expert answers with attributes of its own. Other ids are passed to
// the parent channel, as OtherIdsAndTheExportAreTheParents checks with 6110.
constexpr nQATTR100::tAttributeID kOwnIDs[] = {8650, 8654, 8655, 8853};

// The board's channel as the connection channel finds it: the four wiring texts, or, scripted,
// one of them missing or of another type.
struct tBoardChannel {
    // The link hands out the addresses of these members, and texts points at them too, so a
    // tBoardChannel has to stay where it was built and must not be copied.
    tBoardChannel() {
        for (auto* attribute : {&m8650, &m8654, &m8655, &m8853}) link.attributes.add(*attribute);
    }
    // An id outside the four makes at() throw, so a mistyped id ends the test instead of being
    // ignored. The status of the coercion is dropped.
    void set(nQATTR100::tAttributeID id, const char16_t* text) {
        nQSTAT100::tStatus2 status;
        texts.at(id)->setCoercedValue(tName(text), status);
    }

    tLinkChannelExpert link{"board", nullptr};
    nQEXP200::tAttribute<tName> m8650{8650};
    nQEXP200::tAttribute<tName> m8654{8654};
    nQEXP200::tAttribute<tName> m8655{8655};
    nQEXP200::tAttribute<tName> m8853{8853};
    std::map<nQATTR100::tAttributeID, nQEXP200::tAttribute<tName>*> texts{
        {8650, &m8650}, {8654, &m8654}, {8655, &m8655}, {8853, &m8853}};
};

// Reads the four attributes through the channel under test into one map, so that a test can
// compare all of them at once. Errors are left in the caller's status and do not stop the loop.
std::map<nQATTR100::tAttributeID, std::u16string> ownTexts(tConnectionChannelExpert& channel,
                                                           nQSTAT100::tStatus2& status) {
    std::map<nQATTR100::tAttributeID, std::u16string> texts;
    for (nQATTR100::tAttributeID id : kOwnIDs) {
        auto* found = nQOBJ100::checkedCast<nQEXP200::tAttribute<tName>>(
            static_cast<nQOBJ100::tObject*>(channel.queryChannelAttributePtr(id, status)));
        // A missing attribute, or one that is not a text, is written as "<null>", which keeps it
        // apart from an attribute that exists but holds an empty text.
        texts[id] = found != nullptr ? found->peekCoercedValue().str() : u"<null>";
    }
    return texts;
}

const nQOBJ100::tClass& capsClass() {
    int32_t code = 0;
    return *nQOBJ100::tClass::forName(nQVELX100::iCapsProvider::kClassName, code);
}

// ---- the connection channel expert -----------------------------------------------------------

class ConnectionChannel : public tStandInFixture {
  protected:
    // Builds a channel over mBoard.link. Tests set the board's texts before they call this,
    // because the channel works its own texts out once and does not follow later changes.
    std::unique_ptr<tConnectionChannelExpert> make(uint32_t product,
                                                   const tDeviceModelRecord* model) {
        nQSTAT100::tStatus2 status;
        auto channel = std::make_unique<tConnectionChannelExpert>(
            mFacade, &mBoard.link, tName(u"chan"), product, model, status);
        EXPECT_EQ(status.code, 0);
        return channel;
    }

    // The channel's attributes name this facade as their owner. As fixture members, the facade and
    // the board outlive the channels that the test bodies create on top of them.
    nQEXP200::testing::tTaskFacade mFacade;
    tBoardChannel mBoard;
};

// A text "AIGND/n" is replaced by entry n of the row's map: entry 3 gives "64" and entry 0 gives
// "67". Whatever the map cannot answer passes through as the board wrote it, without an error.
TEST_F(ConnectionChannel, GroundPinsThroughTheRowsMap) {
    // The valid indexes run from 0 to 31, so 31 and 32 test the upper edge from both sides.
    // 4294967295 is 2^32 - 1, which has the same 32 bits as -1; both must count as outside the
    // map, whichever signedness the index is compared in.
    const struct {
        uint32_t product;
        const char16_t* board;
        const char16_t* accessory;
    } cases[] = {
        {kTXB20, u"AIGND/3", u"64"},
        {kTXB20, u"AIGND/0", u"67"},
        {kTXB20, u"aignd/31", u"56"},  // the prefix without regard to case; the map's last entry
        {kTXB20, u"AIGND/ 7", u"24"},  // blanks before the number
        {kTXB20, u"34", u"34"},        // not a ground text: the board's pin
        // A number outside the map names no accessory pin: the board's text stays.
        {kTXB20, u"AIGND/32", u"AIGND/32"},
        {kTXB20, u"AIGND/99", u"AIGND/99"},
        {kTXB20, u"AIGND/-1", u"AIGND/-1"},
        {kTXB20, u"AIGND/4294967295", u"AIGND/4294967295"},
        {kTXB20, u"AIGND/", u"67"},  // no number reads as 0
        // Rows with the connection flag but no map.
        {kZ811, u"AIGND/0", u"AIGND/0"},
        {kZ812, u"AIGND/3", u"AIGND/3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.board)));
        mBoard.set(8655, c.board);
        auto channel = make(c.product, &modelNamed("PCI-Z840"));
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(ownTexts(*channel, status)[8655], c.accessory);
        EXPECT_EQ(status.code, 0);
        // Having a row with the connection flag is enough to count as worked out, even when the
        // text was only copied, as for the two rows without a map.
        EXPECT_TRUE(channel->isWorkedOut());
    }
}

// The board's text for 8650 wins when it is not empty, even if it differs from the product's own
// name: "KV-W410_qtr" is kept although the product is kTMB20LP. Only the empty text falls back to
// the name "TMB-20LP".
TEST_F(ConnectionChannel, AccessoryNameCarriedOrTheModelsName) {
    const struct {
        const char16_t* board;
        uint32_t product;
        const char16_t* accessory;
    } cases[] = {{u"KV-W410_qtr", kTMB20LP, u"KV-W410_qtr"}, {u"", kTMB20LP, u"TMB-20LP"}};
    for (const auto& c : cases) {
        mBoard.set(8650, c.board);
        auto channel = make(c.product, &modelNamed("PCI-Z840"));
        nQSTAT100::tStatus2 status;
        auto* name = channel->queryChannelAttributePtr(8650, status);
        // An assertion, because the pointer is dereferenced just below and a null one would end
        // the whole test program.
        ASSERT_NE(name, nullptr);
        auto& text = *nQOBJ100::checkedCast<nQEXP200::tAttribute<tName>>(
            static_cast<nQOBJ100::tObject*>(name));
        // The text has to be the default, the user's value and the coerced value alike, with state
        // 0, so a reader gets the same answer whichever of the three it asks for.
        EXPECT_EQ(text.getDefaultValue().str(), c.accessory);
        EXPECT_EQ(text.getUserDesiredValue().str(), c.accessory);
        EXPECT_EQ(text.peekCoercedValue().str(), c.accessory);
        EXPECT_EQ(text.getState(), 0);
        EXPECT_EQ(text.getOwner(), &mFacade);
    }
}

// Takes the board record as the test parameter, so the same expectations run once for each board
// while the fixture's facade and board channel stay the same.
class ConnectionChannelOnEveryBoard
    : public ConnectionChannel,
      public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(ConnectionChannelOnEveryBoard, PlainCopiesOfTheBoardsTexts) {
    // Family "  os" and no terminal 16: no conversion, even on a 68-pin accessory.
    mBoard.set(8654, u"68");
    mBoard.set(8655, u"34");
    mBoard.set(8853, u"J1");
    auto channel = make(kTXB20, GetParam());
    EXPECT_FALSE(channel->hasSecondConnectorTerminal());
    nQSTAT100::tStatus2 status;
    // 8650 is left unset on the board, so it shows the accessory's own name here, while the other
    // three come back exactly as they were set.
    const std::map<nQATTR100::tAttributeID, std::u16string> want = {
        {8650, u"TXB-20"}, {8654, u"68"}, {8655, u"34"}, {8853, u"J1"}};
    EXPECT_EQ(ownTexts(*channel, status), want);
    // Compares addresses: the channel must point at the row in the table itself, not at a copy.
    // The index is fixed, so inserting or moving rows ahead of this one means changing it here and
    // in the test without a board record.
    EXPECT_EQ(channel->getAccessoryRecord(), &nQVELX100::kAccessoryTable[10]);
    EXPECT_EQ(status.code, 0);
}

// The parameters come from the table itself, so a board added there is tested without a change
// here. boardName supplies the test name suffix, which GoogleTest requires to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(AllBoards, ConnectionChannelOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

// With conversion, 8654 and a plain number in 8655 are translated to accessory pins, and 8853 is
// derived from the board pin. For example, pin 68 becomes "60" on "EXTENDED I/O", and pin 5
// becomes "33" on "MFX-16".
TEST_F(ConnectionChannel, PinConversionOnTheTwoConnectorFamily) {
    // A board of the "  ml" family whose pin list has terminal 16.
    static constexpr nQVELRLP100::tModelTerminalEntry kPins[] = {{0, u"", 68}, {16, u"", 58}};
    // The range only holds pointers to the first entry and past the last, and the model in turn
    // keeps the address of the range. Both are static so that these pointers stay valid.
    static constexpr nQVELRLP100::tModelTerminalEntryRange kRange = {kPins, kPins + 2};
    tSyntheticAIModel board(modelNamed("PCI-Z840"));
    // Starts from a record without conversion and changes the family tag and the terminal list,
    // the two things the conversion looks at. The board is declared outside the loop because each
    // channel refers to its model.
    board.model.familyTag = tConnectionChannelExpert::kConvertingFamilyTag;
    board.routing.terminalEntries = &kRange;
    // "-1" is the text for a number with no accessory pin; the attribute itself is still there.
    // "0x44" is 4 * 16 + 4 = 68, so it must give the same pin and connector as the first row.
    // "AIGND/3" still goes through the map to "64". The connector is named even for pins outside
    // the table, such as 101 and -3.
    const struct {
        const char16_t* pin;
        const char16_t* ground;
        const char16_t* accessoryPin;
        const char16_t* connector;
        const char16_t* accessoryGround;
    } cases[] = {
        {u"68", u"5", u"60", u"EXTENDED I/O", u"33"},
        {u"5", u"AIGND/3", u"33", u"MFX-16", u"64"},
        {u"0", u"0", u"-1", u"MFX-16", u"-1"},
        {u"19", u"76", u"62", u"MFX-16", u"-1"},
        {u"100", u"20", u"44", u"EXTENDED I/O", u"-1"},
        // Outside the table: no pin.
        {u"101", u"101", u"-1", u"EXTENDED I/O", u"-1"},
        {u"-3", u"-3", u"-1", u"MFX-16", u"-1"},
        {u"0x44", u"", u"60", u"EXTENDED I/O", u"-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.pin)));
        mBoard.set(8654, c.pin);
        mBoard.set(8655, c.ground);
        // A board text that must not show up in the result: with conversion the connector's name
        // follows from the pin number in 8654.
        mBoard.set(8853, u"ignored");
        auto channel = make(kTXB20, &board.model);
        EXPECT_TRUE(channel->hasSecondConnectorTerminal());
        nQSTAT100::tStatus2 status;
        const std::map<nQATTR100::tAttributeID, std::u16string> want = {{8650, u"TXB-20"},
                                                                        {8654, c.accessoryPin},
                                                                        {8655, c.accessoryGround},
                                                                        {8853, c.connector}};
        EXPECT_EQ(ownTexts(*channel, status), want);
        EXPECT_EQ(status.code, 0);
    }
    // An accessory of another pin count on the same board copies.
    mBoard.set(8654, u"5");
    // Pin 5 stays "5" here, where kTXB20 on the same board turned it into "33". Only 8654 is
    // checked, since the other texts are left over from the last round of the loop.
    auto channel = make(kZ811, &board.model);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(ownTexts(*channel, status)[8654], u"5");
}

// An unknown product and a row without the connection flag are treated alike: the four attributes
// exist but are empty, there is no error, and the board's "68" is not passed on. Such a channel
// never counts as worked out.
TEST_F(ConnectionChannel, WithoutAConnectionRowTheFourStayEmpty) {
    mBoard.set(8654, u"68");
    for (uint32_t product : {kUnknown, kRJB410}) {
        SCOPED_TRACE(product);
        auto channel = make(product, &modelNamed("PCI-Z840"));
        nQSTAT100::tStatus2 status;
        const std::map<nQATTR100::tAttributeID, std::u16string> empty = {
            {8650, u""}, {8654, u""}, {8655, u""}, {8853, u""}};
        EXPECT_EQ(ownTexts(*channel, status), empty);
        EXPECT_EQ(status.code, 0);
        EXPECT_FALSE(channel->isWorkedOut());
    }
    // Without a board record the row is found by the product id alone.
    auto channel = make(kTXB20, nullptr);
    nQSTAT100::tStatus2 status;
    // The missing record also means no conversion, so pin 68 is copied although the accessory is
    // one that converts on the two-connector board.
    EXPECT_EQ(ownTexts(*channel, status)[8654], u"68");
    EXPECT_EQ(channel->getAccessoryRecord(), &nQVELX100::kAccessoryTable[10]);
}

// One unusable parent text makes the whole step fail. Each round spoils a different id but always
// asks for 8654, so the error must appear even when the requested text itself is fine.
TEST_F(ConnectionChannel, AParentTextMissingOrOfAnotherType) {
    for (nQATTR100::tAttributeID id : kOwnIDs) {
        SCOPED_TRACE(id);
        // A new board for each round: the link keeps the address of the attribute declared below,
        // which is gone when the round ends, and the other three texts must be intact again.
        tBoardChannel board;
        nQEXP200::tAttribute<double> wrong(id);
        board.link.attributes.add(wrong);
        nQSTAT100::tStatus2 status;
        tConnectionChannelExpert channel(mFacade, &board.link, tName(u"chan"), kTXB20,
                                         &modelNamed("PCI-Z840"), status);
        EXPECT_EQ(channel.queryChannelAttributePtr(8654, status), nullptr);
        EXPECT_EQ(status.code, -89000);
        EXPECT_FALSE(channel.isWorkedOut());
    }
    // Without a parent every parent text is missing.
    nQSTAT100::tStatus2 status;
    tConnectionChannelExpert alone(mFacade, nullptr, tName(u"chan"), kTXB20, nullptr, status);
    EXPECT_EQ(alone.queryChannelAttributePtr(8853, status), nullptr);
    EXPECT_EQ(status.code, -89000);
    // A separate status, since the first one already holds -89000. For an id that is not one of
    // the four, a missing parent means no attribute and no error.
    nQSTAT100::tStatus2 other;
    EXPECT_EQ(alone.queryChannelAttributePtr(6110, other), nullptr);
    EXPECT_EQ(other.code, 0);
}

TEST_F(ConnectionChannel, OtherIdsAndTheExportAreTheParents) {
    nQEXP200::tAttribute<double> range(6110);
    mBoard.link.attributes.add(range);
    auto channel = make(kTXB20, &modelNamed("PCI-Z840"));
    nQSTAT100::tStatus2 status;
    // The parent's own attribute object is expected, not a copy of it, so the comparison is by
    // address.
    EXPECT_EQ(channel->queryChannelAttributePtr(6110, status), &range);
    // The form with a channel name goes to the parent even for one of the four ids: it returns the
    // board's 8654, not the accessory's.
    EXPECT_EQ(channel->queryChannelAttributePtr(8654, u"ai0", status), &mBoard.m8654);
    EXPECT_EQ(channel->queryChannelAttributePtr(4242, status), nullptr);
    EXPECT_EQ(channel->queryChannelExpertInterface(capsClass(), status), nullptr);
    EXPECT_EQ(status.code, 0);
    // Worked out once: a later change of the board's text is not followed.
    EXPECT_EQ(ownTexts(*channel, status)[8654], u"");
    mBoard.set(8654, u"12");
    EXPECT_EQ(ownTexts(*channel, status)[8654], u"");
}

// ---- the connection expert -------------------------------------------------------------------

// A parent with the capabilities provider, when the test gives it a model.
class tCapsProvider : public nQVELX100::iCapsProvider {
  public:
    const tDeviceModelRecord* getDeviceModelRecord(nQSTAT100::tStatus2&) override { return model; }
    const tDeviceModelRecord* model = nullptr;
};

// Answers the capabilities interface only while caps.model is set. A test thus switches between a
// parent with and without a provider by changing one pointer.
class tProvidingParent : public tRecordingParentExpert {
  public:
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2&) override {
        if (interfaceClass.getClassIDWord() != &nQVELX100::iCapsProvider::kClassIDWord ||
            caps.model == nullptr)
            return nullptr;
        return static_cast<nQOBJ100::tObject*>(&caps);
    }
    tCapsProvider caps;
};

class ConnectionDevice : public tStandInFixture {
  protected:
    // Prepares the normal case: an accessory object in the store with a readable product id, and a
    // parent that answers channel requests with the board's channel. "AIGND/3" is chosen because
    // it becomes "64" only if that product id reached the channel.
    void SetUp() override {
        tStandInFixture::SetUp();
        mAccessory = nCFGDB::testing::addObject(u"");
        nCFGDB::testing::setU32Property(mAccessory, tConnectionExpert::kProductIDProperty, kTXB20);
        mParent.channelAnswer = &mBoard.link;
        mBoard.set(8655, u"AIGND/3");
    }
    // With linked false the expert has no parent yet, which lets a test attach its own or leave it
    // out. Initialization comes first; several calls are refused before it.
    std::unique_ptr<tConnectionExpert, tDeleteThroughClass> make(bool linked = true) {
        auto expert = createByName<tConnectionExpert>(tConnectionExpert::kClassName);
        nQSTAT100::tStatus2 status;
        expert->initialize(mFacade, configuration(), status);
        if (linked) expert->setParentExpert(&mParent, status);
        EXPECT_EQ(status.code, 0);
        return expert;
    }
    nCFGDB::IcfgdbObjectEZPtr configuration() {
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mAccessory));
    }
    // The accessory's step of the chain for the channel, with the board's behind it.
    nQEXP200::tPhysicalChannelConfigurationItr stepFor(const char16_t* name) {
        // The steps point at these configurations and at the step behind them, so they are fixture
        // members and not locals. Each call overwrites them, which leaves only the latest returned
        // step usable.
        mBoardChannels = nQEXP200::tPhysicalChannelConfiguration({tName(u"ai3")});
        mBoardStep = nQEXP200::tPhysicalChannelConfigurationItr(&mBoardChannels);
        mAccessoryChannels = nQEXP200::tPhysicalChannelConfiguration({tName(name)});
        return nQEXP200::tPhysicalChannelConfigurationItr(&mAccessoryChannels, &mBoardStep);
    }
    nQEXP200::iChannelExpert* create(tConnectionExpert& expert, const char16_t* name,
                                     nQSTAT100::tStatus2& status) {
        return expert.createChannel(tName(name), stepFor(name), status);
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nCFGDB::testing::tObjectID mAccessory = 0;
    tProvidingParent mParent;
    tBoardChannel mBoard;
    nQEXP200::tPhysicalChannelConfiguration mBoardChannels;
    nQEXP200::tPhysicalChannelConfigurationItr mBoardStep;
    nQEXP200::tPhysicalChannelConfiguration mAccessoryChannels;
};

TEST_F(ConnectionDevice, ChannelsStandInFrontOfTheParentsWithTheBoardsModel) {
    // The second round has no model: the channel must still be created and translate the ground
    // pin, only with a null board record.
    for (const tDeviceModelRecord* model :
         {&modelNamed("PCI-Z840"), (const tDeviceModelRecord*)0}) {
        SCOPED_TRACE(model != nullptr ? model->modelName : "no capabilities provider");
        mParent.caps.model = model;
        // mParent is shared by both rounds, so its log must be emptied for the exact comparison
        // below.
        mParent.log.clear();
        auto expert = make();
        nQSTAT100::tStatus2 status;
        auto* made = create(*expert, u"Acc/ai3", status);
        ASSERT_EQ(status.code, 0);
        ASSERT_EQ(expert->getChannelExperts().size(), 1u);
        auto& channel = *expert->getChannelExperts()[0];
        EXPECT_EQ(made, &channel);
        // The parent is asked under the full name "Acc/ai3", while the step it is handed names the
        // board's own channel, "ai3".
        EXPECT_EQ(mParent.log, std::vector<std::string>{"create Acc/ai3"});
        ASSERT_NE(mParent.handed, nullptr);  // the board's step of the chain
        EXPECT_EQ(mParent.handed->getPhysicalChannelNameVtrRef()[0], u"ai3");
        // The two channels must know each other in both directions: the board's has the new one as
        // its child, and the new one has the board's as its parent.
        EXPECT_EQ(mBoard.link.getChildChannelExpert(), made);
        EXPECT_EQ(channel.getParentChannelExpert(), &mBoard.link);
        EXPECT_EQ(channel.getDeviceModelRecord(), model);
        EXPECT_EQ(channel.getAccessoryProductID(), kTXB20);
        EXPECT_EQ(ownTexts(channel, status)[8655], u"64");
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(ConnectionDevice, AFailedChannelLeavesNothing) {
    {
        // A parent that refuses has no channel to disable.
        auto expert = make();
        // The parent fails here before any channel exists, so its code comes back unchanged and
        // the log must show no "disable". It is reset below because the parent is shared with the
        // next block.
        mParent.createError = -200170;
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
        EXPECT_EQ(status.code, -200170);
        EXPECT_EQ(mParent.log, std::vector<std::string>{"create ai0"});
        mParent.createError = 0;
        mParent.log.clear();
    }
    {
        // A product id that cannot be read: the parent's channel goes again.
        auto expert = make();
        // The product id is read after the parent has made its channel, so this failure comes with
        // something to undo: the log must show the create and then the disable, and the board's
        // channel must have no child left.
        nCFGDB::testing::failU32Property(mAccessory, tConnectionExpert::kProductIDProperty,
                                         nCFGDB::kCfgdbNotFound);
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
        EXPECT_EQ(status.code, -50401);
        EXPECT_EQ(mParent.log, (std::vector<std::string>{"create ai0", "disable ai0"}));
        EXPECT_TRUE(expert->getChannelExperts().empty());
        EXPECT_EQ(mBoard.link.getChildChannelExpert(), nullptr);
    }
    // Without a configuration object the same read is -50004.
    auto expert = createByName<tConnectionExpert>(tConnectionExpert::kClassName);
    nQSTAT100::tStatus2 status;
    // An empty configuration object is accepted at this point; the error only appears when
    // createChannel needs the product id.
    expert->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(), status);
    expert->setParentExpert(&mParent, status);
    EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
}

TEST_F(ConnectionDevice, DisablingGoesToTheParentFirst) {
    auto expert = make();
    nQSTAT100::tStatus2 status;
    create(*expert, u"ai0", status);
    create(*expert, u"ai1", status);
    ASSERT_EQ(status.code, 0);
    mParent.log.clear();
    // The name matches without regard to case, so "AI0" removes the channel made as "ai0", while
    // the parent receives the name as the caller wrote it.
    expert->disableChannel(tName(u"AI0"), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(mParent.log, std::vector<std::string>{"disable AI0"});
    ASSERT_EQ(expert->getChannelExperts().size(), 1u);
    EXPECT_EQ(expert->getChannelExperts()[0]->getChannelName(), u"ai1");
    // A name the expert did not make reaches the parent only.
    expert->disableChannel(tName(u"ai7"), status);
    EXPECT_EQ(expert->getChannelExperts().size(), 1u);
    EXPECT_EQ(status.code, 0);
}

// A parent whose channel is made before the n-th allocation after it fails.
class tFailingAfterCreateParent : public tProvidingParent {
  public:
    // The failure is armed after the parent's own work and its log entry, so allocation 1 is the
    // first one the expert makes once it has the parent's channel. With failAfter 0 nothing is
    // armed.
    nQEXP200::iChannelExpert* createChannel(const tName& channel,
                                            const nQEXP200::tPhysicalChannelConfigurationItr& where,
                                            nQSTAT100::tStatus2& status) override {
        auto* made = tProvidingParent::createChannel(channel, where, status);
        failNthGlobalAllocation(failAfter);
        return made;
    }
    uint64_t failAfter = 0;
};

TEST_F(ConnectionDevice, FailingAllocationsAfterTheParentsChannel) {
    // Every failure that is not absorbed ends in -50352 and the parent's channel disabled; once
    // the channel list could not grow, removal is refused.
    tFailingAfterCreateParent parent;
    parent.channelAnswer = &mBoard.link;
    bool refused = false;
    uint64_t n = 1;
    // Fails the first allocation, then the second, and so on. If creation needed five, rounds 1 to
    // 5 would each hit one, and in round 6 the failure would stay pending, which ends the loop.
    for (;; ++n) {
        auto expert = make(false);
        nQSTAT100::tStatus2 status;
        expert->setParentExpert(&parent, status);
        parent.failAfter = n;
        parent.log.clear();
        create(*expert, u"ai0", status);
        // Has to be read before the next line disarms the failure. Disarming must in turn come
        // before the checks, whose own allocations could otherwise trigger it.
        const bool reached = !isGlobalAllocationFailurePending();
        failNthGlobalAllocation(0);
        if (!reached || n > 100) break;
        SCOPED_TRACE(n);
        // A failure the store stand-in's journal absorbs leaves a whole channel.
        if (status.code == 0) {
            EXPECT_EQ(expert->getChannelExperts().size(), 1u);
            EXPECT_EQ(expert->getChannelExperts()[0]->getAccessoryProductID(), kTXB20);
            continue;
        }
        EXPECT_EQ(status.code, -50352);
        EXPECT_EQ(parent.log, (std::vector<std::string>{"create ai0", "disable ai0"}));
        EXPECT_TRUE(expert->getChannelExperts().empty());
        nQSTAT100::tStatus2 removal;
        expert->disableChannel(tName(u"ai0"), removal);
        // Removal works in the rounds where the channel list itself was not affected; only the
        // others go on to the checks of the refusal.
        if (removal.code == 0) continue;
        EXPECT_EQ(removal.code, -50352);
        EXPECT_EQ(removal.getLine(), tConnectionExpert::kDisableChannelLine);
        refused = true;
    }
    // Guards against a loop that proves nothing: n above 1 means at least one failure was reached,
    // n up to 100 means the loop ended by itself, and refused means some round hit the growth of
    // the channel list.
    EXPECT_GT(n, 1u);
    EXPECT_LE(n, 100u);
    EXPECT_TRUE(refused);
}

TEST_F(ConnectionDevice, DeviceAttributesAreTheParentsDeviceLevelOnes) {
    nQEXP200::tAttribute<uint32_t> deviceAttribute(6252);
    mParent.attributeAnswer = &deviceAttribute;
    auto expert = make();
    nQSTAT100::tStatus2 status;
    // Both forms must produce the same log entry, so the channel name is dropped and the parent is
    // asked at device level.
    EXPECT_EQ(expert->queryDeviceAttributePtr(6252, tName(u"ai0"), status), &deviceAttribute);
    EXPECT_EQ(expert->queryDeviceAttributePtr(6252, status), &deviceAttribute);
    EXPECT_EQ(mParent.log, (std::vector<std::string>{"attribute 6252", "attribute 6252"}));
    EXPECT_EQ(expert->queryExpertInterface(capsClass(), status), nullptr);
    // These three steps succeed without involving the parent: the log still has only the two
    // attribute entries afterwards.
    for (auto step : {&tConnectionExpert::analyzeChannels, &tConnectionExpert::analyzeTiming,
                      &tConnectionExpert::compile})
        ((*expert).*step)(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(mParent.log.size(), 2u);

    // Initialized but without a parent: the query finds nothing and this is not an error, unlike
    // the same query before initialize, which gives -50004.
    auto orphan = make(false);
    EXPECT_EQ(orphan->queryDeviceAttributePtr(6252, status), nullptr);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ConnectionDevice, BeforeInitializeEverythingIsRefused) {
    auto expert = createByName<tConnectionExpert>(tConnectionExpert::kClassName);
    nQOBJ100::tRecordingObjectWriter writer;
    // Lambdas without captures convert to plain function pointers, so they all share one
    // signature, although only exportDeviceAttributes uses the writer.
    const std::vector<void (*)(tConnectionExpert&, nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&)>
        calls = {
            [](tConnectionExpert& e, nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2& s) {
                e.disableChannel(tName(u"ai0"), s);
            },
            [](tConnectionExpert& e, nQOBJ100::iObjectWriter& w, nQSTAT100::tStatus2& s) {
                e.exportDeviceAttributes(w, s);
            },
            [](tConnectionExpert& e, nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2& s) {
                e.queryDeviceAttributePtr(1, s);
            },
            [](tConnectionExpert& e, nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2& s) {
                e.addChildExpert(nullptr, s);
            },
            [](tConnectionExpert& e, nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2& s) {
                e.compile(s);
            },
        };
    for (const auto& call : calls) {
        // A fresh status for each call, so that an error from one call cannot pass for the refusal
        // of the next.
        nQSTAT100::tStatus2 status;
        call(*expert, writer, status);
        EXPECT_EQ(status.code, -50004);
    }
    nQSTAT100::tStatus2 status;
    // Checked outside the list because create and its chain steps belong to the fixture, which a
    // lambda without captures cannot reach.
    EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
    EXPECT_EQ(status.code, -50004);

    // A second initialize gives back the earlier configuration object.
    nQSTAT100::tStatus2 first;
    expert->initialize(mFacade, configuration(), first);
    // The temporary handle passed in is already gone, so the one remaining reference is the
    // expert's. After the second initialize it must have moved: 0 on the first object and 1 on the
    // other.
    EXPECT_EQ(nCFGDB::testing::objectReferences(mAccessory), 1u);
    const auto other = nCFGDB::testing::addObject(u"");
    expert->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(other)),
                       first);
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(nCFGDB::testing::objectReferences(mAccessory), 0u);
    EXPECT_EQ(nCFGDB::testing::objectReferences(other), 1u);
}

}  // namespace
}  // namespace nQVELRU_TEST
