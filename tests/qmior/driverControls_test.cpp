/*
 * Sends driver controls to two simulated boards and compares what the driver recorded with the
 * expected code, input block, output capacity and answer. The large table test passes each row
 * through call() and overRoute(), so one sender runs over a handle, a proxy and a broker and must
 * look the same to the driver. The other tests script short answers, failures and refused
 * allocations, then read the status and the list of codes to see where a chain of calls stopped.
 * Boards and records are shared state: addBoards() restores the boards, and the records are
 * cleared where earlier controls would be counted.
 */
#include "qmior/driverControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tDriverProxy.h"
#include "qvelrk/driverControl.h"
#include "qvelrk/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
using B = tDriverControlBlocks;
using nQOBJ100::tGUID;
using nQSTAT100::tStatus2;
using tBytes = std::vector<uint8_t>;

// No byte repeats within a GUID, so a mix-up in byte order gives a different GUID.
const uint8_t kNewerBytes[16] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kOlderBytes[16] = {0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The children's bytes serve twice: to make the GUIDs, and as the raw answer that the driver is
// expected to give for 36.
const uint8_t kChildABytes[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                  0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
const uint8_t kChildBBytes[16] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
                                  0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF};
const tGUID kNewer(kNewerBytes);
const tGUID kOlder(kOlderBytes);
const tGUID kChildA(kChildABytes);
const tGUID kChildB(kChildBBytes);

constexpr uint32_t kPXIeZ866 = 0x5C60;
constexpr uint32_t kAIMemory = 0x04000000;
// In little-endian order this is 02 00 01 00, which reads as another number if the bytes are taken
// the other way round.
constexpr uint32_t kAOMemory = 0x00010002;

// Writes the bytes by shifting, so the expected blocks don't depend on the byte order of the
// machine that runs the test; 41 becomes 29 00 00 00 in hex.
tBytes le(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}
// Joins the parts without padding: le(2), le(1) and {9} give nine bytes, the layout of an image
// block with its kind, length and bytes.
tBytes concat(std::initializer_list<tBytes> parts) {
    tBytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

enum class tRoute { kHandle, kProxy, kBroker };
const char* routeName(tRoute route) {
    return route == tRoute::kHandle ? "handle" : route == tRoute::kProxy ? "proxy" : "broker";
}

// Runs `send` over a freshly made route of the given kind to `device`.
template <class F>
int64_t overRoute(tRoute route, const tGUID& device, F&& send) {
    // The handle or proxy lives only inside its case, so the send has to finish there and hand
    // back a plain number.
    switch (route) {
        case tRoute::kHandle: {
            nQRTL120::tDriverProxy handle(device);
            // The cast gives the sender the interface type, so the call goes through iDriverHandle
            // and not through the concrete proxy class.
            return send(static_cast<nQRTL120::iDriverHandle&>(handle));
        }
        case tRoute::kProxy: {
            nQRTL100::tDriverProxy proxy(device);
            return send(proxy);
        }
        case tRoute::kBroker:
            break;
    }
    return send(tBrokeredDevice{device, ""});
}

class DriverControlsTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        addBoards();
    }
    // Used as a reset too: adding the boards again under the same GUIDs undoes open brackets and
    // changed fields between the rounds of a test.
    static void addBoards() {
        K::tBoard newer;
        newer.productID = kPXIeZ866;
        // Neither 0 nor 1, so a sender that turned the flag into a plain yes or no would be
        // noticed.
        newer.simulated = 7;
        newer.children = {kChildA, kChildB};
        K::addBoard(kNewer, newer);
        K::tBoard older;
        older.productID = 0x5A20;
        older.calibrationToken = 41;
        older.aiMemorySize = kAIMemory;
        older.aoMemorySize = kAOMemory;
        K::addBoard(kOlder, older);
    }
    // Sends a control straight to the driver, as the board's state needs it before a case.
    static void driverSends(const tGUID& device, uint32_t code, const tBytes& in = {}) {
        uint8_t out[4] = {};
        int32_t status = 0;
        nQVELRK::driverControl(device, code, in.data(), static_cast<uint32_t>(in.size()), out,
                               sizeof out, status);
        ASSERT_EQ(status, 0) << "control " << code;
    }
};

// One control as the driver must see it, and what the call answers.
struct tCase {
    const char* name;
    const tGUID* device;
    std::vector<std::pair<uint32_t, tBytes>> before;  // sent straight to the driver first
    uint32_t code;
    tBytes input;
    // The room offered, which may be larger than the answer: for two children it is 160 bytes, of
    // which the driver fills 32.
    uint32_t outputCapacity;
    tBytes answer;
    // What `send` returns, widened so that signed tokens and unsigned sizes fit in one field.
    // Senders that return nothing are given 0.
    int64_t result;
    // The status is passed in from outside, so the test can look at it after the route is gone.
    std::function<int64_t(tRoute, const tGUID&, tStatus2&)> send;
};

// Turns a generic lambda into one function type that a table can hold. The lambda is compiled once
// for each kind of route, and the fixed int64_t return type makes the differing results of the
// senders agree.
template <class F>
std::function<int64_t(tRoute, const tGUID&, tStatus2&)> call(F f) {
    return [f](tRoute route, const tGUID& device, tStatus2& status) {
        return overRoute(route, device, [&](auto&& r) -> int64_t { return f(r, status); });
    };
}

TEST_F(DriverControlsTest, EveryControlHasItsBlocksAndAnswerOverEveryRoute) {
    // The lambdas below refer to these vectors, so they have to outlive the table.
    const std::vector<tBytes> images = {{1, 2, 3}, {}, {9}};
    // Images travel as kind, length and bytes: the board image of three bytes gives 1, 3, then 1 2
    // 3, eleven bytes in all. The newer board's calibration controls carry no data, while the
    // older board's 5 answers a token that its 6 must bring back.
    const std::vector<tCase> cases = {
        {"reset", &kNewer, {}, 1, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             // The comma makes a sender without a result return 0, which is what the row expects.
             return resetDevice(r, s), 0;
         })},
        {"disable", &kNewer, {}, 2, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return disableDevice(r, s), 0;
         })},
        {"enable", &kNewer, {}, 3, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return enableDevice(r, s), 0;
         })},
        {"begin calibration, newer", &kNewer, {}, 5, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return beginCalibration(r, s), 0;
         })},
        {"begin calibration, older",
         &kOlder,
         {},
         5,
         {},
         4,
         le(41),
         41,
         call([](auto& r, tStatus2& s) { return beginCalibrationWithToken(r, s); })},
        {"end calibration, newer",
         &kNewer,
         {{5, {}}},
         6,
         {},
         0,
         {},
         0,
         call([](auto& r, tStatus2& s) { return endCalibration(r, s), 0; })},
        {"end calibration, older",
         &kOlder,
         {{5, {}}},
         6,
         le(41),
         0,
         {},
         0,
         call([](auto& r, tStatus2& s) { return endCalibrationWithToken(r, 41, s), 0; })},
        {"initialization done", &kOlder, {}, 8, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return reportInitializationDone(r, s), 0;
         })},
        {"board image",
         &kOlder,
         {},
         10,
         concat({le(1), le(3), {1, 2, 3}}),
         0,
         {},
         0,
         call([&](auto& r, tStatus2& s) {
             return downloadImage(r, kImageKindBoard, images[0].data(), 3, s), 0;
         })},
        {"empty AO image",
         &kOlder,
         {},
         10,
         concat({le(4), le(0)}),
         0,
         {},
         0,
         call([&](auto& r, tStatus2& s) {
             return downloadImage(r, kImageKindAO, images[1].data(), 0, s), 0;
         })},
        {"AI image and its memory",
         &kOlder,
         {},
         10,
         concat({le(2), le(1), {9}}),
         4,
         le(kAIMemory),
         kAIMemory,
         call([&](auto& r, tStatus2& s) {
             return downloadImageForMemorySize(r, kImageKindAI, images[2].data(), 1, s);
         })},
        {"AO auxiliary image and the AO memory",
         &kOlder,
         {},
         10,
         concat({le(5), le(0)}),
         4,
         le(kAOMemory),
         kAOMemory,
         call([&](auto& r, tStatus2& s) {
             // A null pointer goes with a length of 0: the block is just the eight bytes of kind
             // and length, and the memory size is still answered.
             return downloadImageForMemorySize(r, kImageKindAOAuxiliary, nullptr, 0, s);
         })},
        {"product id",
         &kNewer,
         {},
         11,
         {},
         4,
         le(kPXIeZ866),
         kPXIeZ866,
         call([](auto& r, tStatus2& s) { return getProductID(r, s); })},
        {"begin EEPROM access", &kNewer, {}, 12, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return beginEEPROMAccess(r, s), 0;
         })},
        {"end EEPROM access", &kNewer, {{12, {}}}, 13, {}, 0, {}, 0, call([](auto& r, tStatus2& s) {
             return endEEPROMAccess(r, s), 0;
         })},
        {"initialization failed",
         &kOlder,
         {},
         18,
         le(uint32_t(-50204)),
         0,
         {},
         0,
         call([](auto& r, tStatus2&) { return reportInitializationFailed(r, -50204), 0; })},
        {"simulated, any non-zero flag",
         &kNewer,
         {},
         19,
         {},
         4,
         le(7),
         7,
         call([](auto& r, tStatus2& s) { return getSimulated(r, s); })},
        {"child count", &kNewer, {}, 35, {}, 4, le(2), 2, call([](auto& r, tStatus2& s) {
             return getChildCount(r, s);
         })},
        {"child GUIDs",
         &kNewer,
         {},
         36,
         {},
         160,
         concat({tBytes(kChildABytes, kChildABytes + 16), tBytes(kChildBBytes, kChildBBytes + 16)}),
         2,
         call([](auto& r, tStatus2& s) {
             // The GUIDs come back through a vector, so the comparison is folded into the result:
             // 2 when both are right and in order, -1 otherwise.
             std::vector<tGUID> children;
             getChildGUIDs(r, 2, children, s);
             return children == std::vector<tGUID>{kChildA, kChildB} ? 2 : -1;
         })},
    };
    for (const tCase& c : cases) {
        std::vector<K::tControlRecord> first;
        for (tRoute route : {tRoute::kHandle, tRoute::kProxy, tRoute::kBroker}) {
            SCOPED_TRACE(std::string(c.name) + " over the " + routeName(route));
            // A begin control leaves its bracket open on the board, so the next route needs the
            // board as it was.
            addBoards();
            // Sent ahead of the clearing, so that the record holds the control under test and
            // nothing else.
            for (const auto& [code, in] : c.before) driverSends(*c.device, code, in);
            K::clearControls();
            tStatus2 status;
            EXPECT_EQ(c.send(route, *c.device, status), c.result);
            EXPECT_EQ(status.code, 0);
            // Stops here on any other count, as the next line takes the first record without
            // looking.
            ASSERT_EQ(K::controls().size(), 1u);
            const K::tControlRecord& sent = K::controls()[0];
            EXPECT_EQ(sent.device, *c.device);
            EXPECT_EQ(sent.code, c.code);
            EXPECT_EQ(sent.input, c.input);
            EXPECT_EQ(sent.outputCapacity, c.outputCapacity);
            EXPECT_EQ(sent.answer, c.answer);
            EXPECT_EQ(sent.statusOnExit, 0);
            // Keeps the record of the handle route, which runs first; the proxy and the broker are
            // then held against it.
            if (first.empty()) {
                first = K::controls();
            } else {
                EXPECT_EQ(sent.input, first[0].input);
                EXPECT_EQ(sent.answer, first[0].answer);
            }
        }
    }
    addBoards();  // no bracket stays open
}

TEST_F(DriverControlsTest, AnyNonZeroSimulationFlagIsASimulatedDevice) {
    tBrokeredDevice device{kNewer, ""};
    // The negative values matter: a test for greater than zero would take -1 and INT32_MIN for
    // real hardware.
    for (int32_t flag : {0, 1, 7, -1, INT32_MIN}) {
        SCOPED_TRACE(flag);
        K::board(kNewer).simulated = flag;
        tStatus2 status;
        EXPECT_EQ(isSimulatedDevice(device, status), flag != 0);
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(DriverControlsTest, ChildrenComeInTheDriversOrderAndNoneMeansNo36) {
    nQRTL120::tDriverProxy handle(kNewer);
    // Starts with a foreign GUID to show that the list is replaced and not added to.
    std::vector<tGUID> children = {kOlder};
    tStatus2 status;
    getChildren(handle, children, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(children, (std::vector<tGUID>{kChildA, kChildB}));

    K::board(kNewer).children.clear();
    K::clearControls();
    getChildren(handle, children, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(children.empty());
    // A count of zero ends the exchange after 35, and the children of the earlier call are removed
    // from the list.
    EXPECT_EQ(K::controlCodes(), std::vector<uint32_t>{35});
}

TEST_F(DriverControlsTest, ChildCountFromTheDriverIsBoundedAndTheGUIDsByTheAnswer) {
    nQRTL100::tDriverProxy proxy(kNewer);
    // Above the limit: refused before 36.
    K::scriptAnswer(kNewer, 35, le(65536));
    std::vector<tGUID> children;
    tStatus2 status;
    getChildren(proxy, children, status);
    EXPECT_EQ(status.code, kErrNotSupported);
    EXPECT_EQ(status.getLine(), B::kChildCountAboveLimitLine);
    EXPECT_EQ(K::controlCodes(), std::vector<uint32_t>{35});
    EXPECT_TRUE(children.empty());

    // At the limit the block is count x 80 bytes, but only the two GUIDs answered are read.
    K::scriptAnswer(kNewer, 35, le(65535));
    K::clearControls();
    // A new status, because the error above would keep the next 35 from being sent.
    tStatus2 limit;
    getChildren(proxy, children, limit);
    EXPECT_EQ(limit.code, kErrNotSupported);
    EXPECT_EQ(limit.getLine(), B::kChildGUIDsShortLine);
    ASSERT_EQ(K::controls().size(), 2u);
    // The block is sized by the claimed count, 65535 * 80 = 5242800 bytes, while reading stops
    // after the 32 bytes that were answered.
    EXPECT_EQ(K::controls()[1].outputCapacity, 65535u * 80u);
    // The GUIDs that did arrive are delivered together with the error, so a caller must check the
    // status before using the list.
    EXPECT_EQ(children, (std::vector<tGUID>{kChildA, kChildB}));
}

TEST_F(DriverControlsTest, ShortAnswersAreTheBlocksErrorAndStopTheChain) {
    struct tShort {
        const char* name;
        const tGUID* device;
        uint32_t code;
        std::function<int64_t(tStatus2&)> send;
    };
    nQRTL120::tDriverProxy newer(kNewer);
    nQRTL120::tDriverProxy older(kOlder);
    const uint8_t image[1] = {0};
    const std::vector<tShort> cases = {
        {"product id", &kNewer, 11, [&](tStatus2& s) { return getProductID(newer, s); }},
        {"simulated", &kNewer, 19, [&](tStatus2& s) { return getSimulated(newer, s); }},
        {"child count", &kNewer, 35, [&](tStatus2& s) { return getChildCount(newer, s); }},
        {"token", &kOlder, 5, [&](tStatus2& s) { return beginCalibrationWithToken(older, s); }},
        {"memory size", &kOlder, 10,
         [&](tStatus2& s) { return downloadImageForMemorySize(older, kImageKindAI, image, 1, s); }},
    };
    for (const tShort& c : cases) {
        // Nothing at all and one byte too few: all of these answers need four bytes.
        for (const tBytes& answer : {tBytes{}, tBytes{1, 2, 3}}) {
            SCOPED_TRACE(std::string(c.name) + " answering " + std::to_string(answer.size()));
            addBoards();
            K::scriptAnswer(*c.device, c.code, answer);
            K::clearControls();
            tStatus2 status;
            // A partial answer is not passed on: the bytes 1, 2, 3 must not turn up in the number
            // returned.
            EXPECT_EQ(c.send(status), 0);
            // Takes the failed status along, so it sends no 8 and the list below holds a single
            // code.
            reportInitializationDone(older, status);  // the chain goes no further
            EXPECT_EQ(status.code, kErrNotSupported);
            EXPECT_STREQ(status.getSourceFile(), B::kSourceFile);
            EXPECT_EQ(status.getLine(), B::kBlockOverrunLine);
            EXPECT_EQ(K::controlCodes(), std::vector<uint32_t>{c.code});
        }
    }
    addBoards();
}

TEST_F(DriverControlsTest, AFailedControlStopsTheChainAtTheFirstFailure) {
    tBrokeredDevice device{kOlder, "localhost"};
    // Lets 11 through and fails 19, so the chain breaks in its middle, with a call before it and
    // two behind it.
    K::failControl(kOlder, 19, 1, -70001);
    tStatus2 status;
    const nQVELRLP100::tDeviceModelRecord* model = getDeviceModel(device, status);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->productId, 0x5A20u);
    getSimulated(device, status);
    downloadImage(device, kImageKindBoard, nullptr, 0, status);
    reportInitializationDone(device, status);
    // The calls behind the failure neither send anything nor put another code in place of the
    // first.
    EXPECT_EQ(status.code, -70001);
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{11, 19}));
    // Neither 8 nor 18 reached the driver, so the board still waits for the outcome of its
    // bring-up.
    EXPECT_EQ(K::state(kOlder).bringUp, K::tBringUp::kPending);
}

TEST_F(DriverControlsTest, AnUnknownProductStopsTheSenderBeforeAnyFurtherControl) {
    // The driver answers 11 without an error; the failure comes from looking up the product, and
    // it stops the chain just as a failed control does.
    K::board(kNewer).productID = 0x1234;
    nQRTL100::tDriverProxy proxy(kNewer);
    tStatus2 status;
    EXPECT_EQ(getDeviceModel(proxy, status), nullptr);
    getSimulated(proxy, status);
    EXPECT_EQ(status.code, kErrUnknownProduct);
    EXPECT_EQ(status.getLine(), B::kUnknownProductLine);
    EXPECT_EQ(K::controlCodes(), std::vector<uint32_t>{11});
}

// The end controls are the exception to the chain's rule: they are sent with a failed status too,
// or the board would stay locked in a bracket after any error inside.
TEST_F(DriverControlsTest, ABracketWhoseInsideFailsStillClosesAndKeepsTheFirstError) {
    nQRTL120::tDriverProxy handle(kNewer);
    K::failControl(kNewer, 11, 1, -70002);
    tStatus2 status;
    beginCalibration(handle, status);
    beginEEPROMAccess(handle, status);
    getProductID(handle, status);  // the access inside
    // Closed in reverse order, the EEPROM access before the calibration that surrounds it.
    endEEPROMAccess(handle, status);
    endCalibration(handle, status);
    EXPECT_EQ(status.code, -70002);
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{5, 12, 11, 13, 6}));
    EXPECT_TRUE(K::openBrackets().empty());

    // A closing control that fails after a good inside gives its error; the next still runs.
    nQRTL120::tDriverProxy older(kOlder);
    K::failControl(kOlder, 6, 1, -70003);
    tStatus2 closing;
    const int32_t token = beginCalibrationWithToken(older, closing);
    endCalibrationWithToken(older, token, closing);
    endEEPROMAccess(handle, closing);  // nothing open: the driver refuses, the first error stays
    EXPECT_EQ(closing.code, -70003);
    // The failed 6 left the older board's calibration open, so it is closed here directly with its
    // token, 41.
    driverSends(kOlder, 6, le(41));
}

TEST_F(DriverControlsTest, InitializationFailedIsSentWhateverTheCallerHoldsAndIsDropped) {
    nQRTL100::tDriverProxy proxy(kOlder);
    tStatus2 status;
    setError(status, -50204, "test", 1);
    K::failControl(kOlder, 18, 2, -70004);
    // Takes the bare code instead of the status, so the error held by the caller can't stop the
    // send, and a failure of the control has no way back.
    reportInitializationFailed(proxy, status.code);
    reportInitializationFailed(proxy, status.code);  // fails in the driver, and nobody hears
    EXPECT_EQ(status.code, -50204);
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{18, 18}));
    EXPECT_EQ(K::state(kOlder).bringUp, K::tBringUp::kFailed);
    // The driver keeps the code it was told, which is the caller's own reason for giving up.
    EXPECT_EQ(K::state(kOlder).failureCode, -50204);
}

TEST_F(DriverControlsTest, BlocksWithoutStorageAreAllocationFailures) {
    nQRTL120::tDriverProxy handle(kNewer);
    const uint8_t image[3] = {1, 2, 3};
    std::vector<tGUID> children;
    // The three need storage for different blocks: the answer to 11, the input of an image, and
    // the room for two children.
    const std::vector<std::function<void(tStatus2&)>> sends = {
        [&](tStatus2& s) { getProductID(handle, s); },
        [&](tStatus2& s) { downloadImage(handle, kImageKindBoard, image, 3, s); },
        [&](tStatus2& s) { getChildGUIDs(handle, 2, children, s); },
    };
    for (size_t i = 0; i < sends.size(); ++i) {
        SCOPED_TRACE(i);
        K::clearControls();
        tStatus2 status;
        {
            // Armed only around the send, as the checks behind it allocate as well.
            nQVELRU_TEST::tFailNthGlobalAllocation fail(1);
            sends[i](status);
        }
        EXPECT_EQ(status.code, kErrAllocationFailed);
        EXPECT_EQ(status.getLine(), B::kBlockStorageLine);
        // The block is obtained before anything is sent, so a lack of memory never leaves a
        // control half done on the board.
        EXPECT_TRUE(K::controls().empty());
    }
}

TEST_F(DriverControlsTest, AnImageLongerThanABlockCanHoldIsRefused) {
    tStatus2 status;
    // Eight bytes of kind and length come on top of the image: 0xFFFFFFF7 + 8 is exactly
    // 0xFFFFFFFF, while one byte more would wrap to 0. Testing the size alone avoids an image of
    // four gigabytes.
    EXPECT_EQ(downloadImageInputSize(0xFFFFFFF7u, status), 0xFFFFFFFFu);
    EXPECT_EQ(downloadImageInputSize(0xFFFFFFF8u, status), 0u);
    EXPECT_EQ(status.code, kErrNotSupported);
    EXPECT_EQ(status.getLine(), B::kImageTooLongLine);
}

}  // namespace
}  // namespace nQVELR100
