#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using nQVELRU_TEST::operator+;
using S = tMIOEEPROMRuntimeManager;
using tBytes = std::vector<uint8_t>;
using tCall = R::tRuntimeCall;

constexpr uint32_t kPXIeZ866 = 0x5C60;

// Reduces the journal to the kinds of call in the order they were made. Comparing the whole list
// also catches an extra or a missing call, which looking up single kinds would not.
std::vector<tCall> callKinds() {
    std::vector<tCall> kinds;
    for (const auto& record : R::runtimeCalls()) kinds.push_back(record.call);
    return kinds;
}

// Registers one board before each test and closes the storage after it, so a test may stop at a
// failed assertion with the storage still open.
class EEPROMStorage : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::addEEPROMBoard(kPXIeZ866);
    }
    void TearDown() override {
        tStatus2 closing;
        mStorage.close(closing);
        tStandInFixture::TearDown();
    }

    // Leaves an open storage and an empty journal, so the first call a test sees is one it made
    // itself. It can be called repeatedly in one test, since both attach and open replace what an
    // earlier call left. A failed assertion here returns from this helper, not from the calling
    // test.
    void openStorage() {
        mStorage.attach(&mHandle, mStatus);
        mStorage.open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
        R::clearRuntimeCalls();
    }

    // The last control sent, which must be the only one since the journal was cleared.
    R::tRuntimeCallRecord onlyControl() {
        // Takes a copy of the control entries alone; runtime calls of other kinds made since the
        // last clearing do not disturb the count.
        const auto controls = R::runtimeCalls(tCall::kControl);
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns a record.
        EXPECT_EQ(controls.size(), 1u);
        // With no control recorded, an empty record lets the caller's comparisons fail normally;
        // back() on an empty vector would be undefined.
        return controls.empty() ? R::tRuntimeCallRecord{} : controls.back();
    }

    // Declared before mStorage and therefore destroyed after it, so the handle outlives the
    // storage that was attached to it.
    nQRTL120::tDriverProxy mHandle{nQVELRU_TEST::eepromBoardGUID()};
    S mStorage;
    tStatus2 mStatus;
};

// ---- per board -----------------------------------------------------------------------------

class EEPROMStorageOnEveryBoard
    : public EEPROMStorage,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {};

// Walks one storage through attach, open and close for each record of the device model table,
// comparing the full call sequence at every stage. The expected supervisor comes from the record
// itself, so a new table row is covered without a change here.
TEST_P(EEPROMStorageOnEveryBoard, OpensThePrimitiveOfTheModelAndClosesItByState) {
    const auto& model = *GetParam();
    // The second argument marks the board as simulated, which attach must report back through
    // getSimulated below.
    nQVELRU_TEST::addEEPROMBoard(model.productId, 1);
    mStorage.attach(&mHandle, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Attach talks to the driver and not to the runtime: these two controls, in this order, come
    // before the product and the simulated flag can be read from the storage.
    EXPECT_EQ(nQVELRK::testing::controlCodes(), (std::vector<uint32_t>{19, 11}));
    EXPECT_EQ(mStorage.getProductID(), model.productId);
    EXPECT_EQ(mStorage.getSimulated(), 1);
    // Compares addresses: the storage must point at the table's own record, not at an equal copy.
    EXPECT_EQ(mStorage.getDeviceModel(), &model);
    mStorage.open(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mStorage.isOpen());
    // Open first applies a change list that adds the primitive, then reserves and commits, and
    // sends the start control last. A start sent earlier would reach a primitive that is not
    // committed yet.
    EXPECT_EQ(callKinds(), (std::vector<tCall>{tCall::kCreateRuntime, tCall::kCreateChangeList,
                                               tCall::kAllocatePrimitiveID, tCall::kAddPrimitive,
                                               tCall::kApplyChanges, tCall::kClear, tCall::kReserve,
                                               tCall::kCommit, tCall::kControl}));
    // at() throws when nothing was recorded, which fails the test instead of reading past the end
    // of an empty vector.
    const auto add = R::runtimeCalls(tCall::kAddPrimitive).at(0);
    EXPECT_EQ(add.supervisor, model.eeprom->supervisor);
    EXPECT_EQ(add.settings.className, "nQVELR100::tEEPROMSettings");
    EXPECT_EQ(add.settings.primitiveID, 1u);
    EXPECT_EQ(add.environmentKind, 2u);
    EXPECT_EQ(add.environmentNumber, 0u);
    EXPECT_EQ(add.environmentHost, "");
    // The identifier opens the stream: the device GUID, "tEEPROM", 0.
    const tBytes guid(nQVELRU_TEST::eepromBoardGUID().bytes().begin(),
                      nQVELRU_TEST::eepromBoardGUID().bytes().end());
    // Seven letters without a terminator: the stream puts the word 7 before them to give the
    // length. The last word of the expected bytes, 1, is the primitive ID checked above.
    const tBytes name = {'t', 'E', 'E', 'P', 'R', 'O', 'M'};
    // The storage fills only the identifier and the id: no linked part.
    EXPECT_EQ(add.settings.bytes, guid + words({7}) + name + words({0, 0xFFFFFFFF, 1}));
    // Code 1 is the control that ends a successful open; its counterpart, code 4, is the first
    // thing close sends.
    EXPECT_EQ(R::runtimeCalls(tCall::kControl).at(0).code, 1u);
    R::clearRuntimeCalls();
    mStorage.close(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_FALSE(mStorage.isOpen());
    // Close stops the primitive, asks for its state and then undoes open backwards. The state
    // answered here leads to both uncommit and unreserve; other states skip steps, as
    // CloseTakesTheStepsTheRuntimeStateAsks shows.
    EXPECT_EQ(callKinds(), (std::vector<tCall>{tCall::kControl, tCall::kGetState, tCall::kUncommit,
                                               tCall::kUnreserve, tCall::kReleasePrimitiveID,
                                               tCall::kDestroyRuntime, tCall::kDestroyChangeList}));
    EXPECT_EQ(R::runtimeCalls(tCall::kControl).at(0).code, 4u);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, EEPROMStorageOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- every control with its blocks ---------------------------------------------------------

TEST_F(EEPROMStorage, EveryControlCarriesItsBlocks) {
    // Sent once for the whole table, so the cases share one open primitive and whatever state
    // earlier rows leave in it.
    openStorage();
    uint8_t buffer[16] = {};
    const uint8_t data[3] = {0xD1, 0xD2, 0xD3};
    tEEPROMElementAddress element;
    element.elementID = 7;
    element.group = 2;
    element.channel = 1;
    element.range = {{-10, 0, 1}, {10, 0, 1}};
    element.index = 3;
    // Each end of the range takes two words: the first number as 32 bits, then the two small ones
    // packed with the second in the low half. So {-10, 0, 1} becomes 0xFFFFFFF6 and 0x00010000.
    // The index 3 follows the range.
    const tBytes elementBytes =
        words({7, 2, 1}) + words({0xFFFFFFF6, 0x00010000, 10, 0x00010000}) + words({3});
    // Filled by the row for control 257 through the captured references and checked after the
    // loop.
    uint32_t length = 0, start = 0;
    // One row for each control: its code, the operation that must send it, the exact input block,
    // and the room offered for the answer. An empty input means that the control carries no block
    // at all.
    const struct {
        uint32_t code;
        std::function<void(tStatus2&)> send;
        tBytes input;
        // The capacity in bytes that the caller offers, not the size of the answer. Five text
        // units ask for 10 bytes, and 4 elements of 2 bytes for 8.
        uint32_t outputSize;
    } kCases[] = {
        {255, [&](tStatus2& s) { mStorage.setArea(14694, s); }, words({14694}), 0},
        {256, [&](tStatus2& s) { mStorage.getArea(s); }, {}, 4},
        {257, [&](tStatus2& s) { getEEPROMAreaExtent(mStorage, 14693, length, start, s); },
         words({14693}), 8},
        {258, [&](tStatus2& s) { getEEPROMImageSize(mStorage, s); }, {}, 4},
        {259, [&](tStatus2& s) { mStorage.readImage(buffer, 16, s); }, words({16}), 16},
        {260, [&](tStatus2& s) { mStorage.beginRead(s); }, {}, 0},
        {261, [&](tStatus2& s) { mStorage.beginWrite(s); }, {}, 0},
        {262, [&](tStatus2& s) { mStorage.endAccess(s); }, {}, 0},
        {264, [&](tStatus2& s) { writeEEPROMBytes(mStorage, 0x10, data, 3, s); },
         words({0x10, 3}) + tBytes{0xD1, 0xD2, 0xD3}, 0},
        {265, [&](tStatus2& s) { readEEPROMBytes265(mStorage, 0x10, buffer, 3, s); },
         words({0x10, 3}), 3},
        {267, [&](tStatus2& s) { readEEPROMElements(mStorage, 0x20, 4, 2, buffer, s); },
         words({0x20, 4, 2}), 8},
        {269, [&](tStatus2& s) { mStorage.sendControl269(s); }, {}, 0},
        {273, [&](tStatus2& s) { writeEEPROMCalibrationElement(mStorage, element, data, 2, s); },
         elementBytes + words({2}) + tBytes{0xD1, 0xD2}, 0},
        {274,
         [&](tStatus2& s) {
             // Controls 274 and 275 carry identical blocks, the element address and the word 4 for
             // the answer's size; the code passed here is all that tells them apart.
             readEEPROMCalibrationElement(mStorage, kEEPROMReadCalibrationElementOlder, element, s);
         },
         elementBytes + words({4}), 4},
        {275,
         [&](tStatus2& s) {
             readEEPROMCalibrationElement(mStorage, kEEPROMReadCalibrationElementNewer, element, s);
         },
         elementBytes + words({4}), 4},
        {276, [&](tStatus2& s) { writeEEPROMField(mStorage, 276, 14688, data, 3, s); },
         words({14688, 3}) + tBytes{0xD1, 0xD2, 0xD3}, 0},
        {277, [&](tStatus2& s) { writeEEPROMField(mStorage, 277, 14689, data, 1, s); },
         words({14689, 1}) + tBytes{0xD1}, 0},
        {278, [&](tStatus2& s) { readEEPROMField(mStorage, 278, 14687, buffer, 8, s); },
         words({14687, 8}), 8},
        {279, [&](tStatus2& s) { readEEPROMField(mStorage, 279, 14687, buffer, 6, s); },
         words({14687, 6}), 6},
        {280, [&](tStatus2& s) { mStorage.writeStringField(14690, u"ab", s); },
         words({14690, 6}) + tBytes{'a', 0, 'b', 0, 0, 0}, 0},
        {281, [&](tStatus2& s) { mStorage.writeStringField2(14691, u"\u0102", s); },
         words({14691, 4}) + tBytes{0x02, 0x01, 0, 0}, 0},
        {282, [&](tStatus2& s) { mStorage.readStringField(14692, 5, s); }, words({14692, 10}), 10},
        {283, [&](tStatus2& s) { mStorage.readStringField2(14692, 3, s); }, words({14692, 6}), 6},
        {285, [&](tStatus2& s) { mStorage.readValue285(s); }, {}, 4},
        // Inside a write bracket, where the primitive takes them.
        {268, [&](tStatus2& s) { mStorage.commitWrites(s); }, {}, 0},
        {270, [&](tStatus2& s) { mStorage.restore(s); }, {}, 0},
    };
    // The rows run in table order and that order matters: the last two need an open write bracket,
    // while the row for 262 ends the access opened before it.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        // Opens the bracket for row 268, and row 270 then runs in the same one. Moving either row,
        // or placing 270 first, would send 270 without a bracket.
        if (c.code == 268) {
            tStatus2 bracket;
            mStorage.beginWrite(bracket);
        }
        // Cleared after the bracket is opened, so that beginWrite's own control is not counted and
        // onlyControl finds just the one of this row.
        R::clearRuntimeCalls();
        tStatus2 status;
        c.send(status);
        EXPECT_EQ(status.code, 0);
        const auto control = onlyControl();
        EXPECT_EQ(control.code, c.code);
        EXPECT_EQ(control.primitiveID, mStorage.getPrimitiveID());
        EXPECT_EQ(control.input, c.input);
        EXPECT_EQ(control.outputCapacity, c.outputSize);
    }
    // Both values come out of the eight-byte answer to control 257, which shows that the answer is
    // decoded as well as requested.
    EXPECT_EQ(length, 0x400u);
    EXPECT_EQ(start, 0x400u);
}

TEST_F(EEPROMStorage, AnswersAreDecodedAndAShortAnswerIsRefused) {
    openStorage();
    // The value has its top bit set, so a signed conversion on the way back would show up in the
    // comparison.
    R::scriptEEPROMValue285(0xCAFE0001);
    EXPECT_EQ(mStorage.readValue285(mStatus), 0xCAFE0001u);
    // Sets an area that differs from 14693, the value getArea returns on failure, so the two
    // outcomes can be told apart below.
    mStorage.setArea(14694, mStatus);
    EXPECT_EQ(mStorage.getArea(mStatus), 14694u);
    EXPECT_EQ(mStatus.code, 0);
    // Two bytes where getArea needs four. It must not build a number from them: it answers its
    // failure value 14693 and reports the short answer.
    R::scriptPrimitiveAnswer(256, {1, 2});
    EXPECT_EQ(mStorage.getArea(mStatus), 14693u);
    EXPECT_EQ(mStatus.code, kErrNotSupported);
    EXPECT_EQ(mStatus.getLine(), S::kShortAnswerLine);
}

// ---- string fields -------------------------------------------------------------------------

TEST_F(EEPROMStorage, StringFieldsAreWrittenWithTheirTerminatorCutAfterFiveUnits) {
    openStorage();
    // At most five units are stored. "abcd" and its terminator fill them exactly, "abcde" leaves
    // no room for the terminator, and "abcdef" also loses its last letter. The empty string still
    // sends one zero unit.
    const struct {
        std::u16string value;
        tBytes stored;
    } kCases[] = {
        {u"", {0, 0}},
        {u"abcd", {'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0}},
        {u"abcde", {'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}},
        {u"abcdef", {'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        R::clearRuntimeCalls();
        mStorage.writeStringField(14690, c.value, mStatus);
        // The second word counts bytes, not characters: 2 for the empty string and 10 for each of
        // the others.
        EXPECT_EQ(onlyControl().input,
                  words({14690, static_cast<uint32_t>(c.stored.size())}) + c.stored);
    }
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(EEPROMStorage, StringFieldsReadUpToTheirFirstZeroAndPadWithZeros) {
    openStorage();
    // Asking for 5 units returns 7: the text up to its first zero, then zeros. What follows that
    // zero in the answer, such as "xy" in the first case, is dropped.
    const struct {
        tBytes answer;
        std::u16string expected;
    } kCases[] = {
        {{'a', 0, 'b', 0, 0, 0, 'x', 0, 'y', 0}, std::u16string(u"ab\0\0\0\0\0", 7)},
        {{'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}, std::u16string(u"abcde\0\0", 7)},
        {{0, 0, 'z', 0, 'y', 0, 'x', 0, 'w', 0}, std::u16string(7, u'\0')},
        // A short answer is refused: nothing beyond the bytes answered is taken as the field.
        {{'a', 0, 'b', 0}, u""},
    };
    for (const auto& c : kCases) {
        // Scripts the answer to control 283, the one readStringField2 sends; readStringField sends
        // 282 and would not see it.
        R::scriptPrimitiveAnswer(283, c.answer);
        tStatus2 status;
        const std::u16string text = mStorage.readStringField2(14692, 5, status);
        EXPECT_EQ(text, c.expected);
        // Five units of two bytes make 10; the four-byte answer falls short and is refused.
        EXPECT_EQ(status.code, c.answer.size() < 10 ? kErrNotSupported : 0);
    }
    // With an error already in the status: the empty string, and nothing sent.
    R::clearRuntimeCalls();
    tStatus2 failed;
    setError(failed, -1, "test", 1);
    // Each reader has its own answer for failure: an empty string, area 14693 and 0xFFFFFFFF.
    // Callers must look at the status, since the value alone need not reveal an error.
    EXPECT_EQ(mStorage.readStringField(14692, 5, failed), u"");
    EXPECT_EQ(mStorage.getArea(failed), 14693u);
    EXPECT_EQ(mStorage.readValue285(failed), 0xFFFFFFFFu);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

// ---- attach, open, close -------------------------------------------------------------------

TEST_F(EEPROMStorage, AttachRefusesANullHandleAndAnUnknownProduct) {
    mStorage.attach(nullptr, mStatus);
    EXPECT_EQ(mStatus.code, kErrNotSupported);
    EXPECT_EQ(mStatus.getLine(), S::kNullHandleLine);
    // The null handle is refused before anything is sent to the driver.
    EXPECT_TRUE(nQVELRK::testing::controls().empty());
    mStatus.clear();
    // A product with no record in the model table. Attach gets as far as looking it up, fails, and
    // leaves the device model null.
    nQVELRU_TEST::addEEPROMBoard(0x1234);
    mStorage.attach(&mHandle, mStatus);
    EXPECT_EQ(mStatus.code, kErrUnknownProduct);
    EXPECT_EQ(mStatus.getLine(), S::kUnknownProductLine);
    EXPECT_EQ(mStatus.getDescription(), nullptr);
    EXPECT_EQ(mStorage.getDeviceModel(), nullptr);
    // Open requires a successful attach.
    mStatus.clear();
    // The failed attach counts as none: open is refused before a runtime is created, so the
    // journal stays empty.
    mStorage.open(mStatus);
    EXPECT_EQ(mStatus.code, kErrNullPointer);
    EXPECT_EQ(mStatus.getLine(), S::kNotAttachedLine);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(EEPROMStorage, ASecondAttachDeletesTheEarlierHandleClone) {
    // A baseline, because other handles, such as the fixture's own, may already be counted. Each
    // attached storage must add exactly one.
    const int64_t before = R::liveDriverHandles();
    mStorage.attach(&mHandle, mStatus);
    EXPECT_EQ(R::liveDriverHandles(), before + 1);
    mStorage.attach(&mHandle, mStatus);
    EXPECT_EQ(R::liveDriverHandles(), before + 1);
    EXPECT_EQ(mStatus.code, 0);
    {
        // A second storage attached to the same handle holds its own clone, so destroying it must
        // not touch the clone of the first.
        S other;
        other.attach(&mHandle, mStatus);
        EXPECT_EQ(R::liveDriverHandles(), before + 2);
    }
    EXPECT_EQ(R::liveDriverHandles(), before + 1);  // the destructor deletes its clone
}

TEST_F(EEPROMStorage, AReopenedStorageClosesItselfFirst) {
    openStorage();
    mStorage.open(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto kinds = callKinds();
    // Stops the test before begin() + 8 could run past the end of a shorter list.
    ASSERT_GE(kinds.size(), 8u);
    // The first seven calls are a complete close and the eighth creates the new runtime; in the
    // reverse order two runtimes would be alive at once.
    EXPECT_EQ(
        std::vector<tCall>(kinds.begin(), kinds.begin() + 8),
        (std::vector<tCall>{tCall::kControl, tCall::kGetState, tCall::kUncommit, tCall::kUnreserve,
                            tCall::kReleasePrimitiveID, tCall::kDestroyRuntime,
                            tCall::kDestroyChangeList, tCall::kCreateRuntime}));
    EXPECT_EQ(R::liveRuntimes(), 1);
    EXPECT_TRUE(mStorage.isOpen());
}

TEST_F(EEPROMStorage, CloseSendsNothingWhenNeverOpenedOrAlreadyClosed) {
    mStorage.attach(&mHandle, mStatus);
    mStorage.close(mStatus);
    EXPECT_TRUE(R::runtimeCalls().empty());
    // Now the storage has really been opened. The close that follows does send calls, which are
    // cleared so that just the repeated close is measured.
    openStorage();
    mStorage.close(mStatus);
    R::clearRuntimeCalls();
    mStorage.close(mStatus);
    EXPECT_TRUE(R::runtimeCalls().empty());
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(EEPROMStorage, CloseTakesTheStepsTheRuntimeStateAsks) {
    // The steps between asking for the state and destroying the runtime. State 1 needs just the
    // release, 2 and 0xFFFFFFFF also the unreserve, and 3 nothing; none of these uncommits.
    const struct {
        uint32_t state;
        std::vector<tCall> steps;
    } kCases[] = {
        {1, {tCall::kReleasePrimitiveID}},
        {2, {tCall::kUnreserve, tCall::kReleasePrimitiveID}},
        {0xFFFFFFFF, {tCall::kUnreserve, tCall::kReleasePrimitiveID}},
        {3, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.state);
        openStorage();
        R::setRuntimeStates(c.state);
        mStorage.close(mStatus);
        // The frame common to every state: the stop control and the state query come first, and
        // both destructions come last even when no step lies between them.
        auto expected = std::vector<tCall>{tCall::kControl, tCall::kGetState};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        expected.push_back(tCall::kDestroyRuntime);
        expected.push_back(tCall::kDestroyChangeList);
        EXPECT_EQ(callKinds(), expected);
    }
}

TEST_F(EEPROMStorage, CloseMergesEveryStepAndStillEndsTheRuntime) {
    openStorage();
    // Fails the stop control, so the error that must survive is the earliest one in the sequence.
    R::failPrimitiveControl(4, 1, -88701);
    R::failRuntimeCall(tCall::kUncommit, 1, -88702);
    R::failRuntimeCall(tCall::kGetState, 1, -88703);  // asked under a dropped status
    mStorage.close(mStatus);
    EXPECT_EQ(mStatus.code, -88701);  // the first error wins
    // The errors must not cut the close short: the runtime and the change list are destroyed all
    // the same, otherwise they would leak.
    EXPECT_EQ(R::liveRuntimes(), 0);
    EXPECT_EQ(R::liveChangeLists(), 0);
    EXPECT_FALSE(mStorage.holdsRuntime());
}

TEST_F(EEPROMStorage, AFailedOpenIsClosedLater) {
    mStorage.attach(&mHandle, mStatus);
    // Commit fails after the runtime and its primitive exist. The storage is then not open but
    // still holds a runtime, which is why the two queries answer differently.
    R::failRuntimeCall(tCall::kCommit, 1, -88704);
    mStorage.open(mStatus);
    EXPECT_EQ(mStatus.code, -88704);
    EXPECT_FALSE(mStorage.isOpen());
    EXPECT_TRUE(mStorage.holdsRuntime());
    tStatus2 closing;
    mStorage.close(closing);
    EXPECT_EQ(R::liveRuntimes(), 0);
    // Open never reached its start control, so close must not send the stop control, code 4.
    EXPECT_TRUE(R::runtimeCalls(tCall::kControl).empty() ||
                R::runtimeCalls(tCall::kControl).back().code != 4);
}

// A storage without a runtime has nothing to send to: every control-sending operation is
// refused and answers as on an error.
TEST_F(EEPROMStorage, AClosedStorageRefusesEveryControl) {
    uint8_t buffer[4] = {};
    // The first three check their failure value inside the call; the others have nothing to return
    // and are judged by the status alone.
    const std::function<void(tStatus2&)> kSends[] = {
        [&](tStatus2& s) { EXPECT_EQ(mStorage.getArea(s), 14693u); },
        [&](tStatus2& s) { EXPECT_EQ(mStorage.readValue285(s), 0xFFFFFFFFu); },
        [&](tStatus2& s) { EXPECT_EQ(mStorage.readStringField(14690, 5, s), u""); },
        [&](tStatus2& s) { mStorage.setArea(14693, s); },
        [&](tStatus2& s) { mStorage.beginRead(s); },
        [&](tStatus2& s) { mStorage.beginWrite(s); },
        [&](tStatus2& s) { mStorage.endAccess(s); },
        [&](tStatus2& s) { mStorage.commitWrites(s); },
        [&](tStatus2& s) { mStorage.sendControl269(s); },
        [&](tStatus2& s) { mStorage.restore(s); },
        [&](tStatus2& s) { mStorage.writeStringField(14690, u"a", s); },
        [&](tStatus2& s) { mStorage.readImage(buffer, 4, s); },
    };
    mStorage.attach(&mHandle, mStatus);
    // The second round repeats the refusals on a storage that had a runtime and gave it up, so a
    // leftover pointer or ID would be noticed.
    for (int round = 0; round < 2; ++round) {  // never opened, then closed
        for (const auto& send : kSends) {
            // Fresh for each call, since an error kept from the previous one would hide whether
            // this call was refused.
            tStatus2 status;
            send(status);
            EXPECT_EQ(status.code, kErrNullPointer);
            EXPECT_EQ(status.getLine(), S::kNoRuntimeLine);
        }
        EXPECT_TRUE(R::runtimeCalls(tCall::kControl).empty());
        openStorage();
        mStorage.close(mStatus);
        R::clearRuntimeCalls();
    }
}

TEST_F(EEPROMStorage, SlotsNotOfferedReportTheirCodes) {
    EXPECT_EQ(mStorage.reserved5(mStatus), 0u);
    EXPECT_EQ(mStatus.code, kErrNotSupported);
    EXPECT_EQ(mStatus.getLine(), 506u);
    // The four slots share one signature, so they are called through member pointers. They also
    // share the code, and the reported line is what tells them apart.
    const struct {
        void (S::*slot)(uint64_t, uint64_t, tStatus2&);
        uint32_t line;
    } kCases[] = {
        {&S::reserved12, 474}, {&S::reserved13, 483}, {&S::reserved14, 492}, {&S::reserved15, 501}};
    for (const auto& c : kCases) {
        tStatus2 status;
        (mStorage.*c.slot)(1, 2, status);
        EXPECT_EQ(status.code, -50003);
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_STREQ(status.getSourceFile(), S::kSourceFile);
    }
}

TEST_F(EEPROMStorage, IsCreatedByNameAndCastToItsInterface) {
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(S::kClassName, code);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(code);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<S>(object), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQCAL110::iCalibrationStorage>(object), nullptr);
    // Returned through the class that made it, not with delete, so creation and destruction stay
    // paired.
    cls->deleteInstance(object, code);
    EXPECT_EQ(code, 0);
}

// ---- allocation failures -------------------------------------------------------------------

// Made by name, attached and opened with the n-th allocation failing, of the platform allocator
// or of the global one: an error status or an open storage, and nothing left once deleted. A
// failure the stand-ins swallow (their journals) may let a step succeed, so every n up to well
// past the allocations of one run is tried.
TEST_F(EEPROMStorage, AttachAndOpenUnderFailingAllocationsFailWholeOrSucceed) {
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(S::kClassName, code);
    ASSERT_NE(cls, nullptr);
    // Round 0 fails the platform allocator and round 1 the global one; the other is left alone
    // meanwhile.
    for (int allocator = 0; allocator < 2; ++allocator) {
        int failures = 0;
        for (uint64_t n = 1; n <= 300; ++n) {
            SCOPED_TRACE(n);
            tStatus2 status;
            int32_t created = 0;
            nQOBJ100::tObject* object = nullptr;
            if (allocator == 0) nQHOST::testing::failNthAllocation(n);
            {
                nQVELRU_TEST::tFailNthGlobalAllocation fail(allocator == 1 ? n : 0);
                // The failure is armed just around creation, attach and open. Both allocators are
                // back to normal before the checks and the deletion, which may allocate
                // themselves.
                object = cls->newInstance(created);
                if (S* storage = nQOBJ100::checkedCast<S>(object)) {
                    storage->attach(&mHandle, status);
                    storage->open(status);
                }
            }
            nQHOST::testing::failNthAllocation(0);
            if (object == nullptr) {
                EXPECT_EQ(created, kErrAllocationFailed);
                ++failures;
                continue;
            }
            S* storage = nQOBJ100::checkedCast<S>(object);
            // There is no half-open result: the storage is open exactly when the status holds no
            // error.
            EXPECT_EQ(storage->isOpen(), status.code >= 0);
            if (status.code < 0) {
                EXPECT_EQ(status.code, kErrAllocationFailed);
                ++failures;
            }
            // Deleted without a close, so the destructor has to end the runtime, even one left by
            // a failed open.
            cls->deleteInstance(object, created);
            EXPECT_EQ(R::liveRuntimes(), 0);
            EXPECT_EQ(R::liveChangeLists(), 0);
        }
        // Guards against an empty sweep: if no allocation ever failed, the checks above would have
        // proved nothing about failures.
        EXPECT_GT(failures, 0);
    }
}

}  // namespace
}  // namespace nQVELR100
