// The digital thermometers, their runtime and the newer boards' temperature data scalar.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "qmior/cal/managers/tTemperatureSensorRuntimeManager.h"
#include "qmior/cal/tAD7814CalibrationTemperature.h"
#include "qmior/cal/tDS1620CalibrationTemperature.h"
#include "qmior/cal/tDravikCalibrationTemperatureDataScalar.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::words;
using nQVELRU_TEST::operator+;
using tBytes = std::vector<uint8_t>;
using tCall = R::tRuntimeCall;
using M = tTemperatureSensorRuntimeManager;

// Keeps the order of the journal and drops the arguments, so that a whole sequence can be compared
// at once.
std::vector<tCall> callKinds() {
    std::vector<tCall> kinds;
    for (const auto& record : R::runtimeCalls()) kinds.push_back(record.call);
    return kinds;
}

// Boards without a calibration record are passed over, and the rest come out in table order. An
// unknown kind gives an empty list.
std::vector<const tDeviceModelRecord*> boardsWithSensor(uint32_t kind) {
    std::vector<const tDeviceModelRecord*> out;
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (model->calibration != nullptr && model->calibration->temperatureSensorKind == kind)
            out.push_back(model);
    return out;
}

// Null when the table has no such board, which is why tests that depend on a model assert it
// first.
const tDeviceModelRecord* firstBoardWithSensor(uint32_t kind) {
    const auto boards = boardsWithSensor(kind);
    return boards.empty() ? nullptr : boards.front();
}

const nQOBJ100::tGUID& board() { return nQVELRU_TEST::eepromBoardGUID(); }

class TemperatureSensors : public nQVELRU_TEST::tStandInFixture {
  protected:
    tStatus2 mStatus;
};

// ---- the runtime, on every board with a digital thermometer ------------------------------

class DigitalSensorBoards : public TemperatureSensors,
                            public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(DigitalSensorBoards, OneReadingBuildsThePartReadsItAndTearsItDown) {
    const auto& model = *GetParam();
    R::scriptTemperatureReading(board(), 0x0FF);
    M manager("", board(), &model, mStatus);
    manager.open(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_TRUE(manager.isOpen());
    // Opening goes all the way to commit: the primitive is added to a change list under a freshly
    // allocated ID, the list is applied and cleared, and only then is the runtime reserved and
    // committed. A reading can then be a plain control call.
    EXPECT_EQ(callKinds(), (std::vector<tCall>{tCall::kCreateRuntime, tCall::kCreateChangeList,
                                               tCall::kAllocatePrimitiveID, tCall::kAddPrimitive,
                                               tCall::kApplyChanges, tCall::kClear, tCall::kReserve,
                                               tCall::kCommit}));
    const auto add = R::runtimeCalls(tCall::kAddPrimitive).at(0);
    EXPECT_EQ(add.supervisor, "nQVELR100::tTemperatureSensorSupervisor");
    // The literal name and the model's record are both compared, so neither the table nor the
    // manager can change the supervisor alone.
    EXPECT_EQ(add.supervisor, model.calibration->temperatureSensorSupervisor);
    EXPECT_EQ(add.settings.className, "nQVELR100::tTemperatureSensorSettings");
    EXPECT_EQ(add.environmentKind, 2u);
    EXPECT_EQ(add.environmentNumber, 0u);
    const tBytes guid(board().bytes().begin(), board().bytes().end());
    const std::string name = "TemperatureSensor";
    // The settings are packed without a terminator or padding: the GUID's bytes, the length 17,
    // the seventeen characters of the name, then the words 0 and 1.
    EXPECT_EQ(add.settings.bytes, guid + words({static_cast<uint32_t>(name.size())}) +
                                      tBytes(name.begin(), name.end()) + words({0, 1}));
    // Empties the journal so that the first control call found below is the one readRaw makes.
    R::clearRuntimeCalls();

    uint32_t reading = 0;
    // The thermometer's word comes back through the reference; the returned 0 is a separate
    // result.
    EXPECT_EQ(manager.readRaw(reading, mStatus), 0u);
    EXPECT_EQ(reading, 0x0FFu);
    const auto control = R::runtimeCalls(tCall::kControl).at(0);
    EXPECT_EQ(control.code, 256u);
    EXPECT_EQ(control.primitiveID, 1u);
    EXPECT_EQ(control.input, words({1}));
    EXPECT_EQ(control.outputCapacity, 8u);

    R::clearRuntimeCalls();
    manager.close(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_FALSE(manager.isOpen());
    // Closing asks for the state first and then undoes the opening backwards: uncommit, unreserve,
    // release the ID. The ID goes while the runtime still exists, and the change list is destroyed
    // last.
    EXPECT_EQ(callKinds(), (std::vector<tCall>{tCall::kGetState, tCall::kUncommit,
                                               tCall::kUnreserve, tCall::kReleasePrimitiveID,
                                               tCall::kDestroyRuntime, tCall::kDestroyChangeList}));
    // A second close finds no runtime.
    R::clearRuntimeCalls();
    manager.close(mStatus);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

// One test instance for each board with either part, the DS1620 boards first. Boards with other
// sensor kinds are left out, as this runtime is for the digital parts.
INSTANTIATE_TEST_SUITE_P(DS1620AndAD7814, DigitalSensorBoards, ::testing::ValuesIn([] {
                             auto boards = boardsWithSensor(nQVELRLP100::kTemperatureSensorDS1620);
                             for (auto* b : boardsWithSensor(nQVELRLP100::kTemperatureSensorAD7814))
                                 boards.push_back(b);
                             return boards;
                         }()),
                         nQVELRU_TEST::boardName);

TEST_F(TemperatureSensors, ClosingFollowsTheRuntimesState) {
    const auto* model = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorDS1620);
    ASSERT_NE(model, nullptr);
    // The state reported decides how much is undone. State 1 has nothing to unreserve, 2 and
    // 0xFFFFFFFF unreserve without an uncommit, and 3 skips even the release of the ID. The
    // runtime and the change list are destroyed in every row.
    const struct {
        uint32_t state;
        std::vector<tCall> calls;
    } cases[] = {
        {1,
         {tCall::kGetState, tCall::kReleasePrimitiveID, tCall::kDestroyRuntime,
          tCall::kDestroyChangeList}},
        {2,
         {tCall::kGetState, tCall::kUnreserve, tCall::kReleasePrimitiveID, tCall::kDestroyRuntime,
          tCall::kDestroyChangeList}},
        {0xFFFFFFFF,
         {tCall::kGetState, tCall::kUnreserve, tCall::kReleasePrimitiveID, tCall::kDestroyRuntime,
          tCall::kDestroyChangeList}},
        {3, {tCall::kGetState, tCall::kDestroyRuntime, tCall::kDestroyChangeList}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        tStatus2 status;
        M manager("", board(), model, status);
        manager.open(status);
        ASSERT_EQ(status.code, 0);
        // The state is forced only after the opening has succeeded, so it affects nothing but the
        // close.
        R::setRuntimeStates(c.state);
        R::clearRuntimeCalls();
        manager.close(status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(callKinds(), c.calls);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(TemperatureSensors, ClosingReportsAStepsFailureAtItsOwnLine) {
    const auto* model = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorDS1620);
    ASSERT_NE(model, nullptr);
    // Each row fails one step of the close and expects the line that belongs to that step, so a
    // report tells which step went wrong.
    const struct {
        tCall step;
        uint32_t line;
    } cases[] = {{tCall::kUncommit, M::kUncommitLine},
                 {tCall::kUnreserve, M::kUnreserveLine},
                 {tCall::kDestroyRuntime, M::kDestroyLine}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        tStatus2 status;
        M manager("", board(), model, status);
        manager.open(status);
        ASSERT_EQ(status.code, 0);
        R::failRuntimeCall(c.step, 1, -88708);
        manager.close(status);
        EXPECT_EQ(status.code, -88708);
        EXPECT_STREQ(status.getSourceFile(), M::kSourceFile);
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_STREQ(status.getComponent(), "qvelru");
        // The change list is gone even though an earlier step failed: an error does not cut the
        // clean-up short. Live runtimes are not counted here, because in the last row destroying
        // the runtime is itself the step that fails.
        EXPECT_EQ(R::liveChangeLists(), 0);
    }
}

TEST_F(TemperatureSensors, ANeverOpenedManagerClosesWithoutARuntimeCall) {
    M manager("", board(), firstBoardWithSensor(1), mStatus);
    manager.close(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(R::runtimeCalls().empty());
    // A marker value: the failed reading must leave the caller's variable alone. Reading does not
    // open the runtime on demand, so a manager that was never opened reports a null pointer.
    uint32_t reading = 7;
    manager.readRaw(reading, mStatus);
    EXPECT_EQ(mStatus.code, kErrNullPointer);
    EXPECT_EQ(mStatus.getLine(), M::kNoRuntimeLine);
    EXPECT_EQ(reading, 7u);
}

// ---- conversions -------------------------------------------------------------------------

TEST_F(TemperatureSensors, DigitalWordsConvertAsTwosComplementCounts) {
    const auto* ds1620 = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorDS1620);
    const auto* ad7814 = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorAD7814);
    ASSERT_NE(ds1620, nullptr);
    ASSERT_NE(ad7814, nullptr);
    // The DS1620 word has 9 bits of half a degree and the AD7814 word 10 bits of a quarter. So
    // 0x1FF is 511 - 512 = -1 count, or -0.5 degrees, on the first, but 511 counts, or 127.75
    // degrees, on the second. The raw answers differ too: the AD7814 extends the sign to 32 bits,
    // turning 0x200 into 0xFFFFFE00, while the DS1620 hands back its word unchanged.
    const struct {
        bool isAD7814;
        uint32_t word;
        double degrees;
        uint32_t raw;  // what readRawTemperature answers
    } cases[] = {
        {false, 0x1FF, -0.5, 0x1FF},       {false, 0x0FF, 127.5, 0x0FF},
        {false, 0x100, -128.0, 0x100},     {false, 0, 0.0, 0},
        {true, 0x3FF, -0.25, 0xFFFFFFFF},  {true, 0x1FF, 127.75, 0x1FF},
        {true, 0x200, -128.0, 0xFFFFFE00}, {true, 1, 0.25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.isAD7814 ? "AD7814 " : "DS1620 ") << c.word);
        R::scriptTemperatureReading(board(), c.word);
        tStatus2 status;
        if (c.isAD7814) {
            tAD7814CalibrationTemperature sensor("", board(), ad7814, 0, status);
            // Halves and quarters are exact in binary, so no tolerance is needed.
            EXPECT_EQ(sensor.getTemperature(status), c.degrees);
            EXPECT_EQ(sensor.readRawTemperature(status), c.raw);
        } else {
            tDS1620CalibrationTemperature sensor("", board(), ds1620, 0, status);
            EXPECT_EQ(sensor.getTemperature(status), c.degrees);
            EXPECT_EQ(sensor.readRawTemperature(status), c.raw);
        }
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(R::liveRuntimes(), 0);
        // A runtime of its own for each of the two readings.
        EXPECT_EQ(R::runtimeCalls(tCall::kCreateRuntime).size(), 2u);
        // Without this the count of two creations would add up from case to case.
        R::clearRuntimeCalls();
    }
}

TEST_F(TemperatureSensors, ASimulatedBoardAnswersZeroWithoutARuntime) {
    // This word would read as 127.5 degrees on the DS1620 and 63.75 on the AD7814, so the zeros
    // below cannot have come from it.
    R::scriptTemperatureReading(board(), 0x0FF);
    tDS1620CalibrationTemperature ds1620("", board(), firstBoardWithSensor(1), 1, mStatus);
    tAD7814CalibrationTemperature ad7814("", board(), firstBoardWithSensor(3), 1, mStatus);
    EXPECT_EQ(ds1620.getTemperature(mStatus), 0.0);
    EXPECT_EQ(ad7814.getTemperature(mStatus), 0.0);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(TemperatureSensors, AFailedReadingAnswersZeroWithItsCodeAndLeavesNothing) {
    R::scriptTemperatureReading(board(), 0x0FF);
    // 256 is the control code of a reading, so the failure strikes after a complete opening, when
    // there is a runtime and a change list to release.
    R::failPrimitiveControl(256, 1, -88708);
    tDS1620CalibrationTemperature sensor("", board(), firstBoardWithSensor(1), 0, mStatus);
    EXPECT_EQ(sensor.getTemperature(mStatus), 0.0);
    EXPECT_EQ(mStatus.code, -88708);
    EXPECT_EQ(R::liveRuntimes(), 0);
    EXPECT_EQ(R::liveChangeLists(), 0);
    // An error already held: nothing is read.
    R::clearRuntimeCalls();
    // The status still holds -88708, and that alone stops the call before a runtime is created.
    EXPECT_EQ(sensor.getTemperature(mStatus), 0.0);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(TemperatureSensors, ABrokerMadeSensorHasNoBoardAndSaysSo) {
    tAD7814CalibrationTemperature sensor;
    EXPECT_EQ(sensor.getTemperature(mStatus), 0.0);
    EXPECT_EQ(mStatus.code, kErrNullPointer);
    // The error carries the manager's source file: the sensor adds no check of its own and passes
    // on what its runtime manager reports.
    EXPECT_STREQ(mStatus.getSourceFile(), M::kSourceFile);
    EXPECT_EQ(R::liveRuntimes(), 0);
}

TEST_F(TemperatureSensors, ReadingsHoldUpUnderAllocationFailure) {
    R::scriptTemperatureReading(board(), 0x1FF);
    const auto* model = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorAD7814);
    // The body is run again and again with allocations failing, so it builds its status and sensor
    // afresh each time. It may fail with an error code, but a success with any value other than
    // 127.75 (0x1FF, 511 quarters) is turned into -1, so that a silently wrong reading does not
    // pass.
    nQVELRU_TEST::sweepAllocationFailures("tAD7814CalibrationTemperature", [&] {
        tStatus2 status;
        std::string host = "";
        tAD7814CalibrationTemperature sensor(host, board(), model, 0, status);
        const double degrees = sensor.getTemperature(status);
        if (status.code >= 0 && degrees != 127.75) return int32_t{-1};
        return status.code;
    });
    EXPECT_EQ(R::liveRuntimes(), 0);
}

// ---- the newer boards' data scalar -------------------------------------------------------

class DravikDataScalar : public TemperatureSensors {
  protected:
    void SetUp() override {
        TemperatureSensors::SetUp();
        mModel = firstBoardWithSensor(nQVELRLP100::kTemperatureSensorAD7814);
        // A fatal failure in SetUp keeps the test body from running, so the tests use mModel
        // without checking it again.
        ASSERT_NE(mModel, nullptr);
        nQVELRU_TEST::addEEPROMBoard(mModel->productId);
    }

    // The element is filed under a key that includes the area, the element number and the range
    // bytes, so a change to any of these here would store it where the scalar does not look. The
    // value is kept as the four bytes of the float's bit pattern.
    void storeElement(uint32_t element, float value) {
        const std::array<uint8_t, 16> range = {0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0,
                                               10,   0,    0,    0,    0, 0, 1, 0};
        const uint32_t word = std::bit_cast<uint32_t>(value);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &word, 4);
        nQVELRK::testing::board(board()).eeprom.elements[{
            nQVELRK::tEEPROMPart::kSelfCalibrationArea, element, 1, 0, range, 0}] = bytes;
    }

    const tDeviceModelRecord* mModel = nullptr;
    nQRTL120::tDriverProxy mHandle{board()};
};

TEST_F(DravikDataScalar, ScalesByTheStoredGainAndOffsetAndHonoursTheInversionFlag) {
    storeElement(17, 0.5f);
    storeElement(18, 0.25f);
    tDravikCalibrationTemperatureDataScalar scalar(&mHandle, mModel);
    // Element 17 is the gain and 18 the offset: 2.0 * 0.5 + 0.25 = 1.25.
    EXPECT_EQ(scalar.scale(2.0, mStatus), 1.25);
    EXPECT_EQ(mStatus.code, 0);
    // The two 275 codes are the element reads, gain first. Both happen between a single 1 and a
    // single 4, so one EEPROM runtime serves them both.
    EXPECT_EQ(R::primitiveControlCodes(), (std::vector<uint32_t>{1, 275, 275, 4}));
    EXPECT_EQ(R::liveRuntimes(), 0);

    // The same board with the inversion flag: a model of its own that says so.
    nQVELRLP100::tModelCalibrationRecord calibration = *mModel->calibration;
    // The flag is set in a copy, since the record in the table is shared by the other tests.
    calibration.temperatureInversionFlag = 1;
    tDeviceModelRecord inverted = *mModel;
    inverted.calibration = &calibration;
    tDravikCalibrationTemperatureDataScalar invertedScalar(&mHandle, &inverted);
    // The inversion applies to the finished sum. Negating the gain alone would give -1.0 + 0.25 =
    // -0.75.
    EXPECT_EQ(invertedScalar.scale(2.0, mStatus), -1.25);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(DravikDataScalar, AnEEPROMFailureLeavesTheMissingElementAtZero) {
    storeElement(17, 0.5f);
    storeElement(18, 0.25f);
    // Only the second element read fails, so the gain has already arrived and the offset stays 0:
    // 2.0 * 0.5 + 0 = 1.0. Unlike the sensors, the scalar answers this partial value along with
    // the error, so its callers have to look at the status.
    R::failPrimitiveControl(275, 2, -88708);
    tDravikCalibrationTemperatureDataScalar scalar(&mHandle, mModel);
    EXPECT_EQ(scalar.scale(2.0, mStatus), 1.0);
    EXPECT_EQ(mStatus.code, -88708);
    EXPECT_EQ(R::liveRuntimes(), 0);
    // An error already held: no EEPROM runtime.
    R::clearRuntimeCalls();
    // With the error there from the start neither element is read, and a gain and offset of 0 give
    // 0.0.
    EXPECT_EQ(scalar.scale(2.0, mStatus), 0.0);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

}  // namespace
}  // namespace nQVELR100
