#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "qhost/testing.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tCalibrationLibraryFixture.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using L = tAORefactorSoftwareCalibrationLibrary;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tAIConfiguration;
using nQVELRU_TEST::tTimeline;

// Together with the PWM rate this gives a period of 60e6 / 40e3 = 1500 ticks, the number behind
// the tick counts in the tests.
constexpr double kTimebase = 60e6;
constexpr double kPWMRate = 40e3;

// The duty cycle in percent of a PWM value (low << 16) | high.
double dutyOf(uint32_t value) {
    // For (1425 << 16) | 75 this gives 75 / 1500 * 100 = 5 percent. The value 0 has no period and
    // would give NaN, so ask only while the PWM runs.
    const double high = value & 0xFFFF, low = value >> 16;
    return high / (low + high) * 100;
}

class SoftwareCalibrationLibrary : public nQVELRU_TEST::tCalibrationLibraryFixture {};

TEST_F(SoftwareCalibrationLibrary, ProgramsTheDutyCycleOn16BitTicks) {
    struct tCase {
        double percent;
        uint32_t high, low;
        double actual;
    };
    // The high count is the percentage of 1500 ticks, rounded: 33.3 percent is 499.5 ticks and
    // becomes 500, so the duty cycle really set is 33.33 percent. In the last case 1500 - 1502 =
    // -2 is cut to 65534.
    const tCase cases[] = {
        {5, 75, 1425, 5.0},
        {95, 1425, 75, 95.0},
        {50, 750, 750, 50.0},
        {33.3, 500, 1000, 100.0 / 3},
        {0, 0, 1500, 0.0},
        // Above the period the 16-bit cut wraps the low count.
        {100.1, 1502, 65534, 1502.0 / (65534 + 1502) * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        double actual = -1;
        library().setPWMDutyCycle(kTimebase, kPWMRate, &c.percent, &actual, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(pwmValue(), (c.low << 16) | c.high);
        EXPECT_DOUBLE_EQ(actual, c.actual);
        // The library remembers the duty cycle it reached, not the one asked for.
        EXPECT_DOUBLE_EQ(library().getCurrentDutyCycle(), c.actual);
    }
    EXPECT_TRUE(nQHOST::testing::sleeps().empty());  // no settle factor
}

TEST_F(SoftwareCalibrationLibrary, SettlesPerWholePercentOfChange) {
    // Each wait is 12 ms times the whole percents between the old and the new duty cycle. A wait
    // of 0 is still made and recorded.
    library().setSettleMillisecondsPerPercent(12);
    for (double percent : {95.0, 95.0, 50.0, 49.5}) {
        library().setPWMDutyCycle(kTimebase, kPWMRate, &percent, nullptr, mStatus);
    }
    EXPECT_EQ(mStatus.code, 0);
    // 95 percent from 0: 1140 ms; the same again: 0 ms; down to 50: 45 x 12; 0.5 percent: 0.
    EXPECT_EQ(linesOf(timeline(), {"wait"}),
              (tTimeline{"wait 1140", "wait 0", "wait 540", "wait 0"}));
}

TEST_F(SoftwareCalibrationLibrary, RefusesDutyCyclesThatNoTickCountCanHold) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct tCase {
        double timebase, pwm, percent;
        uint32_t line;
    };
    // The checks work on the tick counts, not on the arguments: 1e10 / 1 needs more than 32 bits,
    // and 1.0 / 10.0 rounds to a period of 0 ticks, which has a line of its own.
    const tCase cases[] = {
        {kTimebase, 0.0, 50, L::kTicksOutOfRangeLine},         // infinite ratio
        {nan, kPWMRate, 50, L::kTicksOutOfRangeLine},          // NaN ratio
        {inf, inf, 50, L::kTicksOutOfRangeLine},               // inf / inf
        {1e10, 1.0, 50, L::kTicksOutOfRangeLine},              // a period beyond 32 bits
        {kTimebase, kPWMRate, 1e12, L::kTicksOutOfRangeLine},  // a high count beyond 32 bits
        {kTimebase, kPWMRate, -50, L::kTicksOutOfRangeLine},   // a negative high count
        {kTimebase, kPWMRate, nan, L::kTicksOutOfRangeLine},
        {1.0, 10.0, 50, L::kZeroPeriodLine},  // no tick in the period
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timebase);
        SCOPED_TRACE(c.percent);
        tStatus2 status;
        double actual = -1;
        library().setPWMDutyCycle(c.timebase, c.pwm, &c.percent, &actual, status);
        EXPECT_EQ(status.code, -50150);
        EXPECT_EQ(status.getLine(), c.line);
        // The output keeps its preset -1, so a refusal does not write through the pointer.
        EXPECT_EQ(actual, -1);
    }
    tStatus2 status;
    // The duty cycle pointer must not be null. The pointer for the actual value may be, as the
    // settling test shows.
    library().setPWMDutyCycle(kTimebase, kPWMRate, nullptr, nullptr, status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), L::kNoDutyCycleLine);
    // None of the refused calls reached the hardware with a PWM value.
    EXPECT_TRUE(linesOf(timeline(), {"pwm"}).empty());
}

TEST_F(SoftwareCalibrationLibrary, AveragesSamplesAndFitsLines) {
    // Read as two channels the samples alternate: channel 0 is -4, 2, -32768, 32767 with mean
    // -0.75, and channel 1 is 10, 20, 30, 40 with mean 25. The extremes show that the sum is wider
    // than 16 bits.
    const int16_t samples[] = {-4, 10, 2, 20, -32768, 30, 32767, 40};
    EXPECT_DOUBLE_EQ(library().averageSigned(samples, 4, mStatus), (-4 + 10 + 2 + 20) / 4.0);
    // Taken as signed, 65535 would count as -1; the right mean is 98304 / 4 = 24576.
    const uint16_t unsignedSamples[] = {65535, 1, 32768, 0};
    EXPECT_DOUBLE_EQ(library().averageUnsigned(unsignedSamples, 4, mStatus),
                     (65535 + 1 + 32768) / 4.0);
    double means[2] = {};
    library().averageChannels(samples, 4, 2, means, mStatus);
    EXPECT_DOUBLE_EQ(means[0], (-4 + 2 - 32768 + 32767) / 4.0);
    EXPECT_DOUBLE_EQ(means[1], (10 + 20 + 30 + 40) / 4.0);
    EXPECT_EQ(mStatus.code, 0);

    const double x[] = {0, 1.5, 4, 10};
    double y[4];
    for (int i = 0; i < 4; ++i) y[i] = 2.5 * x[i] - 7;
    double slope = 0, intercept = 0;
    L::fitLine(x, y, 4, &slope, &intercept);
    EXPECT_DOUBLE_EQ(slope, 2.5);
    EXPECT_DOUBLE_EQ(intercept, -7);
    const double same[] = {3, 3, 3};
    // Equal x values give 3 * 27 - 9 * 9 = 0 to divide by. The function takes no status, so
    // callers have to look for a slope that is not finite.
    L::fitLine(same, y, 3, &slope, &intercept);  // a zero denominator
    EXPECT_FALSE(std::isfinite(slope));

    tStatus2 error;
    error.code = -1;
    EXPECT_EQ(library().averageSigned(samples, 4, error), 0.0);
}

TEST_F(SoftwareCalibrationLibrary, MeasuresTheReferenceAgainstTheExternalInput) {
    // Source 257 acts as the zero reading. The reference is then 5.0 * (1200 - 200) / (2200 - 200)
    // = 2.5, with the external voltage 5.0 as the scale.
    ai().mean = [](const tAIConfiguration& c, uint32_t) {
        return c.source == 261 ? 1200.0 : c.source == 257 ? 200.0 : 2200.0;
    };
    EXPECT_DOUBLE_EQ(library().measureReferenceVoltage(272, 5.0, mStatus), 2.5);
    EXPECT_DOUBLE_EQ(library().getReferenceVoltage(), 2.5);
    EXPECT_EQ(mStatus.code, 0);
    // The PWM is switched off before the first reading, and each source is configured before it is
    // acquired.
    EXPECT_EQ(timeline(),
              (tTimeline{"pwm 0", "read 261/257 ch0 10V", "acquire", "read 257/257 ch0 10V",
                         "acquire", "read 0/8 ch0 10V", "acquire"}));
}

TEST_F(SoftwareCalibrationLibrary, MeasuresThePWMGainsOnChosenMeans) {
    // 50 percent is the value (750 << 16) | 750, 20 percent (1200 << 16) | 300.
    constexpr uint32_t k50 = (750u << 16) | 750, k20 = (1200u << 16) | 300;
    // The mean follows the PWM value in force, so a reading taken before the duty cycle changed
    // would give a wrong gain.
    ai().mean = [](const tAIConfiguration& c, uint32_t) {
        if (c.source == 261) return 900.0;
        if (c.source == 257) return 100.0;
        return pwmValue() == k50 ? 1000.0 : 400.0;
    };
    library().setReferenceVoltage(2.0);
    // The plain gain is (1000 - 400) / (50 - 20) = 20 per percent. The reference of 2.0 over its
    // reading, 900 - 100 = 800, scales it to 0.05.
    EXPECT_DOUBLE_EQ(library().measureScaledPWMGain(272, kTimebase, kPWMRate, 50, 20, mStatus),
                     600.0 / 30 * (2.0 / 800));
    EXPECT_DOUBLE_EQ(library().getPWMGain(), 600.0 / 30 * (2.0 / 800));
    const std::string on50 = "pwm " + std::to_string(k50), on20 = "pwm " + std::to_string(k20);
    EXPECT_EQ(timeline(),
              (tTimeline{on50, "wait 200", "read 272/257 ch0 10V", "acquire", on20, "wait 300",
                         "read 272/257 ch0 10V", "acquire", "pwm 0", "read 261/257 ch0 10V",
                         "acquire", "acquire", "read 257/257 ch0 10V", "acquire"}));
    // Marks where the second measurement starts, so that only its own steps are compared below.
    const size_t before = timeline().size();
    EXPECT_DOUBLE_EQ(library().measurePWMGain(271, kTimebase, kPWMRate, 50, 20, mStatus), 20.0);
    EXPECT_EQ(mStatus.code, 0);
    const tTimeline all = timeline();
    // The PWM is left on.
    EXPECT_EQ(tTimeline(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (tTimeline{on50, "wait 50", "read 271/257 ch0 10V", "acquire", on20, "wait 50",
                         "read 271/257 ch0 10V", "acquire"}));
}

TEST_F(SoftwareCalibrationLibrary, SweepsTheDutyCycleAndFitsEveryChannel) {
    // Each channel answers with a known line over the duty cycle in force, and the fit has to find
    // these slopes and intercepts again.
    ai().mean = [](const tAIConfiguration&, uint32_t channel) {
        const double duty = dutyOf(pwmValue());
        return channel == 0 ? 3 * duty + 5 : -2 * duty + 100;
    };
    double slopes[2] = {}, intercepts[2] = {};
    // Starts at 10 percent and takes 3 points 20 apart, so 10, 30 and 50 percent, which are high
    // counts of 150, 450 and 750 out of 1500.
    library().sweepPWMAndFit(261, kTimebase, kPWMRate, 10, 20, 3, 40, slopes, intercepts, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_NEAR(slopes[0], 3, 1e-9);
    EXPECT_NEAR(intercepts[0], 5, 1e-7);
    EXPECT_NEAR(slopes[1], -2, 1e-9);
    EXPECT_NEAR(intercepts[1], 100, 1e-7);
    const tTimeline point = {"wait 40", "reads 261/257 m0 10V", "acquire", "acquire"};
    tTimeline expected;
    for (uint32_t high : {150u, 450u, 750u}) {
        expected.push_back("pwm " + std::to_string(((1500 - high) << 16) | high));
        expected.insert(expected.end(), point.begin(), point.end());
    }
    // Unlike measurePWMGain, the sweep ends with the PWM off and the remembered duty cycle back at
    // 0.
    expected.push_back("pwm 0");
    EXPECT_EQ(timeline(), expected);
    EXPECT_EQ(library().getCurrentDutyCycle(), 0.0);
}

TEST_F(SoftwareCalibrationLibrary, AcquiresOnlyWhatTheSampleBufferHolds) {
    // 2 channels x 100 samples x 2 bytes fit; 3 channels do not.
    library().configureMultiChannelReading(257, 257, 0, mStatus);
    library().acquireReading(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    mSettings.channels = {0, 1, 2};
    library().configureMultiChannelReading(257, 257, 0, mStatus);
    library().acquireReading(mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_EQ(mStatus.getLine(), L::kBufferTooSmallLine);
    // The second acquisition was refused before it started; only the first one reached the input.
    EXPECT_EQ(ai().events(nQVELRU_TEST::tAIEvent::kAcquire).size(), 1u);

    // A large enough buffer stays; a larger need replaces it with one of exactly that size.
    tStatus2 status;
    int16_t* first = library().getSampleBuffer();
    // One channel needs 200 bytes and the buffer has 400, so it is kept as it is and pointers to
    // it stay valid.
    library().sizeSampleBuffer(1, status);
    EXPECT_EQ(library().getSampleBuffer(), first);
    EXPECT_EQ(library().getSampleBufferBytes(), 400u);
    library().sizeSampleBuffer(3, status);
    EXPECT_EQ(library().getSampleBufferBytes(), 600u);
    // The settings must follow the new buffer, or later acquisitions would use the old one.
    EXPECT_EQ(mSettings.sampleBuffer, library().getSampleBuffer());
    // 0x80000000 samples for 2 channels at 2 bytes each are 2^33 bytes. In 32 bits the product
    // would wrap to 0 and seem to fit, so it has to be refused; the buffer of 600 bytes then
    // stays.
    mSettings.samplesPerChannel = 0x80000000u;
    library().sizeSampleBuffer(2, status);
    EXPECT_EQ(status.code, -50175);
    EXPECT_EQ(library().getSampleBufferBytes(), 600u);
}

TEST_F(SoftwareCalibrationLibrary, DoesNothingOverAnError) {
    tStatus2 error;
    error.code = -7;
    const double percent = 50;
    library().setPWMDutyCycle(kTimebase, kPWMRate, &percent, nullptr, error);
    library().settle(100, error);
    EXPECT_EQ(library().measureReferenceVoltage(272, 5, error), 0.0);
    double slopes[2], intercepts[2];
    library().sweepPWMAndFit(261, kTimebase, kPWMRate, 10, 20, 3, 40, slopes, intercepts, error);
    EXPECT_EQ(error.code, -7);
    // With an error on entry not even the closing "pwm 0" is written, so such a call does not
    // switch off a PWM that is already running.
    EXPECT_TRUE(timeline().empty());
}

}  // namespace
}  // namespace nQVELR100
