// What every calibration manager shares: time rounding, the password check, the reference
// range, the calibrator by class name, the EEPROM field functions, and initialize, collect and
// the session tokens as the base runs them.
#include "qmior/tBaseMIOCalibrationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qexp/tValue.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/testing.h"
#include "qvelrk/testing.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using B = tBaseMIOCalibrationManager;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using nQVELRU_TEST::operator+;
using tBytes = std::vector<uint8_t>;
using tCall = R::tRuntimeCall;

// Product number most of these tests put on the board; initialize resolves it to the PXIe-Z866
// record.
constexpr uint32_t kPXIeZ866 = 0x5C60;
// Area numbers the password check selects before it reads; the same field number exists separately
// in each area.
constexpr uint32_t kSelfArea = 14693;
constexpr uint32_t kExternalArea = 14694;
constexpr uint64_t kHalf = uint64_t{1} << 63;
constexpr uint64_t kQuarter = uint64_t{1} << 62;

// A miss records a non-fatal failure and still returns a valid reference, the table's first
// record. The test is then marked failed but runs on with that model's data.
const nQVELRLP100::tDeviceModelRecord& modelNamed(const std::string& name) {
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (name == model->modelName) return *model;
    ADD_FAILURE() << "no model " << name;
    return *nQVELRLP100::kDeviceModelTable[0];
}

// ---- time --------------------------------------------------------------------------------

TEST(CalibrationTime, RoundsHalfToEvenTowardTheLimitsWithoutOverflow) {
    // Both limits have a zero fraction. INT64_MAX seconds plus 0.25 lies above kMax as it stands
    // and is still accepted, because the limits apply to the rounded time.
    constexpr tQFWTimeAbsolute kMax{0, INT64_MAX};
    constexpr tQFWTimeAbsolute kMin{0, INT64_MIN};
    // The fraction is always added upward from the seconds, so -2.5 is second -3 plus a half. A
    // half goes to the even neighbour: -3 is odd and moves up to -2, while -3.5 is second -4 plus
    // a half and stays at -4.
    struct tCase {
        const char* what;
        tQFWTimeAbsolute time;
        tQFWTimeAbsolute maximum;
        tQFWTimeAbsolute minimum;
        int64_t seconds;  // the time afterwards
        int32_t code;
        int64_t rounded;  // roundTimeToSeconds, between the i64 limits
    } kCases[] = {
        {"2.5 to 2", {kHalf, 2}, kMax, kMin, 2, 0, 2},
        {"3.5 to 4", {kHalf, 3}, kMax, kMin, 4, 0, 4},
        {"2.25 to 2", {kQuarter, 2}, kMax, kMin, 2, 0, 2},
        {"2.75 to 3", {kHalf + kQuarter, 2}, kMax, kMin, 3, 0, 3},
        {"-2.5 to -2", {kHalf, -3}, kMax, kMin, -2, 0, -2},
        {"-3.5 to -4", {kHalf, -4}, kMax, kMin, -4, 0, -4},
        {"-2.75 to -3", {kQuarter, -3}, kMax, kMin, -3, 0, -3},
        {"-2 stays", {0, -2}, kMax, kMin, -2, 0, -2},
        {"-0.25 to 0, no sign change", {kHalf + kQuarter, -1}, kMax, kMin, 0, 0, 0},
        {"0.5 to 0", {kHalf, 0}, kMax, kMin, 0, 0, 0},
        {"largest plus 0.25 stays", {kQuarter, INT64_MAX}, kMax, kMin, INT64_MAX, 0, INT64_MAX},
        // One second past the i64 seconds: refused, the time left as it was.
        {"largest plus 0.75",
         {kHalf + kQuarter, INT64_MAX},
         kMax,
         kMin,
         INT64_MAX,
         -50175,
         INT64_MAX},
        {"largest plus 0.5, odd", {kHalf, INT64_MAX}, kMax, kMin, INT64_MAX, -50175, INT64_MAX},
        {"smallest plus 0.75",
         {kHalf + kQuarter, INT64_MIN},
         kMax,
         kMin,
         INT64_MIN + 1,
         0,
         INT64_MIN + 1},
        {"above a given maximum", {kHalf + kQuarter, 9}, {0, 9}, kMin, 9, -50175, 10},
        {"below a given minimum", {kQuarter, -11}, kMax, {0, -10}, -11, -50175, -11},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        tQFWTimeAbsolute time = c.time;
        tStatus2 status;
        roundFixedPointTime(c.maximum, c.minimum, time, status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(time.secondsSince1904, c.seconds);
        // Success clears the fraction; a refusal has to leave it as it was, so a partly rounded
        // time is never seen.
        EXPECT_EQ(time.fraction, c.code == 0 ? 0u : c.time.fraction);
        if (c.code != 0) {
            EXPECT_EQ(status.getLine(), B::kTimeOutOfRangeLine);
        }
        // This takes the original time and knows nothing of the case's own limits: 9.75 is refused
        // above against a maximum of 9 but gives 10 here. Where rounding up would pass the i64
        // range, it stays at INT64_MAX.
        EXPECT_EQ(roundTimeToSeconds(c.time), c.rounded);
    }
}

// An error already in the status does not stop the rounding, and a range failure does not replace
// it. The caller sees the first error, so an unrounded time cannot be recognised from the code
// alone.
TEST(CalibrationTime, AnErrorHeldIsKeptAndTheTimeStillRounded) {
    tStatus2 status;
    status.code = -1;
    tQFWTimeAbsolute time{kHalf, 3};
    // 3.5 would round to 4, which is above the maximum of 2.
    roundFixedPointTime({0, 2}, {0, 0}, time, status);
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(time.secondsSince1904, 3);  // out of range: left alone
    time = {kHalf, 3};
    // With a maximum of 10 the same 3.5 is in range and becomes 4, although the status still holds
    // -1.
    roundFixedPointTime({0, 10}, {0, 0}, time, status);
    EXPECT_EQ(time.secondsSince1904, 4);
}

// Gives each test one board and an EEPROM manager that is attached only on request, so a test can
// fill the part before or after opening it.
class CalibrationManagerBase : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The assertion returns from this helper only, not from the calling test, so after a failed
    // open the test body still runs on.
    void openStorage(uint32_t product = kPXIeZ866) {
        nQVELRU_TEST::addEEPROMBoard(product);
        mStorage.attach(&mHandle, mStatus);
        mStorage.open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // Runs after tests that never opened the storage too. The separate status keeps an error left
    // in mStatus away from the close, which comes before the base fixture is taken down.
    void TearDown() override {
        tStatus2 closing;
        mStorage.close(closing);
        tStandInFixture::TearDown();
    }
    // A reference to the live part, so tests set up its fields directly and leave no runtime calls
    // behind.
    static nQVELRK::tEEPROMPart& part() {
        return nQVELRK::testing::board(nQVELRU_TEST::eepromBoardGUID()).eeprom;
    }
    // Stores UTF-16 with the low byte first and no terminator: "ab" becomes 61 00 62 00. Empty
    // text stores a field of no bytes, and an earlier value of the field is replaced.
    static void storeText(uint32_t area, uint32_t field, const std::u16string& text) {
        tBytes bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        part().fields[{area, field}] = bytes;
    }

    // Declared before mStorage, which is given its address in attach: members are destroyed in
    // reverse order, so the handle outlives the storage.
    nQRTL120::tDriverProxy mHandle{nQVELRU_TEST::eepromBoardGUID()};
    tMIOEEPROMRuntimeManager mStorage;
    tStatus2 mStatus;
};

TEST_F(CalibrationManagerBase, TheCurrentTimeIsTheClockRoundedHalfToEven) {
    // A half after an even second stays, a half after an odd second goes up, and kHalf - 1, the
    // largest fraction below a half, goes down even after an odd second.
    for (const auto& [time, seconds] :
         {std::pair{tQFWTimeAbsolute{kHalf, 3881606400}, int64_t{3881606400}},
          std::pair{tQFWTimeAbsolute{kHalf, 3881606401}, int64_t{3881606402}},
          std::pair{tQFWTimeAbsolute{kHalf - 1, 3881606401}, int64_t{3881606401}}}) {
        nQHOST::testing::setAbsoluteTime(time);
        tStatus2 status;
        status.code = -7;  // not looked at
        EXPECT_EQ(B::getCurrentCalibrationTime(status), seconds);
        EXPECT_EQ(status.code, -7);
    }
    // The clock moves with the counter: 1.5 s later.
    nQHOST::testing::setAbsoluteTime({0, 100});
    // 1,500,000 counts make the 1.5 s, so the clock stands at 101.5; 101 is odd and the half goes
    // up to 102.
    nQHOST::testing::setTimerCounter(1500000);
    tStatus2 status;
    EXPECT_EQ(B::getCurrentCalibrationTime(status), 102);
}

// ---- password ------------------------------------------------------------------------------

TEST(PasswordMatch, BringsTheEnteredTextToTheLengthReadThenComparesExactly) {
    // The explicit length keeps the NULs; built from the literal alone, the string would end after
    // "ab".
    const std::u16string stored(u"ab\0\0\0\0\0", 7);
    struct tCase {
        std::u16string entered;
        bool accepted;
    } kCases[] = {
        {u"ab", true},
        {std::u16string(u"ab\0\0\0\0\0\0\0", 9), true},  // trailing NULs do not matter
        {u"a", false},
        {u"abc", false},
        {u"AB", false},
        {u"", false},
    };
    for (const auto& c : kCases) {
        // A copy, because the match resizes the text it is given: two characters are padded with
        // NULs to seven, nine are cut to seven.
        std::u16string entered = c.entered;
        EXPECT_EQ(matchesStoredPassword(entered, stored), c.accepted);
        // The resizing happens whether or not the text matches.
        EXPECT_EQ(entered.size(), 7u);
    }
}

// Each case rewrites both fields of the external area, then enters one text. Comparison is exact
// in case and length for both values, and an empty password field accepts the empty text.
TEST_F(CalibrationManagerBase, ThePasswordCheckAcceptsThePasswordOrTheSecondValueInItsArea) {
    openStorage();
    struct tCase {
        const char* what;
        std::u16string password;  // field 14692
        std::u16string second;    // field 14691
        std::u16string entered;
        bool accepted;
    } kCases[] = {
        {"exactly the two", u"ab", u"", u"ab", true},
        {"the first alone", u"ab", u"zzzzz", u"a", false},
        {"a third after", u"ab", u"zzzzz", u"abc", false},
        {"the other case", u"ab", u"zzzzz", u"AB", false},
        {"the second value", u"ab", u"qv42", u"qv42", true},
        {"the second value in the other case", u"ab", u"qv42", u"QV42", false},
        {"empty: the empty text", u"", u"qv42", u"", true},
        {"empty: the second value", u"", u"qv42", u"qv42", true},
        {"empty: anything else", u"", u"qv42", u"x", false},
        {"five characters", u"abcde", u"zzzzz", u"abcde", true},
        {"six against five", u"abcde", u"zzzzz", u"abcdef", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        storeText(kExternalArea, kPasswordField, c.password);
        storeText(kExternalArea, kSecondPasswordField, c.second);
        // The other area holds a different password, so a check that read the wrong area would
        // fail the cases that expect a match.
        storeText(kSelfArea, kPasswordField, u"other");
        tStatus2 status;
        EXPECT_EQ(checkStoredPassword(mStorage, c.entered, kExternalArea, status), c.accepted);
        // A rejection is an answer, not an error: the code stays 0 both ways, and only the return
        // value tells them apart.
        EXPECT_EQ(status.code, 0);
        // Left open with the area selected.
        EXPECT_TRUE(mStorage.isOpen());
        EXPECT_EQ(mStorage.getArea(status), kExternalArea);
    }
    // Nothing of it is traced, logged or described.
    EXPECT_TRUE(nQSTAT100::testing::traceLines().empty());
    EXPECT_TRUE(nQHOST::testing::loggedEvents().empty());
}

TEST_F(CalibrationManagerBase, ThePasswordCheckReadsBothFieldsWithControl283) {
    openStorage();
    storeText(kSelfArea, kPasswordField, u"pw");
    // Drops the controls sent while opening, so that the list below holds those of the check
    // alone.
    R::clearRuntimeCalls();
    tStatus2 status;
    // The text matches neither field, which takes the check through both reads.
    EXPECT_FALSE(checkStoredPassword(mStorage, u"no", kSelfArea, status));
    std::vector<std::pair<uint32_t, tBytes>> sent;
    // Controls numbered 4 and below are left out of the comparison; the area selection and the
    // field reads all lie above that.
    for (const auto& control : R::runtimeCalls(tCall::kControl))
        if (control.code > 4) sent.emplace_back(control.code, control.input);
    // Order matters: the area is selected first, and both reads then apply to it. Each read sends
    // the field number and a length of 10 bytes, room for five UTF-16 units.
    EXPECT_EQ(sent,
              (std::vector<std::pair<uint32_t, tBytes>>{
                  {255, words({14693})}, {283, words({14692, 10})}, {283, words({14691, 10})}}));
    // A failing read ends it rejected, with the runtime's code.
    R::failPrimitiveControl(283, 1, -88708);
    // "pw" is the stored password, so the rejection comes from the failed read and not from a
    // mismatch.
    EXPECT_FALSE(checkStoredPassword(mStorage, u"pw", kSelfArea, status));
    EXPECT_EQ(status.code, -88708);
    EXPECT_EQ(status.getDescription(), nullptr);
}

// ---- reference range ------------------------------------------------------------------------

TEST(ReferenceRange, EachLimitSetPassesItsEndsAndReportsBothItemsOutside) {
    // NaN fails every ordered comparison, so a check written as "below the minimum or above the
    // maximum" would let it through. The cases require it to be refused, with either sign.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The models fall into three limit sets, and both ends belong to the range. The set follows
    // from the model: 5.0 passes for PXI-Z840 within 4.995 to 5.005 but fails for PXI-Z880, whose
    // maximum is 4.998.
    struct tCase {
        const char* model;
        double reference;
        bool passes;
        double minimum;
        double maximum;
    } kCases[] = {
        {"PCI-Z820", 6.0, true, 6.0, 9.998},    {"PCI-Z820", 9.998, true, 6.0, 9.998},
        {"PCI-Z820", 5.999, false, 6.0, 9.998}, {"PCI-Z820", 9.999, false, 6.0, 9.998},
        {"PXI-Z840", 5.0, true, 4.995, 5.005},  {"PCI-Z850", 4.99, false, 4.995, 5.005},
        {"PCI-Z880", 3.0, true, 3.0, 4.998},    {"PXI-Z880", 5.0, false, 3.0, 4.998},
        {"PXIe-Z866", kNaN, false, 6.0, 9.998}, {"PCI-Z890", -kNaN, false, 6.0, 9.998},
        {"PCI-Z880", kNaN, false, 3.0, 4.998},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.reference));
        tStatus2 status;
        EXPECT_EQ(checkReferenceRange(&modelNamed(c.model), c.reference, status), c.passes);
        if (c.passes) {
            EXPECT_EQ(status.code, 0);
            continue;
        }
        EXPECT_EQ(status.code, -200153);
        EXPECT_EQ(status.getLine(), B::kReferenceOutOfRangeLine);
        // Stops here if there is no description, since the next step dereferences it.
        ASSERT_NE(status.getDescription(), nullptr);
        const auto& items = status.getDescription()->getItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].kind, 179u);
        EXPECT_EQ(items[1].kind, 180u);
        // The items hold their values by a base pointer. The cast gives null if a limit was
        // reported as anything but a double, which the assertion below catches before use.
        const auto* minimum =
            dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(items[0].value.get());
        const auto* maximum =
            dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(items[1].value.get());
        ASSERT_TRUE(minimum != nullptr && maximum != nullptr);
        EXPECT_EQ(minimum->getValues(), std::vector<double>{c.minimum});
        EXPECT_EQ(maximum->getValues(), std::vector<double>{c.maximum});
    }
    tStatus2 status;
    // 7.0 lies inside the 6.0 to 9.998 set, so the missing record alone causes the refusal.
    EXPECT_FALSE(checkReferenceRange(nullptr, 7.0, status));
    EXPECT_EQ(status.code, -50004);
}

// ---- calibrator by class name ----------------------------------------------------------------

class CalibratorByName : public nQVELRU_TEST::tStandInFixture {};

// Creation goes from a class name to a typed pointer and can fail in three ways, each with its own
// code: the name is unknown, the class is abstract, or the object made is not of the type asked
// for.
TEST_F(CalibratorByName, MakesTheNamedClassOrReportsWhyNot) {
    const struct {
        const char* name;
        int32_t code;
    } kCases[] = {
        {"nQVELR100::tMIOEEPROMRuntimeManager", 0},
        {"nQVELR100::tNoSuchCalibrator", -88310},
        {"nQVELR100::tBaseMIOCalibrationManager", -88306},    // abstract
        {"nQVELR100::tSimulatedCalibrationManager", -89000},  // another class: made and deleted
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        tStatus2 status;
        auto calibrator = B::createBoardCalibrator<tMIOEEPROMRuntimeManager>(c.name, status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(calibrator != nullptr, c.code == 0);
        if (c.code != 0) {
            // No failure may leave an object behind, not even the last case, where an instance
            // exists before its type is found to be wrong.
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
        }
    }
    // Only the wrong-type case makes this class, so one creation and one deletion show that the
    // object was made and then released. A check of the live count alone could not tell this from
    // never making it.
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tSimulatedCalibrationManager"), 1u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("nQVELR100::tSimulatedCalibrationManager"), 1u);
    // With an error already held nothing is returned, though the same name succeeds in the first
    // case.
    tStatus2 held;
    held.code = -5;
    EXPECT_EQ(B::createBoardCalibrator<tMIOEEPROMRuntimeManager>(
                  "nQVELR100::tMIOEEPROMRuntimeManager", held),
              nullptr);
}

// Only -200157 is translated, and the caller supplies the replacement, so two managers can report
// the same calibrator failure under different codes. Any other code has to pass through, as
// -200010 does.
TEST(CalibratorFailure, AMissedTargetBecomesTheManagersOwnCode) {
    for (int32_t replacement : {-200545, -200546}) {
        tStatus2 status;
        status.code = -200157;
        mapCalibratorFailure(replacement, status);
        EXPECT_EQ(status.code, replacement);
        EXPECT_STREQ(status.getComponent(), "qvelru");
        tStatus2 other;
        other.code = -200010;
        mapCalibratorFailure(replacement, other);
        EXPECT_EQ(other.code, -200010);
    }
}

// ---- EEPROM field functions ----------------------------------------------------------------

TEST_F(CalibrationManagerBase, FieldFunctionsSendTheirControlFieldAndLength) {
    // Not done through openStorage, which adds the board and opens it in one go and leaves no
    // point between them to fill the fields.
    nQVELRU_TEST::addEEPROMBoard(kPXIeZ866);
    part().fields[{kSelfArea, kCalibrationDateField}] = {1, 2, 3, 4, 5, 6, 7, 8};
    part().fields[{kSelfArea, kCalibrationTemperatureField}] = {9, 8, 7, 6};
    part().fields[{kSelfArea, 14689}] = {0xA1, 0xA2, 0xA3, 0xA4};
    // The primitive takes its image of the part when it opens.
    mStorage.attach(&mHandle, mStatus);
    mStorage.open(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    uint8_t buffer[8] = {};
    // Eight different bytes make the order and any cut visible. Sent low byte first in 6 bytes,
    // this gives 08 07 06 05 04 03, and the two highest bytes, 02 and 01, are dropped.
    const int64_t seconds = 0x0102030405060708;
    // Every input starts with two 32-bit words, field number and length; writes append the data.
    // Reads use control 278 or 279 and writes 276 or 277, so paired functions differ only in the
    // control. Data goes out as its bit pattern: -3 as 0xFFFFFFFD, and 1.5f as 0x3FC00000.
    const struct {
        const char* what;
        std::function<void(tStatus2&)> call;
        uint32_t code;
        tBytes input;
        tBytes read;  // what lands in the buffer
    } kCases[] = {
        {"readCalibrationDateField",
         [&](tStatus2& s) { readCalibrationDateField(mStorage, buffer, s); },
         278,
         words({14687, 8}),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"readCalibrationDateField2 (6)",
         [&](tStatus2& s) { readCalibrationDateField2(mStorage, buffer, s, 6); },
         279,
         words({14687, 6}),
         {1, 2, 3, 4, 5, 6}},
        {"writeCalibrationDateField (6)",
         [&](tStatus2& s) { writeCalibrationDateField(mStorage, seconds, s, 6); },
         276,
         words({14687, 6}) + tBytes{8, 7, 6, 5, 4, 3},
         {}},
        {"writeCalibrationDateField2",
         [&](tStatus2& s) { writeCalibrationDateField2(mStorage, 14687, -2, s); },
         277,
         words({14687, 8}) + tBytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {}},
        {"readCalibrationTemperatureField",
         [&](tStatus2& s) { readCalibrationTemperatureField(mStorage, buffer, s); },
         278,
         words({14688, 4}),
         {9, 8, 7, 6}},
        {"readCalibrationTemperatureField2",
         [&](tStatus2& s) { readCalibrationTemperatureField2(mStorage, buffer, s); },
         279,
         words({14688, 4}),
         {9, 8, 7, 6}},
        {"writeCalibrationTemperatureField",
         [&](tStatus2& s) { writeCalibrationTemperatureField(mStorage, 14688, -3, s); },
         276,
         words({14688, 4, 0xFFFFFFFD}),
         {}},
        {"writeCalibrationTemperatureField2",
         [&](tStatus2& s) { writeCalibrationTemperatureField2(mStorage, 14688, 300, s); },
         277,
         words({14688, 4, 300}),
         {}},
        {"readSingleField",
         [&](tStatus2& s) { readSingleField(mStorage, buffer, 14689, s); },
         279,
         words({14689, 4}),
         {0xA1, 0xA2, 0xA3, 0xA4}},
        {"writeSingleField",
         [&](tStatus2& s) { writeSingleField(mStorage, 14689, 1.5f, s); },
         277,
         words({14689, 4, 0x3FC00000}),
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Without this, the first case would leave 1 to 8 in the buffer and the 6-byte read after
        // it would pass without reading anything.
        std::fill(std::begin(buffer), std::end(buffer), 0);
        R::clearRuntimeCalls();
        tStatus2 status;
        c.call(status);
        EXPECT_EQ(status.code, 0);
        const auto controls = R::runtimeCalls(tCall::kControl);
        // Exactly one control per call; the assertion also guards the indexing below.
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].code, c.code);
        EXPECT_EQ(controls[0].input, c.input);
        // Compares only as many bytes as the case expects, so for the writes, which expect none,
        // it compares two empty vectors.
        EXPECT_EQ(tBytes(buffer, buffer + c.read.size()), c.read);
    }
    // A date longer than its i64 is refused before anything is sent.
    R::clearRuntimeCalls();
    tStatus2 status;
    writeCalibrationDateField(mStorage, 1, status, 9);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), B::kDateLengthLine);
    // The length check comes first, so a refused write leaves the part unchanged.
    EXPECT_TRUE(R::runtimeCalls(tCall::kControl).empty());
}

// ---- initialize, queryInterface, collect -------------------------------------------------

// A simulated manager that records what the base hands its adjustment.
class tRecordingManager : public tSimulatedCalibrationManager {
  public:
    // Records before forwarding, so a call is counted even when it arrives with an error in the
    // status or fails afterwards.
    void adjustToReference(double reference, tStatus2& status) override {
        references.push_back(reference);
        tSimulatedCalibrationManager::adjustToReference(reference, status);
    }
    std::vector<double> references;
};

class CalibrationManagerLife : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::addEEPROMBoard(kPXIeZ866, 1);
    }
    // Declared before the manager that is initialized with it, so it is destroyed after the
    // manager.
    nQRTL120::tDriverProxy mHandle{nQVELRU_TEST::eepromBoardGUID()};
    tRecordingManager mManager;
};

TEST_F(CalibrationManagerLife, InitializesOnceFromTheProductAndRefusesUseBefore) {
    tStatus2 early;
    // The temporary context lives until the end of the full expression, which covers the whole
    // call.
    mManager.collect(*std::make_unique<nQCAL110::tCalibrationContext>(), early);
    EXPECT_EQ(early.code, -50004);
    tStatus2 status;
    mManager.initialize(mHandle, status);
    ASSERT_EQ(status.code, 0);
    // Identifying the product costs a single control to the board.
    EXPECT_EQ(nQVELRK::testing::controlCodes(), (std::vector<uint32_t>{11}));
    // Compares addresses: the manager points at the table's own record and does not hold a copy.
    EXPECT_EQ(mManager.getModelRecord(), &modelNamed("PXIe-Z866"));
    EXPECT_EQ(mManager.getDeviceGUID(), nQVELRU_TEST::eepromBoardGUID());
    // The status is still 0 here, so the code below comes from this second call. It differs from
    // the -50004 given for use before initialization.
    mManager.initialize(mHandle, status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), B::kInitializedTwiceLine);
}

TEST_F(CalibrationManagerLife, AnUnknownProductLeavesAManagerThatRefusesEverything) {
    // Puts a product number on the board that matches no model, in place of the one from SetUp.
    nQVELRU_TEST::addEEPROMBoard(0x7777, 1);
    tStatus2 status;
    mManager.initialize(mHandle, status);
    EXPECT_EQ(status.code, -223747);
    EXPECT_EQ(mManager.getModelRecord(), nullptr);
    // A fresh status shows that the refusals come from the manager's own state and not from the
    // error of the failed initialize.
    tStatus2 later;
    uint32_t token = 0;
    mManager.openSession(u"", token, later);
    EXPECT_EQ(later.code, -50004);
    EXPECT_EQ(token, 0u);
    // The failure is final for this object: a second initialize gets the -50004 of an unusable
    // manager, not the -50150 of one initialized twice.
    mManager.initialize(mHandle, later);
    EXPECT_EQ(later.code, -50004);
}

TEST_F(CalibrationManagerLife, OffersOnlyTheCollectorAndRefusesItsOtherOperations) {
    tStatus2 status;
    mManager.initialize(mHandle, status);
    // The result is a tObject pointer, so the manager is cast to that same base before the
    // addresses are compared.
    EXPECT_EQ(
        mManager.queryInterface(nQCAL110::iCalibrationDataCollector::getInterfaceClass(), status),
        static_cast<nQOBJ100::tObject*>(&mManager));
    // An interface that is not offered gives null without an error, so callers have to test the
    // pointer and not the status.
    EXPECT_EQ(mManager.queryInterface(nQCAL110::iCalibrationManager::getInterfaceClass(), status),
              nullptr);
    EXPECT_EQ(status.code, 0);
    nQCAL110::iCalibrationDataCollector& collector = mManager;
    // The calls go through the collector interface, as a client's would, and all end in the same
    // refusal at the same line.
    const std::function<void(tStatus2&)> kOthers[] = {
        [&](tStatus2& s) { collector.unsupportedOperation1(1, s); },
        [&](tStatus2& s) { collector.unsupportedOperation3(1, s); },
        [&](tStatus2& s) { collector.unsupportedOperation4(1, s); },
        [&](tStatus2& s) { collector.unsupportedOperation6(s); },
        [&](tStatus2& s) { collector.unsupportedOperation7(1, s); },
        [&](tStatus2& s) { collector.unsupportedOperation8(1, s); },
    };
    for (const auto& call : kOthers) {
        tStatus2 refused;
        call(refused);
        EXPECT_EQ(refused.code, -50150);
        EXPECT_EQ(refused.getLine(), B::kUnsupportedOperationLine);
    }
}

TEST_F(CalibrationManagerLife, CollectAdjustsOnlyInTheModelsContextAtTheAdjustmentStep) {
    tStatus2 init;
    mManager.initialize(mHandle, init);
    ASSERT_EQ(init.code, 0);
    // The context takes pointers to these values, so they are declared outside the loop and
    // outlive every context built from them.
    nQVAL100::tValue<int32_t> kind(15856), otherKind(15857), step(14830), otherStep(14831);
    nQVAL100::tValue<double> reference(12.5);  // outside the range: the simulated one passes it
    // Kind and step decide first: a missing one gives -50150, a different one -200445, and neither
    // reaches the adjustment. A missing reference also gives -50150, but adjustToReference is
    // still called, with 0.0, so an override can be entered with nothing valid to adjust to.
    const struct {
        const char* what;
        nQVAL100::iValue* kind;
        nQVAL100::iValue* step;
        nQVAL100::iValue* reference;
        int32_t code;
        std::vector<double> adjusted;
    } kCases[] = {
        {"the adjustment", &kind, &step, &reference, 0, {12.5}},
        {"no reference: 0.0 over -50150", &kind, &step, nullptr, -50150, {0.0}},
        {"another step", &kind, &otherStep, &reference, -200445, {}},
        {"another kind", &otherKind, &step, &reference, -200445, {}},
        {"no kind", nullptr, &step, &reference, -50150, {}},
        {"no step", &kind, nullptr, &reference, -50150, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // New for each case, so an entry left out is truly absent and not left over from the case
        // before.
        nQCAL110::tCalibrationContext context;
        if (c.kind) context.set(8962, c.kind);
        if (c.step) context.set(10757, c.step);
        if (c.reference) context.set(8960, c.reference);
        // The manager and the call logs are shared by all cases; initialize and earlier cases have
        // already left entries in them.
        mManager.references.clear();
        R::clearRuntimeCalls();
        nQVELRK::testing::clearControls();
        tStatus2 status;
        mManager.collect(context, status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(mManager.references, c.adjusted);
        EXPECT_TRUE(R::runtimeCalls().empty());  // the board is not touched
        EXPECT_TRUE(nQVELRK::testing::controls().empty());
    }
}

// ---- session tokens ----------------------------------------------------------------------

TEST(SessionToken, OpensOnceClosesWithItsOwnTokenAndDropsWhatIsLeft) {
    // The token table is shared beyond this test, so it is emptied first for the final check to be
    // meaningful.
    nQEXP200::testing::resetTokens();
    // Declared outside the block so that it is still alive when the session's destructor drops the
    // token.
    tRecordingManager manager;
    {
        tSessionToken session("qmior/test");
        tStatus2 status;
        uint32_t closing = 0;
        session.close(closing, status);  // none open: 0 is wrong too
        EXPECT_EQ(status.code, -200112);
        // The name given to the constructor is reported as the source of the session's errors.
        EXPECT_STREQ(status.getSourceFile(), "qmior/test");
        uint32_t token = 0;
        tStatus2 opened;
        EXPECT_TRUE(session.open(manager, token, opened));
        EXPECT_NE(token, 0u);
        // The table holds the address of the manager's interface part, which can differ from that
        // of the whole object; the conversion makes the two comparable.
        const nQCAL100::iCalibrationManager* part = &manager;
        EXPECT_EQ(nQEXP200::testing::liveTokens().at(token), part);
        uint32_t second = 0;
        // A second open is refused, gives out no token and leaves the first session as it was.
        session.open(manager, second, opened);
        EXPECT_EQ(opened.code, -224628);
        EXPECT_EQ(second, 0u);
        EXPECT_EQ(session.get(), token);
        uint32_t wrong = token + 1;
        tStatus2 closed;
        // A refused close changes nothing: the session stays open under its token, and the
        // caller's variable keeps its value.
        EXPECT_FALSE(session.close(wrong, closed));
        EXPECT_EQ(closed.code, -200112);
        EXPECT_EQ(session.get(), token);
        EXPECT_EQ(wrong, token + 1);
    }
    // The session was still open at the end of the block, since both attempts to close it were
    // refused; its destructor removed the token.
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty());  // dropped with the holder
}

}  // namespace
}  // namespace nQVELR100
