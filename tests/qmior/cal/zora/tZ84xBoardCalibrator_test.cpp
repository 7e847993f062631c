// The Z840 and Z850 calibrators on their four boards, against the older board model through a
// journaling AI runtime: set-up, stored reference, caldac and coefficient sequences per range,
// the front-end offsets, the high-range pass, the analog outputs, the external measurement.
#include "qmior/cal/zora/tZ84xBoardCalibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/zora/tZ840BoardCalibrator.h"
#include "qmior/cal/zora/tZ850BoardCalibrator.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using Z = tZ84xBoardCalibrator;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tOlderCalibrationSetUp;
using nQVELRU_TEST::tTimeline;

// Each test builds an older-board set-up for one board record, opens the calibrator over it, runs
// a calibration and then reads the set-up's timeline, a list of text lines such as "pwm 200" or
// "coef 0 1 2 10V 131" in the order the calls were made. The helpers build the coefficient order
// that a board should give and find lines in that list, so most checks are about order rather than
// values. What was stored is read back separately from the EEPROM image. The fixture owns the
// set-up and a status; open() has to run before a calibration, and the failure tests rebuild the
// set-up for each case. The last test needs no board and checks the conversion between the stored
// reference and volts.
constexpr uint32_t kSelfArea = 14693;
// Self-calibration reads its reference and stores its coefficients in area 14693, while
// adjustToReference selects 14694 and stores both there. The tests tell the two apart by the area
// part of each element key.
constexpr uint32_t kExternalArea = 14694;

// The class name is wrapped in a std::string so that the characters are compared and not two
// pointers. The record must have its calibration part, which is dereferenced unchecked.
bool isZ840(const tDeviceModelRecord& model) {
    return std::string(model.calibration->boardCalibrator) == tZ840BoardCalibrator::kClassName;
}

// The suite's parameters are these pointers, so the records must outlive the tests.
std::vector<const tDeviceModelRecord*> z84xBoards() {
    return {&nQVELRU_TEST::modelNamed("PCI-Z840"), &nQVELRU_TEST::modelNamed("PXI-Z840"),
            &nQVELRU_TEST::modelNamed("PCI-Z850"), &nQVELRU_TEST::modelNamed("PXI-Z850")};
}

std::string text(const tScaledRange* range) { return nQVELRU_TEST::rangeText(*range); }

// "coef id group channel range", without the code.
std::vector<std::string> coefficientKeys(const tTimeline& timeline) {
    // Cutting at the last space drops the code, which depends on the simulated errors: "coef 0 1 2
    // 10V 131" becomes "coef 0 1 2 10V".
    std::vector<std::string> keys;
    for (const auto& line : linesOf(timeline, {"coef"}))
        keys.push_back(line.substr(0, line.rfind(' ')));
    return keys;
}

// The coefficients the calibrator must write, in order.
std::vector<std::string> expectedKeys(const tDeviceModelRecord& model, bool withAO = true) {
    // The order is part of the contract. The Z840 has one gain (0) and one offset (6) per channel,
    // the Z850 two of each. That makes 48 + 8 + 16 + 8 = 80 lines for the Z840 and 96 + 4 + 32 + 8
    // = 140 for the Z850.
    const bool z840 = isZ840(model);
    std::vector<std::string> keys;
    const auto add = [&](uint32_t id, uint32_t group, uint32_t channel, const tScaledRange* r) {
        keys.push_back("coef " + std::to_string(id) + " " + std::to_string(group) + " " +
                       std::to_string(channel) + " " + text(r));
    };
    const std::vector<uint32_t> gains =
        z840 ? std::vector<uint32_t>{0} : std::vector<uint32_t>{0, 1};
    const std::vector<uint32_t> offsets =
        z840 ? std::vector<uint32_t>{6} : std::vector<uint32_t>{6, 7};
    // From index 2 on, a range is finished one coefficient id at a time over all four channels,
    // gains before offsets.
    for (uint32_t index = 2; index < 8; ++index) {
        for (uint32_t id : gains)
            for (uint32_t c = 0; c < 4; ++c) add(id, 1, c, Z::kRanges[index]);
        for (uint32_t id : offsets)
            for (uint32_t c = 0; c < 4; ++c) add(id, 1, c, Z::kRanges[index]);
    }
    for (uint32_t id : z840 ? std::vector<uint32_t>{34, 35} : std::vector<uint32_t>{34})
        for (uint32_t c = 0; c < 4; ++c) add(id, 1, c, nQVELRLP100::kRangeBipolar10V);
    // The first two ranges of the table come after the others and turn the nesting round: one
    // channel gets all its gains and offsets before the next channel starts.
    for (uint32_t index = 0; index < 2; ++index)
        for (uint32_t c = 0; c < 4; ++c) {
            for (uint32_t id : gains) add(id, 1, c, Z::kRanges[index]);
            for (uint32_t id : offsets) add(id, 1, c, Z::kRanges[index]);
        }
    // Outputs use group 2 and have four coefficients each on both board kinds. A caller passes
    // false to get the list as it stands when the inputs are done.
    if (withAO)
        for (uint32_t i = 0; i < 2; ++i)
            for (uint32_t id : {0, 1, 6, 7}) add(id, 2, i, nQVELRLP100::kRangeBipolar10V);
    return keys;
}

// The first line from `from` on that is the text, or for a coefficient "coef id group channel
// range" the first that starts with it; the timeline's size when none.
size_t indexOf(const tTimeline& timeline, const std::string& line, size_t from = 0) {
    // The added space keeps a prefix from matching a longer range or number. Other lines must
    // match whole, so "pwm 20" does not find "pwm 200". Because a miss gives the size, a nested
    // call whose inner search misses also ends at the size, and one check against the size covers
    // both.
    const bool prefix = line.rfind("coef ", 0) == 0;
    for (size_t i = from; i < timeline.size(); ++i)
        if (timeline[i] == line || (prefix && timeline[i].rfind(line + " ", 0) == 0)) return i;
    return timeline.size();
}

class Z84xCalibrator : public nQVELRU_TEST::tStandInFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The set-up is built but not opened here, so that a test can replace the calibrator or change
    // the EEPROM first.
    void SetUp() override {
        tStandInFixture::SetUp();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(*GetParam());
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
    }
    void TearDown() override {
        // The set-up goes before the base fixture is torn down, the reverse of the order in SetUp.
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    void open() {
        mSetUp->open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
        ASSERT_NE(mSetUp->calibrator, nullptr);
    }
    // Field 14689 of the area, in the EEPROM primitive's image; the area stays selected.
    void storeReference(uint32_t area, int16_t r) {
        // The field holds a signed word, low byte first. Going through uint16_t keeps the bit
        // pattern of a negative value: -256 is 0xFF00 and is written as 00 FF.
        const auto word = static_cast<uint16_t>(r);
        const uint8_t bytes[2] = {uint8_t(word), uint8_t(word >> 8)};
        mSetUp->storage.setArea(area, mStatus);
        writeEEPROMField(mSetUp->storage, kEEPROMWriteField2, 14689, bytes, 2, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // The calibration elements the EEPROM primitive holds.
    static std::map<nQVELRK::tEEPROMElementKey, std::vector<uint8_t>> elements() {
        // If the image cannot be had, the expectation fails and an empty map comes back, so a
        // caller's loop over it would check nothing more.
        nQVELRK::tEEPROMPart image;
        EXPECT_TRUE(R::eepromImage(tOlderCalibrationSetUp::device(), image));
        return image.elements;
    }
    // The converter width sets the scale of the stored reference; encoding and decoding must use
    // the same one.
    uint32_t bits() const { return isZ840(*GetParam()) ? 12 : 16; }
    tOstrelBoardCalibrator& calibrator() { return *mSetUp->calibrator; }
    tTimeline timeline() const { return mSetUp->timeline(); }

    std::unique_ptr<tOlderCalibrationSetUp> mSetUp;
    tStatus2 mStatus;
};

TEST_P(Z84xCalibrator, OpensItsRuntimesAndSharesItsSettingsWithTheLibrary) {
    open();
    const auto& s = calibrator().getAcquisitionSettings();
    EXPECT_EQ(s.currentChannel, 0u);
    EXPECT_EQ(s.channels, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(s.channelCount, 4u);
    EXPECT_EQ(s.frontEndSettingA, 0u);
    EXPECT_EQ(s.frontEndSettingB, 0u);
    EXPECT_EQ(s.sampleClockDivisor, 41u);
    EXPECT_EQ(s.samplesPerChannel, 20000u);
    EXPECT_EQ(s.range, nQVELRLP100::kRangeBipolar10V);
    EXPECT_EQ(s.sampleBuffer, mSetUp->library.getSampleBuffer());
    EXPECT_EQ(mSetUp->library.getSampleBufferBytes(), 2u * 4 * 20000);
    // The addresses are compared, not the contents: the library works on the calibrator's own
    // settings object, so a range or channel the calibrator changes is seen by the library at
    // once.
    EXPECT_EQ(mSetUp->library.getAcquisitionSettings(), &s);
    EXPECT_EQ(mSetUp->library.getRuntimeManagers().ai, &mSetUp->ai);
    EXPECT_EQ(mSetUp->dacCalibrator.getSettleMilliseconds(), 50u);
    EXPECT_EQ(mSetUp->ai.journal().at(0).kind, nQVELRU_TEST::tAIEvent::kOpen);
    // The caldacs are opened twice around the PWM: each opening starts both controllers.
    size_t starts = 0;
    for (const auto& c : R::refVoltageControls(tOlderCalibrationSetUp::device()))
        starts += c.code == 1 ? 1 : 0;
    EXPECT_EQ(starts, 4u);
    // Neither of the next two calls may touch the hardware, which shows as a timeline that does
    // not grow.
    const size_t before = timeline().size();
    calibrator().emptyOperation();
    EXPECT_EQ(calibrator().getCalibrationTemperature(), 0.0);
    EXPECT_EQ(timeline().size(), before);
    EXPECT_EQ(mSetUp->calibrator->getModel(), GetParam());
}

TEST_P(Z84xCalibrator, WithoutItsPartsOpeningIsRefused) {
    // A fresh calibrator replaces the one in the set-up, so nothing has been opened on it when the
    // incomplete set of managers is handed over.
    mSetUp->calibrator = tBaseMIOCalibrationManager::createBoardCalibrator<tOstrelBoardCalibrator>(
        GetParam()->calibration->boardCalibrator, mStatus);
    ASSERT_NE(mSetUp->calibrator, nullptr);
    auto managers = mSetUp->managers();
    managers.pwm = nullptr;
    calibrator().openRuntimes(managers, &mSetUp->dacCalibrator, &mSetUp->library, GetParam(),
                              mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    // An empty journal shows that the parts are checked before the AI runtime is opened, so a
    // refusal leaves nothing to close.
    EXPECT_TRUE(mSetUp->ai.journal().empty());
    // The new status starts without an error, so the code it ends with comes from selfCalibrate
    // itself and is not carried over from the failed opening.
    tStatus2 status;
    calibrator().selfCalibrate(status);
    EXPECT_EQ(status.code, -50004);
}

TEST_P(Z84xCalibrator, SelfCalibrationTrimsEveryRangeAndStoresEachCode) {
    open();
    const int16_t r = mSetUp->board.storedReference();
    storeReference(kSelfArea, r);
    // The other area is selected on purpose. Without this the reference would be found even if the
    // calibrator never selected its own area.
    mSetUp->storage.setArea(kExternalArea, mStatus);
    calibrator().selfCalibrate(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    const tTimeline all = timeline();
    // After the test's own selection of 14694, the calibrator selects 14693 and reads there.
    const size_t start = indexOf(all, "area 14693", indexOf(all, "area 14694"));
    ASSERT_LT(start + 1, all.size());
    EXPECT_EQ(all.at(start + 1), "field 14689 read");
    EXPECT_EQ(coefficientKeys(all), expectedKeys(*GetParam()));

    // Every code reached the EEPROM's self-calibration area, and no search ended at an extreme.
    const auto coefficients = linesOf(all, {"coef"});
    const auto stored = elements();
    // Equal counts mean that no two coefficients shared an element; a duplicate key would
    // overwrite the earlier code and leave the map smaller than the list.
    EXPECT_EQ(stored.size(), coefficients.size());
    for (const auto& [key, value] : stored) {
        EXPECT_EQ(std::get<0>(key), kSelfArea);
        ASSERT_EQ(value.size(), 1u);
        // A code is one byte, so 0 and 255 are the ends of a search. A code there would mean that
        // the target was perhaps not reached.
        EXPECT_GT(value[0], 0);
        EXPECT_LT(value[0], 255);
    }

    // The gains found on +/-10 V make the channels read the stored reference.
    const double reference = Z::decodeReference(r, bits());
    const auto& board = mSetUp->board;
    for (uint32_t c = 0; c < 4; ++c) {
        // The channel's true gain is rebuilt from its simulated error and the codes found. Code
        // 128 is neutral; a step of id 0 changes the gain by 0.0005 and one of id 1 by 0.0001, so
        // code 148 on id 0 multiplies it by 1.01.
        double gain = 1 + board.gainErrors[c];
        for (const auto& line : coefficients) {
            std::istringstream in(line.substr(5));
            uint32_t id, group, channel, code;
            std::string range;
            in >> id >> group >> channel >> range >> code;
            if (group == 1 && channel == c && range == "10V" && id == 0)
                gain *= 1 + 0.0005 * (code - 128.0);
            if (group == 1 && channel == c && range == "10V" && id == 1)
                gain *= 1 + 0.0001 * (code - 128.0);
        }
        // The tolerance follows the finest step at hand: the Z840 has only the 0.0005 steps, while
        // the Z850 refines with steps of 0.0001.
        EXPECT_NEAR(gain * board.sourceVoltsPerStep / reference, 1.0,
                    isZ840(*GetParam()) ? 5e-4 : 2e-4)
            << "channel " << c;
    }

    // Loading comes back on for the AI caldacs before the outputs are calibrated; the
    // outputs loop back at +/-C and 0.
    const size_t loading = indexOf(all, "loading ai on");
    size_t firstAO = all.size(), lastAI = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].rfind("coef ", 0) != 0) continue;
        // The line is an output's when " 2 " sits right after the id, at the first space from
        // position 5. In "coef 34 1 2 10V 130" the first " 2 " found is the channel, further
        // along, so the line counts as an input.
        const bool output = all[i].find(" 2 ", 6) != std::string::npos &&
                            all[i].find(" 2 ", 6) == all[i].find(' ', 5);
        if (output && firstAO == all.size()) firstAO = i;
        if (!output) lastAI = i;
    }
    EXPECT_LT(lastAI, loading);
    EXPECT_LT(loading, firstAO);
    const int code = isZ840(*GetParam()) ? 1995 : 32112;
    for (uint32_t i = 0; i < 2; ++i) {
        const std::string channel = std::to_string(i);
        EXPECT_LT(indexOf(all, "ao write " + channel + " " + std::to_string(code)), all.size());
        EXPECT_LT(indexOf(all, "ao write " + channel + " " + std::to_string(-code)), all.size());
        // The zero write must have a configure call just before it and the loop-back reading just
        // after it. That reading takes output i as source 300 + i, on channel 3 and the +/-0.2 V
        // range.
        const size_t zero = indexOf(all, "ao write " + channel + " 0");
        EXPECT_EQ(all.at(zero - 1), "ao configure " + channel + " 1");
        EXPECT_EQ(all.at(zero + 1), "read " + std::to_string(300 + i) + "/256 ch3 200mV");
    }
    EXPECT_EQ(all.back(), "wait 500");
}

TEST_P(Z84xCalibrator, TrimsTheHighRangesChannelByChannelOnTheHighMinusZeroReading) {
    open();
    storeReference(kSelfArea, 0);
    // calibrateAI takes the reference in volts per PWM step; 0.025 is what a stored 0 decodes to
    // at either width.
    calibrator().calibrateAI(0.025, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tTimeline all = timeline();
    // On +/-50 V each channel: its gain searches at PWM 200 and 0, its offsets on the ground
    // reading, then one conversion on +/-10 V.
    for (uint32_t c = 0; c < 4; ++c) {
        const std::string ch = "ch" + std::to_string(c);
        EXPECT_LT(indexOf(all, "read 261/257 " + ch + " 50V"), all.size());
        EXPECT_LT(indexOf(all, "read 257/257 " + ch + " 50V"), all.size());
        const size_t tenVolts = indexOf(all, "read 257/257 " + ch + " 10V");
        ASSERT_LT(tenVolts, all.size());
        EXPECT_EQ(all.at(tenVolts + 1), "convert");
    }
    const auto pwm = linesOf(all, {"pwm"});
    // The set drops repeats, since just the presence of both levels matters and not how often they
    // are used.
    const std::set<std::string> levels(pwm.begin(), pwm.end());
    EXPECT_TRUE(levels.count("pwm 200") == 1 && levels.count("pwm 0") == 1);
    // The range and channel of the last trim stay in the settings. A later external measurement on
    // the Z850 starts from them.
    EXPECT_EQ(calibrator().getAcquisitionSettings().range, nQVELRLP100::kRangeBipolar20V);
    EXPECT_EQ(calibrator().getAcquisitionSettings().currentChannel, 3u);
}

TEST_P(Z84xCalibrator, AdjustmentMeasuresTheExternalReferenceAndStoresIt) {
    open();
    // Starting in the self-calibration area makes the change to 14694 visible, and clearing the
    // calls removes the lines of the opening from the timeline.
    mSetUp->storage.setArea(kSelfArea, mStatus);
    R::clearRuntimeCalls();
    calibrator().adjustToReference(5.0, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    const tTimeline all = timeline();
    const size_t start = indexOf(all, "area 14694");
    ASSERT_LT(start, all.size());
    const bool z840 = isZ840(*GetParam());
    // The resets, the settle, then the readings of the external and the ground input.
    const size_t external = indexOf(all, "read 0/8 ch0 " + std::string(z840 ? "5V" : "10V"), start);
    ASSERT_LT(external, all.size());
    EXPECT_EQ(all.at(external - 1), z840 ? "caldac ai 6 0 0" : "wait 500");
    if (z840) {
        EXPECT_EQ(tTimeline(all.begin() + external, all.begin() + external + 7),
                  (tTimeline{"read 0/8 ch0 5V", "acquire", "read 257/257 ch0 5V", "acquire",
                             "pwm 0", "wait 10", "read 261/257 ch0 5V"}));
        tTimeline sweep;
        // The sweep has 21 levels from 0 to 200 with three lines each, hence the 63 lines compared
        // below.
        for (uint32_t v = 0; v <= 200; v += 10) {
            sweep.push_back("pwm " + std::to_string(v));
            sweep.push_back("wait 40");
            sweep.push_back("acquire");
        }
        EXPECT_EQ(tTimeline(all.begin() + external + 7, all.begin() + external + 7 + 63), sweep);
    } else {
        EXPECT_EQ(tTimeline(all.begin() + external, all.begin() + external + 12),
                  (tTimeline{"read 0/8 ch0 10V", "acquire", "read 257/257 ch0 10V", "acquire",
                             "pwm 200", "wait 250", "read 261/257 ch0 10V", "acquire", "pwm 0",
                             "wait 250", "acquire", "caldac ai 0 0 128"}));
    }
    // The measure is stored, then the final settle.
    const auto fields = linesOf(all, {"field"});
    // A single field line also shows that the old reference is not read, as a read would be logged
    // as a field line too.
    ASSERT_EQ(fields.size(), 1u);
    const int r = std::stoi(fields[0].substr(std::string("field 14689 = ").size()));
    // This is the reference in 1/256 codes away from a quarter of the full scale. A step of 0.0251
    // V at 12 bits gives 200 * 0.0251 * 4096 / 20 = 1028.096 codes, less 1024 is 4.096, times 256
    // is about 1049.
    const double exact = (200 * mSetUp->board.sourceVoltsPerStep * std::ldexp(1.0, bits()) / 20 -
                          std::ldexp(1.0, bits() - 2)) *
                         256;
    EXPECT_NEAR(r, exact, 2.0);
    EXPECT_EQ(all.back(), "wait 500");
    // The reference is written after all coefficients, so a calibration that fails on the way
    // leaves the old one in place.
    EXPECT_EQ(*(all.end() - 2), fields[0]);
    EXPECT_EQ(coefficientKeys(all), expectedKeys(*GetParam()));
    const auto stored = elements();
    EXPECT_EQ(stored.size(), linesOf(all, {"coef"}).size());
    for (const auto& element : stored) EXPECT_EQ(std::get<0>(element.first), kExternalArea);
}

TEST_P(Z84xCalibrator, ATargetOutOfReachWritesNoFurtherCoefficient) {
    struct tCase {
        const char* name;
        bool aiOutOfReach;
    };
    for (const tCase& c : {tCase{"AI gain", true}, tCase{"AO gain", false}}) {
        SCOPED_TRACE(c.name);
        // Both cases need empty journals and a blank board, so the old set-up is released, the
        // runtimes are reset and a new set-up is built, in that order.
        mSetUp.reset();
        R::resetRuntimes();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(*GetParam());
        open();
        // An error of 0.2 is beyond the trim: code 0 on id 0 takes off 128 * 0.0005 = 6.4 %, which
        // leaves 1.2 * 0.936 = 1.12, and the finer gain can take off just 1.28 % more.
        if (c.aiOutOfReach)
            mSetUp->board.gainErrors[1] = 0.2;
        else
            mSetUp->board.aoGainErrors[1] = 0.3;
        tStatus2 status;
        calibrator().adjustToReference(5.0, status);
        EXPECT_EQ(status.code, -200157);
        const tTimeline all = timeline();
        if (c.aiOutOfReach) {
            // Channel 0 is within reach, yet its gain is not stored either: the gains of a range
            // are searched for all channels before the first one is written.
            EXPECT_TRUE(linesOf(all, {"coef"}).empty());
            EXPECT_EQ(indexOf(all, "loading ai on"), all.size());
            EXPECT_TRUE(linesOf(all, {"ao"}).empty());
        } else {
            // The first output is stored; the second output's gain misses, nothing follows.
            auto keys = expectedKeys(*GetParam(), false);
            for (uint32_t id : {0, 1, 6, 7})
                keys.push_back("coef " + std::to_string(id) + " 2 0 10V");
            EXPECT_EQ(coefficientKeys(all), keys);
        }
        EXPECT_TRUE(linesOf(all, {"field"}).empty());
        EXPECT_NE(all.back(), "wait 500");
    }
}

TEST_P(Z84xCalibrator, RuntimeFailuresPassThroughAndEndTheCalibration) {
    struct tCase {
        const char* name;
        bool eeprom;  // else the AI runtime
        int32_t code;
        size_t coefficients;
    };
    // The EEPROM refuses the third coefficient (its control is still journaled); the AI
    // runtime fails a conversion within the first search, before any coefficient.
    for (const tCase& c : {tCase{"EEPROM", true, -12345, 3}, tCase{"AI", false, -23456, 0}}) {
        SCOPED_TRACE(c.name);
        mSetUp.reset();
        R::resetRuntimes();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(*GetParam());
        open();
        if (c.eeprom)
            R::failPrimitiveControl(273, 3, c.code);
        else
            mSetUp->ai.failNth(nQVELRU_TEST::tAIEvent::kConvert, 5, c.code);
        tStatus2 status;
        calibrator().selfCalibrate(status);
        EXPECT_EQ(status.code, c.code);
        // The count shows where the run stopped: the refused third write is the last one tried,
        // and no fourth follows.
        EXPECT_EQ(linesOf(timeline(), {"coef"}).size(), c.coefficients);
        EXPECT_TRUE(linesOf(timeline(), {"ao", "loading"}).empty());
    }
}

// The PWM values of the gain searches of one range: those between the last coefficient of the
// range before and the first of the range.
std::set<std::string> sweepValues(const tTimeline& all, const std::string& before,
                                  const std::string& first, size_t& count) {
    // The end is searched from the start position on, so an earlier line of the same text cannot
    // be taken for it. If the end is missing, the sweep runs to the end of the timeline.
    const size_t from = indexOf(all, before), to = indexOf(all, first, from);
    std::set<std::string> values;
    count = 0;
    for (size_t i = from; i < to && i < all.size(); ++i)
        if (all[i].rfind("pwm ", 0) == 0) {
            values.insert(all[i]);
            ++count;
        }
    return values;
}

TEST_P(Z84xCalibrator, TheZ840SweepsEachRangeWithItsStepAndPoints) {
    if (!isZ840(*GetParam())) GTEST_SKIP() << "the Z850 reads two levels";
    open();
    calibrator().calibrateAI(0.025, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tTimeline all = timeline();
    size_t count = 0;
    std::set<std::string> expected;
    // The top level stays inside the range being trimmed: 72 steps of 0.025 V are 1.8 V on +/-2 V.
    for (uint32_t v = 0; v <= 72; v += 4) expected.insert("pwm " + std::to_string(v));
    // Ten readings, each the first value and the 19 points.
    EXPECT_EQ(sweepValues(all, "coef 6 1 3 5V", "coef 0 1 0 2V", count), expected);
    EXPECT_EQ(count, 10u * 20);
    expected.clear();
    // On +/-0.2 V the top is 7 * 0.025 = 0.175 V, so the step shrinks to 1. Eight points and the
    // first value make the nine writes per reading counted below.
    for (uint32_t v = 0; v <= 7; ++v) expected.insert("pwm " + std::to_string(v));
    EXPECT_EQ(sweepValues(all, "coef 6 1 3 500mV", "coef 0 1 0 200mV", count), expected);
    EXPECT_EQ(count, 10u * 9);
    // On +/-5 V the offset caldacs are zeroed after the reset.
    const size_t reset = indexOf(all, "caldac ai 6 3 128", indexOf(all, "coef 6 1 3 10V"));
    ASSERT_LT(reset + 5, all.size());
    EXPECT_EQ(
        tTimeline(all.begin() + reset + 1, all.begin() + reset + 5),
        (tTimeline{"caldac ai 6 0 0", "caldac ai 6 1 0", "caldac ai 6 2 0", "caldac ai 6 3 0"}));
}

TEST_P(Z84xCalibrator, TheZ850MeasuresOnTheRangeTheLastCalibrationLeft) {
    if (isZ840(*GetParam())) GTEST_SKIP() << "the Z840 measures on +/-5 V";
    open();
    // The first measurement runs on the settings from the opening, channel 0 and +/-10 V. The
    // self-calibration reads no external input, so the second line belongs to the last call.
    calibrator().adjustToReference(5.0, mStatus);
    calibrator().selfCalibrate(mStatus);
    calibrator().adjustToReference(5.0, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    tTimeline external;
    for (const auto& line : linesOf(timeline(), {"read"}))
        if (line.rfind("read 0/8 ", 0) == 0) external.push_back(line);
    EXPECT_EQ(external, (tTimeline{"read 0/8 ch0 10V", "read 0/8 ch3 20V"}));
}

INSTANTIATE_TEST_SUITE_P(Boards, Z84xCalibrator, ::testing::ValuesIn(z84xBoards()),
                         nQVELRU_TEST::boardName);

TEST(StoredReference, EncodesAndDecodesTheCalibrationSource) {
    for (uint32_t bits : {12u, 16u}) {
        SCOPED_TRACE(bits);
        EXPECT_DOUBLE_EQ(Z::decodeReference(0, bits), 0.025);
        tStatus2 status;
        EXPECT_EQ(Z::encodeReference(0.025, bits, status), 0);
        // A round trip may lose one count to rounding, but only downwards. At -32768 there is no
        // lower int16_t value, so that one must come back exactly.
        for (int16_t r : {int16_t(1049), int16_t(-700), int16_t(32767), int16_t(-32768)}) {
            const int16_t back = Z::encodeReference(Z::decodeReference(r, bits), bits, status);
            EXPECT_TRUE(back == r || back == r - 1) << r << " " << back;
        }
        EXPECT_EQ(status.code, 0);
        const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
        // 0.03 V is 1228.8 codes at 12 bits, 204.8 above the middle, while the field reaches less
        // than 128 either way upwards and 128 downwards. The refusal returns 0, which is also the
        // code for 0.025 V, so a caller must look at the status.
        for (double reference : {nan, inf, -inf, 0.03, 0.02}) {
            tStatus2 refused;
            EXPECT_EQ(Z::encodeReference(reference, bits, refused), 0);
            EXPECT_EQ(refused.code, -200157);
            EXPECT_EQ(refused.getLine(), Z::kReferenceOutOfRangeLine);
        }
    }
    // Worked through, 1024 / 256 = 4 codes above 1024, and 1028 * 20 / 4096 / 200 is about
    // 0.025098 V per step.
    EXPECT_DOUBLE_EQ(Z::decodeReference(1024, 12), (1024 / 256.0 + 1024) * 20 / 4096 / 200);
}

}  // namespace
}  // namespace nQVELR100
