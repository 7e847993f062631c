// The AI wiring sub-expert: the board pins of every board's channels through the AI channel,
// and, over a small channel map and synthetic pin lists, the ground text, the excitation pins
// chosen by 6134, the W430 ground pins, the bridge input module's terminal names, the ids it
// answers, its attach and its failing allocations.
#include "qmiox/ai/tAIWiringSubExpert.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tAIChannelRecords.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelTerminalEntry;
using nQVELRLP100::tModelTerminalEntryRange;
using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIWiringSubExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tTexts = std::map<nQATTR100::tAttributeID, std::u16string>;

// The twelve ids that textsOf() and expected() both run over. Those two build maps, so the order
// here matters only to the string made in FailingAllocations.
constexpr nQATTR100::tAttributeID kWiringIDs[] = {8649, 8654, 8655, 8853, 8650,  8659,
                                                  8660, 8677, 8657, 8658, 10676, 10677};

// The digits are ASCII, so widening each char to char16_t is enough: 68 becomes u"68".
std::u16string decimal(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Every coerced text of the twelve.
tTexts textsOf(tAIWiringSubExpert& wiring) {
    // The results of findOwn() are used unchecked, so the sub-expert must already be attached;
    // before that there may be nothing to read.
    tTexts texts;
    for (nQATTR100::tAttributeID id : kWiringIDs)
        texts[id] = wiring.findOwn(id)->peekCoercedValue().str();
    return texts;
}

// The twelve empty but for the given ones.
tTexts expected(const tTexts& set) {
    // All ids start empty, so a text written to an id that a test did not list makes the
    // comparison fail. An id outside the twelve would add a key that textsOf() never produces.
    tTexts texts;
    for (nQATTR100::tAttributeID id : kWiringIDs) texts[id] = u"";
    for (const auto& [id, text] : set) texts[id] = text;
    return texts;
}

// ---- through the AI channel on every board ---------------------------------------------------

class tWiringChannelFixture : public tStandInFixture {
  protected:
    void TearDown() override {
        mStatus.clear();
        tStandInFixture::TearDown();
    }
    std::unique_ptr<tAIChannelExpert> make(const tDeviceModelRecord* model,
                                           const char16_t* physicalChannel) {
        // The constructor below is given the last element, so the configuration has to be stored
        // in the fixture first.
        mConfigurations.emplace_back(std::vector<tName>{tName(physicalChannel)}, true,
                                     tName(u"Dev1"));
        // Construction errors arrive in mStatus and not in the returned pointer, so callers check
        // the code before they use the channel.
        return std::make_unique<tAIChannelExpert>(mFacade, nullptr, nullptr, nullptr,
                                                  tName(u"chan"), mConfigurations.back(), model,
                                                  nullptr, 0, &mDevice, mStatus);
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
    tName mDevice{u"Dev1"};
    // A deque leaves references to earlier elements valid when more are appended, so a second
    // make() cannot move the configuration handed to an earlier channel.
    std::deque<nQEXP200::tPhysicalChannelConfiguration> mConfigurations;
};

class WiringOnEveryBoard : public tWiringChannelFixture,
                           public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // Reads the expected pin from the board's own table. The lookup result is dereferenced at
    // once, so the terminal must have an entry; the callers ask for 0, 1, 8 and 9.
    uint32_t pinOf(int32_t terminal) const {
        return nQVELRLP100::findRecordByKey(*GetParam()->routing->terminalEntries, terminal)->pin;
    }
};

TEST_P(WiringOnEveryBoard, ChannelsAnswerTheirBoardPins) {
    // Every board has ai0 and ai1, each with its partner of index + 8 in the pin list.
    for (uint32_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const std::u16string name = u"ai" + decimal(n);
        auto channel = make(GetParam(), name.c_str());
        ASSERT_EQ(mStatus.code, 0);
        // The query comes before wiring() is read, so the test does not rely on a wiring
        // sub-expert existing straight after construction.
        auto* pin = channel->queryChannelAttributePtr(8654, mStatus);
        ASSERT_NE(channel->wiring(), nullptr);
        // Pointer identity is compared: the channel must hand out the sub-expert's own attribute,
        // not a copy with equal text.
        EXPECT_EQ(pin, channel->wiring()->findOwn(8654));
        // For ai1 these are the pins of terminals 1 and 9. The other ten texts must stay empty,
        // the connector name and the excitation pins among them.
        EXPECT_EQ(textsOf(*channel->wiring()),
                  expected({{8654, decimal(pinOf(n))}, {8655, decimal(pinOf(n + 8))}}));
        // No board has a bridge capability: the shared pin and the excitation names are not
        // answered, and go to the (missing) parent.
        for (nQATTR100::tAttributeID id : {8677u, 10676u, 10677u})
            EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus), nullptr) << id;
        // Several of these have an empty text here and are still answered: whether an id is
        // answered does not depend on its having a text.
        for (nQATTR100::tAttributeID id : {8649u, 8650u, 8655u, 8657u, 8658u, 8659u, 8660u, 8853u})
            EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus),
                      channel->wiring()->findOwn(id))
                << id;
        // An unanswered id is a null pointer only and must not leave an error in the status.
        EXPECT_EQ(mStatus.code, 0);
    }
}

TEST_P(WiringOnEveryBoard, InternalChannelsHaveNoPins) {
    // Their codes (256, 257, 261 and up) have no entries in the pin list.
    const auto* const* internal = nQVELX100::channelFrontEndOf(GetParam())->gain->internalChannels;
    // The loop increments this pointer before its first read, so a null list has to end the test
    // here.
    ASSERT_NE(internal, nullptr);
    // The list ends with a null pointer. The increment in the initializer skips its first entry,
    // so checking starts at the second.
    for (++internal; *internal != nullptr; ++internal) {
        SCOPED_TRACE(testing::PrintToString(std::u16string((*internal)->name)));
        auto channel = make(GetParam(), u"ai0");
        ASSERT_EQ(mStatus.code, 0);
        // The channel is made as ai0, which has pins, and the internal channel is set before the
        // first wiring query. The empty result therefore shows that the internal channel decides,
        // and not the physical name.
        channel->terminal().internalChannel().setCoercedValue(tName((*internal)->name), mStatus);
        channel->queryChannelAttributePtr(8655, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        ASSERT_NE(channel->wiring(), nullptr);
        EXPECT_EQ(textsOf(*channel->wiring()), expected({}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllBoards, WiringOnEveryBoard, ::testing::ValuesIn(kDeviceModelTable),
                         boardName);

class WiringOnNamedBoards : public tWiringChannelFixture {};

// Literal pin numbers, unlike the board-wide test, which takes its expectations from the same
// table as the code and would follow a changed entry.
TEST_F(WiringOnNamedBoards, TheTwoPinouts) {
    const struct {
        const char* board;
        const char16_t* channel;
        const char16_t* positive;
        const char16_t* negative;
    } cases[] = {{"PCI-Z820", u"ai0", u"68", u"34"}, {"PCI-Z890", u"ai1", u"3", u"21"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        auto channel = make(&modelNamed(c.board), c.channel);
        // Asks for 8853, which is empty on both boards, and still expects 8654 and 8655 to be
        // filled: one query brings the names of the whole channel.
        channel->queryChannelAttributePtr(8853, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(textsOf(*channel->wiring()), expected({{8654, c.positive}, {8655, c.negative}}));
    }
}

// ---- over a small channel map ----------------------------------------------------------------

// Pins of channel 2 with connector names, its partner 10, its excitation terminals 402 and 410
// and the shared pin -1; channel 5 has no entry of its own.
constexpr tModelTerminalEntry kSyntheticPins[] = {
    {-1, u"X", 7}, {2, u"A", 11}, {10, u"C", 13}, {402, u"", 40}, {410, u"", 41}};
// First entry and one past the last. Both arrays have static storage, so the fixture can keep a
// pointer to this range for as long as it likes.
constexpr tModelTerminalEntryRange kSyntheticRange = {kSyntheticPins, std::end(kSyntheticPins)};

class WiringOverAChannelMap : public tStandInFixture {
  protected:
    // Starts from the first board's record and swaps in the synthetic pin list. Tests change the
    // accessory name, the bridge record or the pin list on mBoard before they call attach().
    WiringOverAChannelMap() : mBoard(*kDeviceModelTable[0]) {
        mBoard.routing.terminalEntries = &kSyntheticRange;
    }
    void SetUp() override {
        tStandInFixture::SetUp();
        nQSTAT100::tStatus2 status;
        mChannelMap.initialize(nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade,
                               status);
        // The map is given the fixture's own attribute objects, so a test steers the sub-expert by
        // setting m6273 and the others directly.
        for (auto* attribute : {&m6273, &m6134, &m135, &m6132})
            mChannelMap.registerAttribute(*attribute, status);
        ASSERT_EQ(status.code, 0);
    }
    void TearDown() override {
        // Released here because member destruction would come only after the base teardown has
        // run.
        mWiring.reset();
        tStandInFixture::TearDown();
    }
    // Over the fixture's channel map unless another is given.
    tAIWiringSubExpert& attach(nQVELX100::tMIOAttributeMap* map = nullptr) {
        // Each call builds a new sub-expert, since a second attach on the same one is refused.
        // This destroys the previous one, so a reference from an earlier call must not be used
        // afterwards.
        mWiring = std::make_unique<tAIWiringSubExpert>();
        nQSTAT100::tStatus2 status;
        mWiring->attach(map != nullptr ? *map : mChannelMap, mFacade, &mBoard.model, status);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(status.code, 0);
        return *mWiring;
    }

    nQEXP200::testing::tTaskFacade mFacade;
    tSyntheticAIModel mBoard;
    nQVELX100::tMIOAttributeMap mChannelMap;
    // The tests set 6273 and 6134 as user-desired values for the ordinary naming, but 135 and 6132
    // as coerced values for the bridge module naming.
    nQEXP200::tAttribute<int32_t> m6273{6273};
    nQEXP200::tAttribute<int32_t> m6134{6134};
    nQEXP200::tAttribute<int32_t> m135{135};
    nQEXP200::tAttribute<int32_t> m6132{6132};
    std::unique_ptr<tAIWiringSubExpert> mWiring;
};

TEST_F(WiringOverAChannelMap, AttachRegistersTwelveEmptyDefaultsOnce) {
    tAIWiringSubExpert& wiring = attach();
    for (nQATTR100::tAttributeID id : kWiringIDs) {
        SCOPED_TRACE(id);
        auto* attribute = wiring.findOwn(id);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->getState(), 0u);
        EXPECT_EQ(attribute->getOwner(), &mFacade);
        EXPECT_TRUE(attribute->getDefaultValue().empty());
        EXPECT_TRUE(attribute->getUserDesiredValue().empty());
    }
    // The channel map holds 6273, but findOwn() looks only at the sub-expert's own attributes.
    EXPECT_EQ(wiring.findOwn(6273), nullptr);
    nQSTAT100::tStatus2 again;
    // The second attach uses the same valid arguments, so the code can only come from the
    // repetition.
    wiring.attach(mChannelMap, mFacade, &mBoard.model, again);
    EXPECT_EQ(again.code, -50150);

    // Before attach every operation is refused.
    tAIWiringSubExpert fresh;
    for (const auto& call :
         std::initializer_list<void (*)(tAIWiringSubExpert&, nQSTAT100::tStatus2&)>{
             [](tAIWiringSubExpert&w, nQSTAT100::tStatus2&s) { w.getAttributePtr(8654, s); },
             [](tAIWiringSubExpert&w, nQSTAT100::tStatus2&s) { w.buildTerminalNames(2, 10, s); },
             [](tAIWiringSubExpert&w, nQSTAT100::tStatus2&s) {
                 w.buildBridgeModuleTerminalNames(2, 10, s);
             }}) {
        // A new status for each call, so that the error of one refusal cannot pass for that of the
        // next.
        nQSTAT100::tStatus2 status;
        call(fresh, status);
        EXPECT_EQ(status.code, -50004);
    }
}

TEST_F(WiringOverAChannelMap, TheSharedPinNeedsABridgeCapabilityWithFlagZero) {
    const nQVELRLP100::tModelAIBridgeRecord unlimited{1, 0.025, -0.025};
    const nQVELRLP100::tModelAIBridgeRecord limited{0, 0.025, -0.025};
    const struct {
        const char* name;
        const nQVELRLP100::tModelAIBridgeRecord* bridge;
        bool answered;
    } cases[] = {
        {"none", nullptr, false}, {"flag 1", &unlimited, false}, {"flag 0", &limited, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before attach(), which builds a new sub-expert for each case.
        mBoard.input.bridge = c.bridge;
        tAIWiringSubExpert& wiring = attach();
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(wiring.getAttributePtr(8677, status),
                  c.answered ? wiring.findOwn(8677) : nullptr);
        // The two excitation names are registered, yet stay unanswered in all three cases, flag 0
        // included. 6273 below belongs to the channel map and gives null without an error.
        EXPECT_EQ(wiring.getAttributePtr(10676, status), nullptr);
        EXPECT_EQ(wiring.getAttributePtr(10677, status), nullptr);
        EXPECT_EQ(wiring.getAttributePtr(8853, status), wiring.findOwn(8853));
        EXPECT_EQ(wiring.getAttributePtr(6273, status), nullptr);
        EXPECT_EQ(status.code, 0);
    }
}

// The excitation pins come from the positive terminal plus 400 and plus 408: for 2 these are 402
// and 410, pins 40 and 41. Against the ground (negative 257) pin 41 is still found, and with
// positive 5 it is not, although the negative is 10; so the negative plays no part. The W430
// ground text uses the same sum, 5 + 400 = 405, and then the connector name stays empty.
TEST_F(WiringOverAChannelMap, OrdinaryNaming) {
    const struct {
        const char* name;
        const char* accessory;
        int32_t resistance;  // user-desired 6273
        int32_t excitation;  // user-desired 6134
        uint32_t positive;
        uint32_t negative;
        tTexts texts;
    } cases[] = {
        {"pins, connector, excitation and shared pin",
         "",
         0,
         0,
         2,
         10,
         {{8654, u"11"}, {8655, u"13"}, {8853, u"A"}, {8657, u"40"}, {8658, u"41"}, {8677, u"7"}}},
        {"voltage excitation moves the excitation pins",
         "",
         0,
         10322,
         2,
         10,
         {{8654, u"11"}, {8655, u"13"}, {8853, u"A"}, {8659, u"40"}, {8660, u"41"}, {8677, u"7"}}},
        {"against the ground",
         "",
         0,
         0,
         2,
         257,
         {{8654, u"AIGND/2"}, {8853, u"A"}, {8657, u"40"}, {8658, u"41"}, {8677, u"7"}}},
        {"no positive entry: the negative's pin and connector",
         "",
         0,
         0,
         5,
         10,
         {{8655, u"13"}, {8853, u"C"}, {8677, u"7"}}},
        {"W430 with 6273 at 3: ground of the excitation terminal",
         "W430",
         3,
         0,
         5,
         10,
         {{8655, u"AIGND/405"}, {8677, u"7"}}},
        {"W430 with another 6273",
         "W430",
         2,
         0,
         5,
         10,
         {{8655, u"13"}, {8853, u"C"}, {8677, u"7"}}},
        {"6273 at 3 without the W430",
         "",
         3,
         0,
         5,
         10,
         {{8655, u"13"}, {8853, u"C"}, {8677, u"7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The board and the attributes outlive the loop pass, so every row sets the accessory,
        // 6273 and 6134 again, even to the empty name or zero.
        mBoard.routing.accessoryName = c.accessory;
        nQSTAT100::tStatus2 status;
        m6273._setUserDesiredValue(c.resistance, status);
        m6134._setUserDesiredValue(c.excitation, status);
        tAIWiringSubExpert& wiring = attach();
        wiring.buildTerminalNames(c.positive, c.negative, status);
        EXPECT_EQ(status.code, 0);
        // "AIGND/2" is the negative text; the positive one is the pin of 2.
        tTexts want = expected(c.texts);
        // The ground row lists its text under 8654, so both entries are replaced here. Any further
        // row with negative 257 gets these same two texts and so must also use positive 2.
        if (c.negative == 257) {
            want[8654] = u"11";
            want[8655] = u"AIGND/2";
        }
        EXPECT_EQ(textsOf(wiring), want);
    }
}

TEST_F(WiringOverAChannelMap, WithoutPinListOrChannelAttributes) {
    // A channel map without 6273 and 6134 holds none of the tested values.
    nQVELX100::tMIOAttributeMap bare;
    nQSTAT100::tStatus2 status;
    // Initialized like the fixture's map but with nothing registered, so lookups of 6273, 6134,
    // 135 and 6132 find no attribute.
    bare.initialize(nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade, status);
    mBoard.routing.accessoryName = "W430";
    tAIWiringSubExpert& wiring = attach(&bare);
    // The accessory is the W430, but without 6273 the value 3 is not met, so the negative's pin
    // and connector are used instead of AIGND/405.
    wiring.buildTerminalNames(5, 10, status);
    EXPECT_EQ(textsOf(wiring), expected({{8655, u"13"}, {8853, u"C"}, {8677, u"7"}}));
    // Without 135 the channel is not taken for a quarter bridge, so the pin number follows the
    // prefix. Without 6132 the excitation names stay empty.
    wiring.buildBridgeModuleTerminalNames(2, 10, status);
    EXPECT_EQ(wiring.findOwn(8654)->peekCoercedValue().str(), u"CH2/11");
    EXPECT_EQ(wiring.findOwn(10676)->peekCoercedValue().str(), u"");
    EXPECT_EQ(status.code, 0);

    // Without a pin list the eight ordinary texts are emptied; 8650, 10676 and 10677 stay.
    mBoard.routing.terminalEntries = nullptr;
    // This replaces the sub-expert behind the reference wiring, which must not be used below.
    tAIWiringSubExpert& alone = attach();
    m6132.setCoercedValue(10167, status);
    // Runs first to fill 10676 and 10677, which depend on 6132 and not on the pin list. The
    // ordinary naming afterwards must leave them alone.
    alone.buildBridgeModuleTerminalNames(2, 10, status);
    // 8654 stands for the emptied texts. 8650 and 8853 are marked because both must survive:
    // without a pin list the connector name is not cleared either.
    for (nQATTR100::tAttributeID id : {8654u, 8650u, 8853u})
        alone.findOwn(id)->setCoercedValue(tName(u"was"), status);
    alone.buildTerminalNames(2, 10, status);
    EXPECT_EQ(textsOf(alone),
              expected({{8650, u"was"}, {8853, u"was"}, {10676, u"EX+"}, {10677, u"EX-"}}));
    EXPECT_EQ(status.code, 0);
}

// The prefix is the positive terminal number, CH2 for 2. A quarter bridge (10270) gets signal
// names and an empty 8655 even though a negative of 10 is passed; the full bridge (10271) gets
// pins, 10 giving CH2/13. Excitation texts go to 8659 and 8660, not to 8657 and 8658.
TEST_F(WiringOverAChannelMap, BridgeModuleNaming) {
    const struct {
        const char* name;
        int32_t bridge;  // coerced 135
        int32_t source;  // coerced 6132
        uint32_t positive;
        tTexts texts;
    } cases[] = {
        {"quarter bridge on channel 2",
         10270,
         0,
         2,
         {{8654, u"CH2/IN+"},
          {8677, u"CH2/QTR"},
          {8659, u"CH2/EX+"},
          {8650, u"KV-W410_qtr"},
          {8853, u"A"}}},
        {"full bridge, external excitation",
         10271,
         10167,
         2,
         {{8654, u"CH2/11"},
          {8655, u"CH2/13"},
          {8659, u"CH2/40"},
          {8660, u"CH2/41"},
          {8853, u"A"},
          {10676, u"EX+"},
          {10677, u"EX-"}}},
        {"no entry for the channel", 10270, 0, 5, {{8650, u"before"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nQSTAT100::tStatus2 status;
        // Both attributes keep their values between rows, so each row sets them again; otherwise
        // 10167 from the second row would reach the third.
        m135.setCoercedValue(c.bridge, status);
        m6132.setCoercedValue(c.source, status);
        tAIWiringSubExpert& wiring = attach();
        // What the builder does not touch keeps its value.
        for (nQATTR100::tAttributeID id : {8649u, 8657u, 8658u, 8650u})
            wiring.findOwn(id)->setCoercedValue(tName(u"before"), status);
        // 8650 is marked as well, but its outcome differs by row: the quarter bridge overwrites
        // it, the full bridge empties it, and a channel without an entry leaves it.
        wiring.buildBridgeModuleTerminalNames(c.positive, 10, status);
        EXPECT_EQ(status.code, 0);
        tTexts want = expected(c.texts);
        // These three keep the mark in every row, so they are added here and not in the table.
        for (nQATTR100::tAttributeID id : {8649u, 8657u, 8658u}) want[id] = u"before";
        EXPECT_EQ(textsOf(wiring), want);
    }
}

TEST_F(WiringOverAChannelMap, FailingAllocations) {
    for (bool bridge : {false, true}) {
        SCOPED_TRACE(bridge);
        // Declared outside the callbacks, which capture it by reference: run fills it, observe
        // reads it and release destroys it.
        std::unique_ptr<tAIWiringSubExpert> built;
        tSweepWork work;
        work.failureCode = -50352;
        work.run = [&] {
            nQSTAT100::tStatus2 status;
            // Construction has no status to report through, so its bad_alloc is turned into the
            // failure code here. The later steps report through the status, and an exception
            // escaping them would not be caught.
            try {
                built = std::make_unique<tAIWiringSubExpert>();
            } catch (const std::bad_alloc&) {
                return -50352;
            }
            // The sub-expert is new in each run; a reused one would answer -50150 here in place of
            // the allocation code.
            built->attach(mChannelMap, mFacade, &mBoard.model, status);
            if (bridge)
                built->buildBridgeModuleTerminalNames(2, 10, status);
            else
                built->buildTerminalNames(2, 10, status);
            return status.code;
        };
        work.observe = [&] {
            std::string described;
            for (nQATTR100::tAttributeID id : kWiringIDs) {
                // Construction may have failed, or attach stopped before registering everything.
                // Both give one fixed word, so no missing attribute is read.
                const auto* attribute = built != nullptr ? built->findOwn(id) : nullptr;
                if (attribute == nullptr) return std::string("unregistered");
                // Narrowing to char loses nothing, as the names built here are plain ASCII. The
                // separator keeps empty texts visible: an empty one, 11 and 13 give "|11|13|".
                for (char16_t unit : attribute->peekCoercedValue().str())
                    described += static_cast<char>(unit);
                described += '|';
            }
            return described;
        };
        work.release = [&] { built.reset(); };
        sweepAllocationFailures(bridge ? "bridge-module naming" : "ordinary naming", work);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
