/*
 * Sends numbered control codes to a simulated board and checks the status, the answered bytes and
 * the state the board keeps afterwards. The fixture registers one board under a fixed GUID, `send`
 * wraps a call into a `tAnswer`, and the testing namespace exposes the journal of controls and the
 * board's state. Some codes depend on earlier ones: 6 closes what 5 opened and must carry the same
 * token, so the order of sends within a test matters.
 */
#include "qvelrk/driverControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qvelrk/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRK {
namespace {

namespace K = testing;
using tBytes = std::vector<uint8_t>;

const uint8_t kBoardBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const nQOBJ100::tGUID kBoard(kBoardBytes);

struct tAnswer {
    int32_t status = 0;
    uint32_t answered = 0;
    tBytes out;
};

// Output is prefilled with 0xEE so that bytes the control left alone can be told from written
// ones. Empty input and zero capacity go in as null pointers with size 0, and the status starts at
// 0.
tAnswer send(uint32_t code, const tBytes& in, uint32_t capacity,
             const nQOBJ100::tGUID& device = kBoard) {
    tAnswer answer;
    answer.out.assign(capacity, 0xEE);
    answer.answered = driverControl(
        device, code, in.empty() ? nullptr : in.data(), static_cast<uint32_t>(in.size()),
        capacity != 0 ? answer.out.data() : nullptr, capacity, answer.status);
    return answer;
}

// Least significant byte first, as the controls exchange 32-bit values: 1000 (0x3E8) becomes E8 03
// 00 00.
tBytes le(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

class QvelrkTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        K::tBoard board;
        board.productID = 0x5A20;
        board.calibrationToken = 41;
        board.aiMemorySize = 1000;
        K::addBoard(kBoard, board);
    }
};

TEST_F(QvelrkTest, RefusesWhatItCannotServeAndChangesNothing) {
    // The remaining fifteen bytes are zero, so this GUID differs from the registered board's.
    const uint8_t otherBytes[16] = {9};
    // An image input starts with two little-endian words, kind and length, followed by the image
    // bytes. The case {1, 0, 0, 0, 2, 0, 0, 0, 7} announces two bytes but brings one.
    const struct {
        const char* name;
        uint32_t code;
        tBytes in;
        uint32_t capacity;
        nQOBJ100::tGUID device;
    } cases[] = {
        {"unknown GUID", 11, {}, 4, nQOBJ100::tGUID(otherBytes)},
        {"unknown code", 4, {}, 0, kBoard},
        {"input to a control without one", 2, {0}, 0, kBoard},
        {"18 without its code", 18, {}, 0, kBoard},
        {"output too short for the product id", 11, {}, 3, kBoard},
        {"output too short for the token", 5, {}, 0, kBoard},
        {"image length beyond the bytes", 10, {1, 0, 0, 0, 2, 0, 0, 0, 7}, 0, kBoard},
        {"image header cut", 10, {1, 0, 0, 0}, 0, kBoard},
        {"unknown image kind", 10, {6, 0, 0, 0, 0, 0, 0, 0}, 0, kBoard},
        {"end of calibration never begun", 6, le(41), 0, kBoard},
        {"end of EEPROM access never begun", 13, {}, 0, kBoard},
    };
    // A refusal has to show in four places: the status, an answered count of 0, an output buffer
    // still full of 0xEE, and the exit status in the journal's last entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tAnswer answer = send(c.code, c.in, c.capacity, c.device);
        EXPECT_EQ(answer.status, K::kBadDriverControl);
        EXPECT_EQ(answer.answered, 0u);
        EXPECT_EQ(answer.out, tBytes(c.capacity, 0xEE));
        EXPECT_EQ(K::controls().back().statusOnExit, K::kBadDriverControl);
    }
    EXPECT_FALSE(K::state(kBoard).calibrationOpen);
    EXPECT_TRUE(K::state(kBoard).images.empty());
}

TEST_F(QvelrkTest, KeepsBracketsImagesAndBringUp) {
    EXPECT_EQ(send(5, {}, 4).out, le(41));
    EXPECT_EQ(K::openBrackets().size(), 1u);
    // Neither a second opening nor a wrong token ends the open bracket, which is why token 41 can
    // still close it below.
    EXPECT_EQ(send(5, {}, 4).status, K::kBadDriverControl) << "opened twice";
    EXPECT_EQ(send(6, le(40), 0).status, K::kBadDriverControl) << "another token";
    EXPECT_EQ(send(6, le(41), 0).status, 0);
    EXPECT_TRUE(K::openBrackets().empty());

    // Kind 2, length 1, one byte of 7. The answer is the board's aiMemorySize; the next image is
    // empty and asks for no output, which is accepted too.
    EXPECT_EQ(send(10, {2, 0, 0, 0, 1, 0, 0, 0, 7}, 4).out, le(1000));
    EXPECT_EQ(send(10, {1, 0, 0, 0, 0, 0, 0, 0}, 0).status, 0);
    EXPECT_EQ(K::state(kBoard).images, (std::vector<K::tImage>{{2, {7}}, {1, {}}}));
    EXPECT_EQ(send(2, {}, 0).status, 0);
    EXPECT_FALSE(K::state(kBoard).enabled);
    EXPECT_EQ(send(8, {}, 0).status, 0);
    EXPECT_EQ(K::state(kBoard).bringUp, K::tBringUp::kDone);
    // The failure code travels as unsigned bits: -7 is sent as F9 FF FF FF and read back as -7. It
    // also replaces the kDone state reached just before.
    EXPECT_EQ(send(18, le(uint32_t(-7)), 0).status, 0);
    EXPECT_EQ(K::state(kBoard).bringUp, K::tBringUp::kFailed);
    EXPECT_EQ(K::state(kBoard).failureCode, -7);
}

TEST_F(QvelrkTest, FailsTheNthMatchingCallAndAnswersScriptedBytes) {
    // Arms one failure on the second call of code 11. The first call passes, code 19 is not
    // counted, the second call fails and the third passes again.
    K::failControl(kBoard, 11, 2, -70000);
    EXPECT_EQ(send(11, {}, 4).status, 0);
    EXPECT_EQ(send(19, {}, 4).status, 0) << "another code does not count";
    EXPECT_EQ(send(11, {}, 4).status, -70000);
    EXPECT_EQ(send(11, {}, 4).status, 0);

    K::scriptAnswer(kBoard, 11, {1, 2});
    const tAnswer shortAnswer = send(11, {}, 4);
    EXPECT_EQ(shortAnswer.answered, 2u);
    EXPECT_EQ(shortAnswer.out, (tBytes{1, 2, 0xEE, 0xEE}));
    // Five scripted bytes do not fit a capacity of 4, so the call is refused rather than the
    // answer cut.
    K::scriptAnswer(kBoard, 11, {1, 2, 3, 4, 5});
    EXPECT_EQ(send(11, {}, 4).status, K::kBadDriverControl);

    // An error held on entry comes back unchanged, yet the call is still journaled.
    int32_t failed = -1;
    driverControl(kBoard, 11, nullptr, 0, nullptr, 0, failed);
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(K::controls().back().statusOnEntry, -1);
}

TEST_F(QvelrkTest, ChildGUIDsLieBackToBackInTheirExternalForm) {
    const uint8_t a[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                           0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
    const uint8_t b[16] = {0xB0};
    K::board(kBoard).children = {nQOBJ100::tGUID(a), nQOBJ100::tGUID(b)};
    EXPECT_EQ(send(35, {}, 4).out, le(2));
    // There is room for ten GUIDs, but two children of 16 bytes make 32 answered bytes.
    const tAnswer guids = send(36, {}, 160);
    EXPECT_EQ(guids.answered, 32u);
    EXPECT_EQ(tBytes(guids.out.begin(), guids.out.begin() + 16), tBytes(a, a + 16));
    EXPECT_EQ(tBytes(guids.out.begin() + 16, guids.out.begin() + 32), tBytes(b, b + 16));
    // One byte less than the two GUIDs need: no partial list is given.
    EXPECT_EQ(send(36, {}, 31).status, K::kBadDriverControl);
}

}  // namespace
}  // namespace nQVELRK
