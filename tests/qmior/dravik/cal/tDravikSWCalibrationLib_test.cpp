/*
 * Tests a calibration library against a simulated bench: PWM duty settings, averaged acquisitions,
 * table linearization, cubic fitting, and the gain, offset and polynomial elements written to
 * storage. The fixture builds the bench, and a test then calls the library and reads back what
 * reached the fakes: PWM register values, waits, acquisition settings, control blocks and stored
 * elements. Acquired samples come from a signal model, which a test sets directly or through the
 * bench's board parameters. Failure cases check the status code, sometimes its line constant, and
 * also that outputs, registers or stored elements stayed as they were.
 */
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qrtl/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tDravikCalibrationBench.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::tDravikCalibrationBench;
using nQVELRU_TEST::tElementKey;
using L = tDravikSWCalibrationLib;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const tScaledRange& k10V = *nQVELRLP100::kRangeBipolar10V;

// A settling wait of n microseconds sleeps n and the one resolution step it is raised by.
uint64_t waited(uint64_t microseconds) { return microseconds + 1; }

// Gives each test a freshly initialized library on its own bench. mStatus is shared by the whole
// test body, so calls that are expected to fail mostly take a local status, which keeps one error
// from passing for another.
class SWCalibrationLib : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mBench = std::make_unique<tDravikCalibrationBench>("PXIe-Z866");
        ASSERT_EQ(mBench->status.code, 0);
        mBench->initializeLibrary(mStatus);
        ASSERT_EQ(mStatus.code, 0);
        mBench->setCalibratorParameters();
        // Marking the waits and clearing the runtime calls come last, so the exact counts and
        // lists in the tests cover only what the test itself causes and not the set-up above.
        mBench->markWaits();
        R::clearRuntimeCalls();
    }
    void TearDown() override {
        // The bench was built after the base fixture's SetUp, so it is destroyed before the base's
        // TearDown.
        mBench.reset();
        tStandInFixture::TearDown();
    }
    L& lib() { return *mBench->library; }
    std::vector<uint32_t> pwmValues() const { return R::calPWMValues(mBench->device); }

    std::unique_ptr<tDravikCalibrationBench> mBench;
    tStatus2 mStatus;
};

// ---- PWM ---------------------------------------------------------------------------------------

TEST_F(SWCalibrationLib, PWMTicksRegisterAndActualValuesFollowTheTimebase) {
    struct tCase {
        double frequency, duty;
        uint32_t period, high;
    };
    // The period rounds to the nearest tick of the 40 MHz timebase and the high time is cut down
    // to whole ticks. At 8500 Hz, 40e6 / 8500 = 4705.88 gives 4706, and 96.55 % of 4706 = 4543.64
    // gives 4543. The 100 % and 0 % rows check that a low or high time of zero ticks is accepted.
    const tCase cases[] = {{8500, 50, 4706, 2353},   {8500, 96.55, 4706, 4543},
                           {8500, 3.45, 4706, 162},  {30000, 50, 1333, 666},
                           {40000, 67.5, 1000, 675}, {11200, 100, 3571, 3571},
                           {4000, 0, 10000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz " << c.duty << " %");
        tPWMSetting setting;
        lib().setPWMDutyCycle(c.duty, c.frequency, setting, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(setting.periodTicks, c.period);
        EXPECT_EQ(setting.highTicks, c.high);
        EXPECT_EQ(setting.lowTicks, c.period - c.high);
        // Low ticks fill the upper 16 bits and high ticks the lower 16. For 3.45 % at 8500 Hz that
        // is 4544 low and 162 high, or 0x11C000A2.
        EXPECT_EQ(setting.registerValue, ((c.period - c.high) << 16) | c.high);
        // The reported values come from the whole ticks, not from the request: 8500 Hz is reported
        // as 40e6 / 4706, about 8499.79 Hz.
        EXPECT_DOUBLE_EQ(setting.actualFrequency, 40e6 / c.period);
        EXPECT_DOUBLE_EQ(setting.actualDutyFraction, static_cast<double>(c.high) / c.period);
        EXPECT_EQ(pwmValues().back(), setting.registerValue);
    }
}

TEST_F(SWCalibrationLib, TheFirstSettingSettlesByTheWholeScaleLaterOnesByTheChangeOfDuty) {
    tPWMSetting first, second, third;
    lib().setPWMDutyCycle(3.45, 8500, first, mStatus);
    lib().setPWMDutyCycle(6.19, 8500, second, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_TRUE(lib().isPWMProgrammed());
    // The distance uses the actual duties and is cut to whole microseconds: 162 and 291 high ticks
    // of 4706 differ by 0.02741, and times 30000 that gives 822. Computing it from the requested
    // 3.45 % and 6.19 % would give 821.
    const auto step = static_cast<uint64_t>(
        std::fabs(first.actualDutyFraction - second.actualDutyFraction) * 30000.0);
    // The fixed wait neither settles by distance nor clears the first-time flag.
    lib().setPWMDutyCycleAndWait(50, 30000, third, 50, mStatus);
    // The fixed wait is given in milliseconds, so 50 becomes 50000 microseconds. The first entry
    // is the full settle scale, because no earlier duty exists to measure a change from.
    EXPECT_EQ(mBench->waits(), (std::vector<uint64_t>{waited(30000), waited(step), waited(50000)}));
    // The fixed-wait call still records its duty, here 666 / 1333, so a later setting that settles
    // by distance starts from the duty really in force.
    EXPECT_DOUBLE_EQ(lib().getPreviousDutyFraction(), third.actualDutyFraction);
    EXPECT_EQ(pwmValues().size(), 3u);

    // A fresh library settles by the whole scale at its first setting, whatever the duty.
    auto fresh = std::make_unique<L>();
    // The second library shares the bench's devices but not the first one's duty history. Its
    // timebase and settle scale have to be set by hand, since the bench configured only its own
    // library.
    fresh->initialize(&mBench->storage, mBench->ai.get(), mBench->ao.get(), mBench->pwm.get(),
                      &mBench->model, mStatus);
    fresh->setPWMTimebase(40000000);
    fresh->setPWMSettleScale(30000.0);
    mBench->markWaits();
    fresh->setPWMDutyCycle(50, 8500, first, mStatus);
    EXPECT_EQ(mBench->waits(), (std::vector<uint64_t>{waited(30000)}));
}

TEST_F(SWCalibrationLib, PWMValuesThatGiveNoTicksAreRefusedUnsent) {
    struct tCase {
        const char* name;
        double frequency, duty, scale;
    };
    // Each row spoils one input. 40e6 / 0.001 is 4e10 ticks, above the 32-bit limit of 4294967295,
    // while 40e6 / 1e9 is 0.04 and rounds to no tick. The settle rows matter because a first
    // setting waits the whole scale, and 5e9 microseconds does not fit 32 bits.
    const tCase cases[] = {{"frequency 0", 0, 50, 30000},
                           {"frequency NaN", kNaN, 50, 30000},
                           {"period beyond 32 bits", 0.001, 50, 30000},
                           {"period below one tick", 1e9, 50, 30000},
                           {"negative frequency", -8500, 50, 30000},
                           {"duty NaN", 8500, kNaN, 30000},
                           {"duty above 100", 8500, 100.5, 30000},
                           {"duty below 0", 8500, -1, 30000},
                           {"settle NaN", 8500, 50, kNaN},
                           {"settle beyond 32 bits", 8500, 50, 5e9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new library for each row keeps isPWMProgrammed meaningful: it has to be still false
        // after the refusal, with no earlier success behind it.
        L fresh;
        fresh.initialize(&mBench->storage, mBench->ai.get(), mBench->ao.get(), mBench->pwm.get(),
                         &mBench->model, mStatus);
        fresh.setPWMTimebase(40000000);
        fresh.setPWMSettleScale(c.scale);
        tPWMSetting setting;
        // A marker value: finding 77 afterwards shows that a refused call leaves the caller's
        // setting alone.
        setting.periodTicks = 77;
        tStatus2 status;
        fresh.setPWMDutyCycle(c.duty, c.frequency, setting, status);
        EXPECT_EQ(status.code, -50150);
        EXPECT_EQ(setting.periodTicks, 77u);
        EXPECT_FALSE(fresh.isPWMProgrammed());
    }
    tStatus2 status;
    tPWMSetting setting;
    lib().setPWMDutyCycleAndWait(50, 0, setting, 50, status);
    EXPECT_EQ(status.code, -50150);
    // The rows above share this device, so one check at the end covers them and the fixed-wait
    // call: no register value was sent and no time was slept.
    EXPECT_TRUE(pwmValues().empty());
    EXPECT_TRUE(mBench->waits().empty());
}

// ---- Acquisitions ------------------------------------------------------------------------------

TEST_F(SWCalibrationLib, ChannelMeansAreTakenFromInterleavedSamplesOfOneAcquisition) {
    // Channel at position j reads 100 j - 50 + the scan number.
    nQEXP200::testing::setAISignalModel([](const nQEXP200::testing::tAISampleRequest& r) {
        return int64_t{100} * r.position - 50 + r.scan;
    });
    std::vector<double> means;
    lib().acquireChannelMeans(272, 257, k10V, 5, {0, 1, 2}, means, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Scans 0 to 4 average 2, so position 0 gives -50 + 2 = -48 and each further position 100
    // more. Samples assigned to the wrong channel would mix these levels.
    EXPECT_EQ(means, (std::vector<double>{-48, 52, 152}));
    const auto& reading = mBench->fakeAI->readings().at(0);
    EXPECT_EQ(reading.source, 272u);
    EXPECT_EQ(reading.configuration, 257u);
    EXPECT_EQ(reading.divisor, 83u);
    EXPECT_EQ(reading.scans, 5u);
    EXPECT_EQ(reading.setting, 0u);
    EXPECT_EQ(reading.setting2, 0u);
    EXPECT_EQ(reading.setting3, 0u);
    // Polynomial means average the polynomial of each raw sample.
    lib().acquirePolynomialMeans({{1, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 272, 257, k10V, 2,
                                 {0, 1, 2}, means, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_DOUBLE_EQ(means[0], 1 + 2 * (-50 + -49) / 2.0);
    // Squaring the mean instead would give 50.5 * 50.5 = 2550.25 rather than 2550.5, so this tells
    // the order of averaging and polynomial apart. The linear polynomial of channel 0 cannot show
    // that difference.
    EXPECT_DOUBLE_EQ(means[1], (50.0 * 50 + 51.0 * 51) / 2);
    EXPECT_DOUBLE_EQ(means[2], (150.0 * 150 * 150 + 151.0 * 151 * 151) / 2);
}

TEST_F(SWCalibrationLib, AnAcquisitionBeyondTheSampleAreaIsRefusedBeforeItIsConfigured) {
    std::vector<double> means{7.0};
    lib().acquireChannelMeans(272, 257, k10V, 25000, {0, 1, 2, 3}, means, mStatus);
    EXPECT_EQ(mStatus.code, 0);  // exactly 100000 fits
    // One more scan on four channels makes 100004 samples. The single reading counted below
    // belongs to the accepted call, so the size check comes before the acquisition is set up.
    lib().acquireChannelMeans(272, 257, k10V, 25001, {0, 1, 2, 3}, means, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_EQ(mStatus.getLine(), L::kSampleAreaTooSmallLine);
    EXPECT_EQ(mBench->fakeAI->readings().size(), 1u);
}

// ---- Linearization and the cubic fit -----------------------------------------------------------

// x = 100 i, y = 100 i + 10 i (so each segment has its own slope).
void fillTables(tLinearityTable& x, tLinearityTable& y) {
    for (size_t i = 0; i < kLinearityPoints; ++i) {
        x[i] = 100.0 * i;
        y[i] = 110.0 * i;
    }
}

TEST_F(SWCalibrationLib, LinearizeInterpolatesInsideAndShiftsBeyondBothEnds) {
    std::vector<tLinearityTable> raw(1), linear(1);
    fillTables(raw[0], linear[0]);
    struct tCase {
        double value, expected;
    };
    // Inside the table the value is interpolated: 150 lies halfway between 100 and 200, hence
    // halfway between 110 and 220, at 165. Beyond an end the value is shifted by that end's
    // difference: 2900 gains 3080 - 2800 = 280, and -5 gains 0. Extending the last segment's slope
    // would give 3190 instead of 3180.
    const tCase cases[] = {{0, 0},     {2800, 3080},      {-5, -5},  {2900, 3180},
                           {150, 165}, {2799.5, 3079.45}, {100, 110}};
    for (const auto& c : cases) {
        std::vector<double> values{c.value};
        lib().linearize(values, {0}, raw, linear, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_NEAR(values[0], c.expected, 1e-9) << c.value;
    }
}

TEST_F(SWCalibrationLib, LinearizeTakesTheFirstSegmentAndRefusesANaNLeavingTheRest) {
    std::vector<tLinearityTable> raw(2), linear(2);
    fillTables(raw[0], linear[0]);
    fillTables(raw[1], linear[1]);
    // Not ascending: 950 lies in segment 8 (800 ... 1200) before it meets 9 (1200 ... 1000).
    raw[0][9] = 1200.0;
    std::vector<double> values{950.0, 150.0};
    lib().linearize(values, {0, 1}, raw, linear, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // 950 lies 150 / 400 of the way through segment 8, so the result is 880 + 0.375 * 110 =
    // 921.25. The second value uses the second channel's unaltered tables.
    EXPECT_EQ(values, (std::vector<double>{921.25, 165.0}));
    // A NaN compares false with any bound, so no segment can hold it. The failure ends the call:
    // 150, which would become 165, stays raw, so values must not be used after an error.
    values = {kNaN, 150.0};
    lib().linearize(values, {0, 1}, raw, linear, mStatus);
    EXPECT_EQ(mStatus.code, -200157);
    EXPECT_EQ(mStatus.getLine(), L::kNoSegmentLine);
    EXPECT_DOUBLE_EQ(values[1], 150.0);
}

// The fit is a free function and needs no bench, hence the plain TEST.
TEST(CubicFit, RecoversACubicAndALineAndRefusesADeadChannel) {
    tLinearityTable x, y, line;
    for (size_t i = 0; i < kLinearityPoints; ++i) {
        x[i] = -30000.0 + 2100.0 * i;
        y[i] = 12.5 + 0.98 * x[i] + 3e-7 * x[i] * x[i] - 2e-12 * x[i] * x[i] * x[i];
        line[i] = -4.0 + 1.01 * x[i];
    }
    tCubicPolynomial c{};
    tStatus2 status;
    fitCubicPolynomial(x, y, c, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NEAR(c[0], 12.5, 1e-6);
    EXPECT_NEAR(c[1], 0.98, 1e-10);
    EXPECT_NEAR(c[2], 3e-7, 1e-15);
    // The tolerances shrink with the power because x reaches 30000 in size: an error of 1e-20 here
    // shifts the result by only about 2.7e-7 at x = -30000.
    EXPECT_NEAR(c[3], -2e-12, 1e-20);
    fitCubicPolynomial(x, line, c, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NEAR(c[0], -4.0, 1e-8);
    EXPECT_NEAR(c[1], 1.01, 1e-12);
    EXPECT_NEAR(c[2], 0.0, 1e-17);
    EXPECT_NEAR(c[3], 0.0, 1e-21);

    // Every reading alike, or one not finite: the coefficients stay.
    const tCubicPolynomial kept = c;
    tLinearityTable dead;
    dead.fill(1234.0);
    tStatus2 deadStatus;
    fitCubicPolynomial(dead, line, c, deadStatus);
    EXPECT_EQ(deadStatus.code, -200157);
    EXPECT_EQ(c, kept);
    // Readings of only 0, 100 and 200 do vary, but three distinct points cannot fix four
    // coefficients, since x (x - 100) (x - 200) is zero at each of them. A check for identical
    // readings alone would miss this.
    tLinearityTable threeValues;
    for (size_t i = 0; i < kLinearityPoints; ++i) threeValues[i] = 100.0 * (i % 3);
    tStatus2 rankStatus;
    fitCubicPolynomial(threeValues, line, c, rankStatus);
    EXPECT_EQ(rankStatus.code, -200157);
    EXPECT_EQ(c, kept);
    tLinearityTable broken = x;
    broken[3] = std::numeric_limits<double>::infinity();
    tStatus2 brokenStatus;
    fitCubicPolynomial(broken, line, c, brokenStatus);
    EXPECT_EQ(brokenStatus.code, -200157);
    EXPECT_EQ(c, kept);
}

// ---- Gain, offset and the calibration elements -------------------------------------------------

TEST_F(SWCalibrationLib, RangeIndexKnowsSevenRanges) {
    using namespace nQVELRLP100;
    const tScaledRange* ranges[] = {kRangeBipolar10V,  kRangeBipolar5V,    kRangeBipolar2V,
                                    kRangeBipolar1V,   kRangeBipolar500mV, kRangeBipolar200mV,
                                    kRangeBipolar100mV};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(L::rangeIndex(ranges[i], mStatus), i);
    // The same range in other exponents is the same range.
    const tScaledRange millivolts{{-10000, -3, 1}, {10000, -3, 1}};
    EXPECT_EQ(L::rangeIndex(&millivolts, mStatus), 0u);
    EXPECT_EQ(mStatus.code, 0);
    for (const tScaledRange* other :
         {kRangeBipolar20V, kRangeUnipolar10V, static_cast<const tScaledRange*>(nullptr)}) {
        tStatus2 status;
        // The index returned on failure is 0, which is also the valid index of +-10 V, so a caller
        // has to look at the status before using it.
        EXPECT_EQ(L::rangeIndex(other, status), 0u);
        EXPECT_EQ(status.code, -200157);
    }
}

TEST_F(SWCalibrationLib, GainAndOffsetMustLieStrictlyInsideTheirRangesLimits) {
    using namespace nQVELRLP100;
    struct tCase {
        const tScaledRange* range;
        double offsetLimit, gainMinimum, gainMaximum;
    };
    // The gain limits are half and one and a half times the nominal volts per code. For +-10 V the
    // nominal is 20 / 65536, with the limits at 10 / 65536 and 30 / 65536.
    const tCase cases[] = {{kRangeBipolar10V, 0.4, 10 / 65536.0, 30 / 65536.0},
                           {kRangeBipolar5V, 0.221, 5 / 65536.0, 15 / 65536.0},
                           {kRangeBipolar2V, 0.1, 2 / 65536.0, 6 / 65536.0},
                           {kRangeBipolar1V, 0.054, 1 / 65536.0, 3 / 65536.0}};
    uint32_t channel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(channel);
        const double nominal = (c.gainMinimum + c.gainMaximum) / 2;
        tStatus2 inside;
        lib().storeGainOffset(nominal, -0.9 * c.offsetLimit, channel, *c.range, inside);
        EXPECT_EQ(inside.code, 0);
        EXPECT_FLOAT_EQ(mBench->element({17, 1, channel, c.range, 0}), static_cast<float>(nominal));
        EXPECT_FLOAT_EQ(mBench->element({18, 1, channel, c.range, 0}),
                        static_cast<float>(-0.9 * c.offsetLimit));
        float gain = 0, offset = 0;
        // Each row stores its range on the channel of the same number, and these four ranges have
        // the indexes 0 to 3, so both arguments are equal here.
        ASSERT_TRUE(lib().getGainOffset(channel, channel, gain, offset));
        EXPECT_FLOAT_EQ(gain, static_cast<float>(nominal));
        // Each end itself is outside, and so is a NaN.
        for (const auto& [g, o] :
             {std::pair{nominal, c.offsetLimit}, std::pair{nominal, -c.offsetLimit},
              std::pair{c.gainMinimum, 0.0}, std::pair{c.gainMaximum, 0.0}, std::pair{kNaN, 0.0},
              std::pair{nominal, kNaN}}) {
            tStatus2 outside;
            lib().storeGainOffset(g, o, 3, *c.range, outside);
            EXPECT_EQ(outside.code, -200157) << g << " " << o;
        }
        ++channel;
    }
    // Nothing was written for the refused pairs.
    EXPECT_EQ(mBench->elements().size(), 8u);
    // +-0.5 V has a range index but no row of limits.
    tStatus2 missing;
    lib().storeGainOffset(5e-6, 0.0, 0, *kRangeBipolar500mV, missing);
    EXPECT_EQ(missing.code, -200157);
    EXPECT_EQ(missing.getLine(), L::kOffsetLimitLine);
    EXPECT_EQ(mBench->elements().size(), 8u);
}

TEST_F(SWCalibrationLib, ACoefficientGoesOutAsControl273WithItsFortyByteBlock) {
    const float value = 1.5f;
    L::writeCoefficient(&mBench->storage, 17, 2, 3, *nQVELRLP100::kRangeBipolar200mV, 1, value,
                        mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto controls = R::runtimeCalls(R::tRuntimeCall::kControl);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].code, 273u);
    using nQVELRU_TEST::words;
    using nQVELRU_TEST::operator+;
    // Each end of the range takes eight bytes, lowest byte first: a 32-bit value, a 16-bit
    // exponent and a 16-bit 1. 0xFFFFFF38 is -200 and 0xFFFD is -3, so the ends are -200e-3 and
    // 200e-3.
    const std::vector<uint8_t> range = {0x38, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 1, 0,
                                        200,  0,    0,    0,    0xFD, 0xFF, 1, 0};
    // Three words, the 16-byte range and three more words make 12 + 16 + 12 = 40 bytes. The
    // coefficient travels as its single-precision bit pattern, 0x3FC00000 for 1.5.
    EXPECT_EQ(controls[0].input, words({17, 2, 3}) + range + words({1, 4, 0x3FC00000}));
    EXPECT_EQ(controls[0].input.size(), 40u);
    EXPECT_EQ(controls[0].outputCapacity, 0u);
}

TEST_F(SWCalibrationLib, TheReferenceValueIsTheSingleInField14689) {
    mBench->storeReferenceValue(5.0625f);
    EXPECT_DOUBLE_EQ(lib().readReferenceValue(mStatus), 5.0625);
    EXPECT_EQ(R::runtimeCalls(R::tRuntimeCall::kControl).back().code, 279u);
    tStatus2 failed;
    // With a status that already carries an error, the read returns 0.0 instead of the stored
    // 5.0625.
    failed._allocateImplementationObject(-1, "t", "t", 1, nullptr);
    EXPECT_EQ(lib().readReferenceValue(failed), 0.0);
}

TEST_F(SWCalibrationLib, TheTemperatureIsTheLM50ReadingOfChannel0WithItsCalibration) {
    // The +-10 V calibration of channel 0 from the model's ideal codes.
    const double gain = 10.0 / 32768 / mBench->board.gainError[0];
    // This offset makes gain * code + offset zero at the channel's offset code, so the stored pair
    // undoes the board's gain and offset errors.
    const double offset = -mBench->board.offsetCodes[0] * gain;
    lib().storeGainOffset(gain, offset, 0, k10V, mStatus);
    // Gain and offset can correct only a straight line, so the model's curvature is switched off
    // before the model is put to use.
    mBench->board.cubic = 0;
    mBench->useModel();
    const float celsius = lib().measureTemperature(k10V, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // An LM50 gives 10 mV per degree, so 0.05 degrees is 0.5 mV, while one code of this range is
    // about 0.305 mV.
    EXPECT_NEAR(celsius, mBench->board.temperatureCelsius, 0.05);
    const auto& reading = mBench->fakeAI->readings().back();
    EXPECT_EQ(reading.source, 264u);
    EXPECT_EQ(reading.scans, 1000u);
    EXPECT_EQ(reading.channels, (std::vector<uint32_t>{0}));
}

// ---- The linearity sweep -----------------------------------------------------------------------

TEST_F(SWCalibrationLib, TheLinearitySweepFitsAndWritesEveryChannelAndStopsAtADeadOne) {
    tLinearityTable duties;
    for (size_t i = 0; i < kLinearityPoints; ++i) duties[i] = 3.45 + 3.225 * i;
    std::vector<tLinearityTable> raw(4), linear(4);
    std::vector<tCubicPolynomial> polynomials(4);
    lib().calibrateLinearity(duties, raw, linear, {0, 1, 2, 3}, 8500, polynomials, mStatus, 0, 0);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(pwmValues().size(), kLinearityPoints);
    // With 0, 0 as the last arguments the scan count equals the 4706 ticks of the 8500 Hz period.
    // The next test passes 1, 50 and gets 50 scans.
    for (const auto& reading : mBench->fakeAI->readings()) EXPECT_EQ(reading.scans, 4706u);
    for (uint32_t j = 0; j < 4; ++j) {
        // Elements 18 down to 15 hold the coefficients of powers 0 up to 3. The last key field is
        // 1 here and 0 for a plain gain and offset, which keeps the two uses of 17 and 18 apart.
        for (uint32_t e : {18u, 17u, 16u, 15u})
            EXPECT_FLOAT_EQ(mBench->element({e, 1, j, &k10V, 1}),
                            static_cast<float>(polynomials[j][18 - e]));
        // The polynomial takes the raw readings onto the line, and undoes the model's cubic.
        for (size_t i = 0; i < kLinearityPoints; i += 7) {
            const double s = raw[j][i];
            const auto& p = polynomials[j];
            EXPECT_NEAR(p[0] + p[1] * s + p[2] * s * s + p[3] * s * s * s, linear[j][i], 1.0);
        }
        EXPECT_GT(std::fabs(polynomials[j][3]), 0.0);
    }
}

TEST_F(SWCalibrationLib, ADeadChannelOrLineStopsTheSweepBeforeItsElements) {
    tLinearityTable duties;
    for (size_t i = 0; i < kLinearityPoints; ++i) duties[i] = 3.45 + 3.225 * i;
    std::vector<tLinearityTable> raw(4), linear(4);
    std::vector<tCubicPolynomial> polynomials(4);
    // Channel 2 reads the same at every duty.
    mBench->board.gainError[2] = 0.0;
    mBench->useModel();
    lib().calibrateLinearity(duties, raw, linear, {0, 1, 2, 3}, 4000, polynomials, mStatus, 1, 50);
    EXPECT_EQ(mStatus.code, -200157);
    EXPECT_EQ(mStatus.getLine(), L::kDeadFitLine);
    for (const auto& reading : mBench->fakeAI->readings()) EXPECT_EQ(reading.scans, 50u);
    // Channels are finished one after another: 0 and 1 have their four elements each when channel
    // 2 fails. A failed sweep therefore leaves earlier channels updated, and an element that was
    // not written reads as NaN.
    EXPECT_EQ(mBench->elements().size(), 8u);
    EXPECT_FALSE(std::isnan(mBench->element({15, 1, 1, &k10V, 1})));
    EXPECT_TRUE(std::isnan(mBench->element({18, 1, 2, &k10V, 1})));
    EXPECT_EQ(polynomials[2], tCubicPolynomial{});

    // One duty for every step gives no line at all.
    tLinearityTable same;
    same.fill(50.0);
    tStatus2 status;
    // Channel 3 still has a working gain, so the fault lies in the duties alone. The constant
    // readings would also defeat the cubic fit, so the line constant checked below shows that the
    // straight line is tested first.
    lib().calibrateLinearity(same, raw, linear, {3}, 4000, polynomials, status, 1, 50);
    EXPECT_EQ(status.code, -200157);
    EXPECT_EQ(status.getLine(), L::kDeadLineLine);
    EXPECT_TRUE(std::isnan(mBench->element({18, 1, 3, &k10V, 1})));
}

}  // namespace
}  // namespace nQVELR100
