// The Z864_Z874 and Z880 calibrators on their boards, against the older board model through a
// journaling AI runtime: the coarse-gain codes, the float reference, the range walk and its
// coefficients, the adjustment's measure and a measure that is not finite.
#include "qmior/cal/zora/tReferenceAnchoredBoardCalibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qmior/cal/zora/tZ864_Z874BoardCalibrator.h"
#include "qmior/cal/zora/tZ880Calibrator.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using A = tReferenceAnchoredBoardCalibrator;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tOlderCalibrationSetUp;
using nQVELRU_TEST::tTimeline;

TEST(CoarseGainCode, FollowsTheDeviationAndHoldsToTheCaldacsReach) {
    const double nominal = 20.0 / 65536;
    // The code is 128 - 12800 * relative, cut to a whole number and held to 0..255. A deviation of
    // 0.005 gives 128 - 64 = 64, and 0.0001 gives 126.72, which becomes 126. Beyond one percent
    // the caldac has no reach left: 0.02 would be -128 and is held at 0, and -0.02 would be 384
    // and is held at 255.
    const struct {
        double relative;
        uint32_t code;
    } cases[] = {{0.0, 128}, {0.005, 64},  {-0.005, 192}, {0.01, 0},    {-0.0099, 254},
                 {0.02, 0},  {-0.02, 255}, {-0.5, 255},   {0.0001, 126}};
    for (const auto& c : cases) {
        tStatus2 status;
        EXPECT_EQ(A::coarseGainCode(c.relative * nominal, nominal, status), c.code) << c.relative;
        EXPECT_EQ(status.code, 0);
    }
    // Infinity is an error like NaN and is not held to the end of the range. The code answered
    // alongside the error is not checked, so nothing should rely on it.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        tStatus2 status;
        A::coarseGainCode(bad, nominal, status);
        EXPECT_EQ(status.code, -200157);
    }
}

// Has to match the journal's text letter for letter. The group is fixed at 1, and the trimmed code
// that ends a journal line is left out, as it depends on the board's errors.
std::string key(uint32_t id, uint32_t channel, const std::string& range) {
    return "coef " + std::to_string(id) + " 1 " + std::to_string(channel) + " " + range;
}

// Decides by the calibrator's class in the model record, so the PCI and PXI variants are treated
// alike.
bool isZ880(const tDeviceModelRecord& model) {
    return std::string(model.calibration->boardCalibrator) == tZ880Calibrator::kClassName;
}

class ReferenceAnchoredCalibrator : public nQVELRU_TEST::tStandInFixture,
                                    public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mModel = &nQVELRU_TEST::modelNamed(GetParam());
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(*mModel);
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
        mSetUp->board.fitToCalibrator();
        mSetUp->open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void TearDown() override {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    uint32_t channels() const { return mModel->analogInput->channelCount; }
    // Every coefficient "coef id group channel range", without its code.
    static std::vector<std::string> keys(const tTimeline& all) {
        std::vector<std::string> out;
        for (const auto& line : linesOf(all, {"coef"}))
            out.push_back(line.substr(0, line.rfind(' ')));
        return out;
    }
    std::vector<std::string> expectedKeys() const {
        std::vector<std::string> out;
        const auto all = [&](uint32_t id, const std::string& range) {
            for (uint32_t c = 0; c < channels(); ++c) out.push_back(key(id, c, range));
        };
        // The order counts, since the lists are compared whole: range outermost, then coefficient,
        // then channel. The Z880 has two coefficients for each channel on its one range; the
        // others have four on each of four ranges, 64 entries for four channels.
        if (isZ880(*mModel)) {
            all(0, "5V");
            all(6, "5V");
            return out;
        }
        for (const char* range : {"10V", "5V", "2500mV", "1250mV"})
            for (uint32_t id : {0, 1, 6, 7}) all(id, range);
        return out;
    }
    // Field 14689 of the area as the EEPROM primitive's image holds it.
    bool storedReference(uint32_t area, float& value) const {
        nQVELRK::tEEPROMPart image;
        if (!R::eepromImage(tOlderCalibrationSetUp::device(), image)) return false;
        const auto field = image.fields.find({area, 14689});
        // The size is checked before the copy because memcpy takes exactly four bytes. When the
        // field is missing or has another size, value is left untouched.
        if (field == image.fields.end() || field->second.size() != 4) return false;
        std::memcpy(&value, field->second.data(), 4);
        return true;
    }

    const tDeviceModelRecord* mModel = nullptr;
    std::unique_ptr<tOlderCalibrationSetUp> mSetUp;
    tStatus2 mStatus;
};

TEST_P(ReferenceAnchoredCalibrator, OpensItsRuntimesWithItsSettings) {
    const auto& s = mSetUp->calibrator->getAcquisitionSettings();
    const bool z880 = isZ880(*mModel);
    EXPECT_EQ(s.sampleClockDivisor, z880 ? 80u : 83u);
    EXPECT_EQ(s.samplesPerChannel, z880 ? 32000u : 38560u);
    // Null stands for no single range: these boards walk through four of them, while the Z880
    // stays on one.
    EXPECT_EQ(s.range, z880 ? nQVELRLP100::kRangeBipolar5V : nullptr);
    EXPECT_EQ(s.channels.size(), channels());
    EXPECT_EQ(mSetUp->library.getSettleMillisecondsPerPercent(), z880 ? 0u : 12u);
    // The library refers to the calibrator's own settings object and not to a copy, so the
    // calibrator must live as long as the library uses it.
    EXPECT_EQ(mSetUp->library.getAcquisitionSettings(), &s);
    if (!z880) {
        // The cast holds only because the Z880, whose calibrator is another class, is excluded
        // just above.
        EXPECT_EQ(static_cast<tZ864_Z874BoardCalibrator&>(*mSetUp->calibrator).getADCBits(), 16u);
    }
    // No analog outputs: nothing to calibrate there.
    const size_t before = mSetUp->timeline().size();
    mSetUp->calibrator->calibrateAO(mStatus);
    EXPECT_EQ(mSetUp->timeline().size(), before);
}

// One calibration per board keeps the run short: self-calibration on the PCI boards, the
// adjustment on the PXI boards.
bool selfCalibrates(const char* name) { return std::string(name).rfind("PCI", 0) == 0; }

TEST_P(ReferenceAnchoredCalibrator, SelfCalibrationAnchorsOnTheStoredFloatReference) {
    if (!selfCalibrates(GetParam())) GTEST_SKIP();
    const float reference = static_cast<float>(mSetUp->board.referenceVolts);
    // The reference is written to area 14693, and the area is then switched, so the calibration
    // starts with 14694 selected.
    mSetUp->storage.setArea(14693, mStatus);
    writeSingleField(mSetUp->storage, 14689, reference, mStatus);
    mSetUp->storage.setArea(14694, mStatus);
    mSetUp->calibrator->selfCalibrate(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    // An exact comparison works because the expected value went through the same rounding to
    // float.
    EXPECT_EQ(mSetUp->library.getReferenceVoltage(), reference);
    const tTimeline all = mSetUp->timeline();
    EXPECT_EQ(keys(all), expectedKeys());
    // Its volts per percent: the source's 200 steps of 0.0251 V over 100 percent.
    EXPECT_NEAR(mSetUp->library.getPWMGain(), 0.0502, 2e-4);
    // The caldacs of every channel start from mid-scale.
    const auto caldacs = linesOf(all, {"caldac"});
    // Only the leading caldac lines are resets; the searches write theirs afterwards. The
    // assertion on the size keeps the loop inside the list.
    const uint32_t resets = isZ880(*mModel) ? 2 * 8 : 4 * channels();
    ASSERT_GE(caldacs.size(), resets);
    for (uint32_t i = 0; i < resets; ++i)
        EXPECT_EQ(caldacs[i].substr(caldacs[i].rfind(' ')), " 128");
    // Every search converged inside the caldac's reach.
    for (const auto& line : linesOf(all, {"coef"})) {
        // The trimmed code is the last word of the line. A 0 or 255 would mean that the search ran
        // into the end of the caldac.
        const int code = std::stoi(line.substr(line.rfind(' ')));
        // On these boards coefficient 0 is the coarse gain, whose code can rightly be 0 or 255.
        // The Z880 is not excused, so its coefficient 0 has to stay inside the range.
        if (line.rfind("coef 0 ", 0) == 0 && !isZ880(*mModel)) continue;  // computed, may clamp
        EXPECT_GT(code, 0) << line;
        EXPECT_LT(code, 255) << line;
    }
}

TEST_P(ReferenceAnchoredCalibrator, AdjustmentStoresItsMeasureOfTheReference) {
    if (selfCalibrates(GetParam())) GTEST_SKIP();
    mSetUp->calibrator->adjustToReference(mSetUp->board.externalVolts, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    float stored = 0;
    ASSERT_TRUE(storedReference(14694, stored));
    // The stored value is a measurement, so it has to agree only within 2 mV.
    EXPECT_NEAR(stored, mSetUp->board.referenceVolts, 2e-3);
    const tTimeline all = mSetUp->timeline();
    EXPECT_EQ(keys(all), expectedKeys());
    // The reference is measured on +/-10 V (the Z880 on its one range) before any trim.
    const std::string range = isZ880(*mModel) ? "5V" : "10V";
    // Both kinds are listed together so that their order shows: with three reads in front, no
    // coefficient was trimmed before the measure was taken.
    const auto reads = linesOf(all, {"read", "coef"});
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(reads[0], "read 261/257 ch0 " + range);
    EXPECT_EQ(reads[1], "read 257/257 ch0 " + range);
    EXPECT_EQ(reads[2], "read 0/8 ch0 " + range);
}

TEST_P(ReferenceAnchoredCalibrator, AMeasureThatIsNotFiniteTrimsAndStoresNothing) {
    // No external signal: the external input reads the ground.
    mSetUp->board.externalVolts = 0.0;
    mSetUp->board.offsets.assign(8, 0.0);
    // The external input and the ground both average 0, so a scale taken from their difference has
    // nothing to divide by. Source 261 still answers an ordinary 20000, which leaves that zero
    // difference as the cause of the error.
    mSetUp->ai.mean = [&](const nQVELRU_TEST::tAIConfiguration& c, uint32_t) {
        return c.source == 261 ? 20000.0 : 0.0;
    };
    mSetUp->calibrator->adjustToReference(5.0, mStatus);
    EXPECT_EQ(mStatus.code, -200157);
    float stored = 0;
    EXPECT_FALSE(storedReference(14694, stored));
    // The error has to stop the run before the first trim, or the board would be left partly
    // calibrated against a useless reference.
    EXPECT_TRUE(linesOf(mSetUp->timeline(), {"coef"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, ReferenceAnchoredCalibrator,
                         ::testing::Values("PCI-Z862", "PCI-Z864", "PCI-Z872", "PCI-Z874",
                                           "PXI-Z862", "PXI-Z864", "PXI-Z872", "PXI-Z874",
                                           "PCI-Z880", "PXI-Z880"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen after the three-letter bus name is replaced.
                             name[3] = '_';
                             return name;
                         });

class Z864_Z874Calibrator : public nQVELRU_TEST::tStandInFixture {};

TEST_F(Z864_Z874Calibrator, TheLowRangesReadTheMiddlePathWithItsGainFromPlusMinus5V) {
    const tDeviceModelRecord& model = nQVELRU_TEST::modelNamed("PCI-Z864");
    tOlderCalibrationSetUp setUp(model);
    setUp.board.fitToCalibrator();
    tStatus2 status;
    setUp.open(status);
    setUp.storage.setArea(14693, status);
    writeSingleField(setUp.storage, 14689, 7.0f, status);
    setUp.calibrator->selfCalibrate(status);
    ASSERT_EQ(status.code, 0);
    const tTimeline all = linesOf(setUp.timeline(), {"read", "reads", "coef"});
    // Finds the first entry that starts with the text, so a trimmed code at the end need not be
    // known. An absent line answers all.size(), which fails a check that it comes before something
    // else.
    const auto at = [&](const std::string& line) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(line, 0) == 0) return i;
        return all.size();
    };
    // The PWM gain of the middle path is measured on +/-5 V after the +/-5 V trims, then the
    // +/-2.5 V sweeps read that path.
    const size_t lastFive = at("coef 7 1 3 5V");
    const size_t middle = at("read 271/257 ch0 5V");
    const size_t firstLow = at("coef 0 1 0 2500mV");
    EXPECT_LT(lastFive, middle);
    EXPECT_LT(middle, firstLow);
    EXPECT_LT(at("reads 271/257 m0 2500mV"), firstLow);
    EXPECT_LT(at("reads 271/257 m0 1250mV"), all.size());
    // The upper two ranges are swept through 272 and not 271, and the walk goes from the wide
    // range to the narrow one.
    EXPECT_LT(at("reads 272/257 m0 10V"), at("reads 272/257 m0 5V"));
}

}  // namespace
}  // namespace nQVELR100
