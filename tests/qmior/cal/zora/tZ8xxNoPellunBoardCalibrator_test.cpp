// The Z8xxNoPellun calibrator on the PCI-Z820 and PCI-Z822 boards, against the older board
// model through a journaling AI runtime: the reference in 12-bit codes, the per-channel range
// trims, the analog outputs offset first, and a measure the field cannot hold.
#include "qmior/cal/zora/tZ8xxNoPellunBoardCalibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qmior/cal/managers/eepromControls.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using Z = tZ8xxNoPellunBoardCalibrator;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tOlderCalibrationSetUp;
using nQVELRU_TEST::tTimeline;

// The first test checks the reference conversion alone; the others run a full calibration on a
// simulated board and judge it by the timeline of runtime calls. The fixture builds the set-up,
// fits the board model to the calibrator and opens it, in that order, so a test starts with an
// open calibrator. Inputs are trimmed one channel at a time through all ranges, then come the two
// outputs. The adjustment test runs twice on the same set-up, so its second half compares counts
// of stored lines with those left by the first.
TEST(Z8xxNoPellunReference, IsHeldInCodesAndOnlyStoredWhenTheFieldCanHoldIt) {
    EXPECT_EQ(Z::decodeReference(0), 1024.0);
    EXPECT_EQ(Z::decodeReference(256), 1025.0);
    EXPECT_EQ(Z::decodeReference(-32768), 896.0);
    const struct {
        double reference;
        int16_t stored;
    } cases[] = {{1024.0, 0}, {1025.5, 384}, {1023.0, -256}, {1151.99, 32765}, {896.0, -32768}};
    // The field counts 1/256 codes from 1024: 1025.5 is 1.5 * 256 = 384, and 1151.99 is 127.99 *
    // 256 = 32765.44, kept as 32765.
    for (const auto& c : cases) {
        tStatus2 status;
        EXPECT_EQ(Z::encodeReference(c.reference, status), c.stored) << c.reference;
        EXPECT_EQ(status.code, 0);
    }
    // 1152 would need 128 * 256 = 32768, one more than the field can hold, and 895.99 falls just
    // below its lower end of 896.
    for (double bad : {1152.0, 895.99, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        tStatus2 status;
        Z::encodeReference(bad, status);
        EXPECT_EQ(status.code, -200157) << bad;
    }
}

class Z8xxNoPellunCalibrator : public nQVELRU_TEST::tStandInFixture,
                               public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(nQVELRU_TEST::modelNamed(GetParam()));
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
        mSetUp->board.fitToCalibrator();
        mSetUp->open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void TearDown() override {
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    uint32_t channels() const { return mSetUp->model.analogInput->channelCount; }
    // The coefficients "coef id group channel range" without their codes.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& line : linesOf(mSetUp->timeline(), {"coef"}))
            out.push_back(line.substr(0, line.rfind(' ')));
        return out;
    }
    std::vector<std::string> expectedKeys() const {
        std::vector<std::string> out;
        // Each channel goes through all six ranges, gain (0) before offset (6), before the next
        // one starts. For the outputs the pair is the other way round, offset before gain.
        for (uint32_t c = 0; c < channels(); ++c)
            for (const char* range : {"10V", "5V", "2V", "1V", "500mV", "200mV"})
                for (uint32_t id : {0, 6})
                    out.push_back("coef " + std::to_string(id) + " 1 " + std::to_string(c) + " " +
                                  range);
        for (uint32_t i = 0; i < 2; ++i)
            for (uint32_t id : {6, 0})
                out.push_back("coef " + std::to_string(id) + " 2 " + std::to_string(i) + " 10V");
        return out;
    }

    std::unique_ptr<tOlderCalibrationSetUp> mSetUp;
    tStatus2 mStatus;
};

TEST_P(Z8xxNoPellunCalibrator, SelfCalibrationTrimsEachChannelOnItsOwnThenTheOutputs) {
    // This is a reference to the live settings, so the check at the end of the test sees the range
    // the calibration left behind.
    const auto& s = mSetUp->calibrator->getAcquisitionSettings();
    EXPECT_EQ(s.sampleClockDivisor, 4u);
    EXPECT_TRUE(s.channels.empty());
    // The buffer holds 20000 two-byte samples of a single channel, as channels are read one by one
    // and the channel list stays empty.
    EXPECT_EQ(mSetUp->library.getSampleBufferBytes(), 2u * 20000);
    mSetUp->storage.setArea(14693, mStatus);
    // A stored 0 stands for 1024 codes, the middle of what the field can hold.
    const uint8_t zero[2] = {0, 0};
    writeEEPROMField(mSetUp->storage, kEEPROMWriteField2, 14689, zero, 2, mStatus);
    mSetUp->calibrator->selfCalibrate(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    EXPECT_EQ(keys(), expectedKeys());
    const tTimeline all = mSetUp->timeline();
    // Each output's offset on the +/-0.2 V loop-back before its gain on +/-10 V.
    for (uint32_t i = 0; i < 2; ++i) {
        const std::string source = std::to_string(300 + i) + "/256";
        // Both start at the size, meaning not found, and keep the first match. If the offset
        // reading were missing, low could not be below high and the first check would fail.
        size_t low = all.size(), high = all.size();
        for (size_t k = 0; k < all.size(); ++k) {
            if (low == all.size() && all[k].rfind("read " + source, 0) == 0 &&
                all[k].find("200mV") != std::string::npos)
                low = k;
            if (high == all.size() && all[k].rfind("read " + source, 0) == 0 &&
                all[k].find(" 10V") != std::string::npos)
                high = k;
        }
        EXPECT_LT(low, high) << i;
        EXPECT_LT(high, all.size()) << i;
    }
    // The range ends on +/-10 V.
    EXPECT_EQ(s.range, Z::kRanges[0]);
}

TEST_P(Z8xxNoPellunCalibrator, AdjustmentStoresTheSourceInCodesOrNothingWhenNotFinite) {
    mSetUp->calibrator->adjustToReference(mSetUp->board.externalVolts, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    const auto fields = linesOf(mSetUp->timeline(), {"field"});
    ASSERT_FALSE(fields.empty());
    // 200 steps of 0.0251 V in codes of 20 V over 4096: 1028.1.
    const int stored = std::stoi(fields.back().substr(fields.back().rfind(' ')));
    EXPECT_NEAR(Z::decodeReference(static_cast<int16_t>(stored)), 0.0251 * 200 * 4096 / 20, 0.5);

    tStatus2 none;
    // The source still reads high, but the external input now reads the same as ground. With no
    // difference to scale by, the measure is not finite and must be refused before anything is
    // written.
    mSetUp->ai.mean = [](const nQVELRU_TEST::tAIConfiguration& c, uint32_t) {
        return c.source == 261 ? 1000.0 : 0.0;
    };
    // The first adjustment has already stored lines, so the test compares the count before and
    // after instead of expecting none.
    const size_t before = linesOf(mSetUp->timeline(), {"field", "coef"}).size();
    mSetUp->calibrator->adjustToReference(7.5, none);
    EXPECT_EQ(none.code, -200157);
    EXPECT_EQ(linesOf(mSetUp->timeline(), {"field", "coef"}).size(), before);
}

INSTANTIATE_TEST_SUITE_P(Boards, Z8xxNoPellunCalibrator, ::testing::Values("PCI-Z820", "PCI-Z822"),
                         [](const auto& info) {
                             // Test names may hold just letters, digits and underscores, so the
                             // hyphen at index 3 is replaced in a copy: "PCI-Z820" becomes
                             // "PCI_Z820". A board name with its hyphen elsewhere would need
                             // another rule.
                             std::string name = info.param;
                             name[3] = '_';
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100
