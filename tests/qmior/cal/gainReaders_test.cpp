// The gain readers of the older-generation calibrators and the older boards' temperature data
// scalar.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorAOGainReader.h"
#include "qmior/cal/aoRefactor/tAORefactorCalPWMGainReader.h"
#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/aoRefactor/tAORefactorTwoPointPWMGainReader.h"
#include "qmior/cal/zora/tZ840GainReader.h"
#include "qmior/cal/zora/tZ840_50GainReader.h"
#include "qmior/cal/zora/tZ88xCalibrationTemperatureDataScalar.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tCalibrationLibraryFixture.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tAIConfiguration;
using nQVELRU_TEST::tTimeline;

// Shares the simulated analog input, PWM and timeline among the reader tests. A test sets
// ai().mean to say what the hardware would average, lets a reader drive it, and compares both the
// gain and the recorded order of steps.
class GainReaders : public nQVELRU_TEST::tCalibrationLibraryFixture {
  protected:
    // The calibration source: 3 codes per PWM step on channel c + 1, 7 codes of offset.
    void useCalibrationSource() {
        // The offset of 7 must drop out of a correct gain, whether it is a difference or a slope.
        // At PWM 200, channel 0 averages 607 and at PWM 0 it averages 7, so the difference is 600.
        // Sources other than 261 read 0, which exposes a wrong input selection.
        ai().mean = [](const tAIConfiguration& c, uint32_t channel) {
            return c.source == 261 ? 3.0 * pwmValue() * (channel + 1) + 7 : 0.0;
        };
    }
    // An error held before the call, used to check that a reader then answers 0.
    static tStatus2 failed() {
        tStatus2 status;
        status.code = -9;
        return status;
    }
};

TEST_F(GainReaders, TheAOGainReaderDiffersTwoLoopBackReadings) {
    const auto& ao = mSetUp->ao;
    ai().mean = [&ao](const tAIConfiguration&, uint32_t) {
        // Walks the journal from its end to find the latest write, so the reading follows whatever
        // the output holds at that moment. The cast reads the code as a signed 16-bit value, which
        // keeps -1995 negative.
        for (auto e = ao.journal().rbegin(); e != ao.journal().rend(); ++e)
            if (e->kind == nQVELRU_TEST::tAOEvent::kWrite) return int16_t(e->code) * 1.001 + 3;
        return 0.0;
    };
    tAORefactorAOGainReader reader(&ai(), &mSetUp->ao, 1, 1, 1995, -1995,
                                   nQVELRLP100::kRangeBipolar10V);
    // The input has to be configured by the caller: the reader itself only sets up the output,
    // writes, waits and converts.
    library().configureSingleChannelReading(301, 256, mStatus);
    // The offset of 3 cancels: (1995 * 1.001 + 3) - (-1995 * 1.001 + 3) = 3993.99.
    EXPECT_DOUBLE_EQ(reader.readGain(0, mStatus), 2 * 1995 * 1.001);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(timeline(),
              (tTimeline{"read 301/256 ch0 10V", "ao configure 1 1", "ao write 1 1995", "wait 150",
                         "convert", "ao write 1 -1995", "wait 150", "convert"}));
    double out[2];
    tStatus2 status;
    reader.readValues(2, out, status);
    EXPECT_EQ(status.code, -50256);
    tStatus2 error = failed();
    EXPECT_EQ(reader.readGain(0, error), 0.0);
    // Still the eight lines of the first reading, so neither the refused readValues nor the call
    // over an error touched the hardware.
    EXPECT_EQ(timeline().size(), 8u);
}

TEST_F(GainReaders, TheInputReaderAnswersTheRuntimesAverages) {
    ai().mean = [](const tAIConfiguration&, uint32_t channel) { return 10.0 + channel; };
    tAORefactorInputReader reader(&ai());
    library().configureMultiChannelReading(257, 257, 0, mStatus);
    double out[2] = {};
    reader.readValues(2, out, mStatus);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 11.0);
    // readGain gives one value, so the runtime is first set back to a single channel.
    library().configureSingleChannelReading(257, 257, mStatus);
    EXPECT_EQ(reader.readGain(0, mStatus), 10.0);
    EXPECT_EQ(mStatus.code, 0);
    tStatus2 error = failed();
    EXPECT_EQ(reader.readGain(0, error), 0.0);
}

// The reader writes no more values than it is given room for, whatever the runtime has
// configured.
TEST_F(GainReaders, TheInputReaderRefusesRoomForFewerValuesThanTheRuntimeAverages) {
    ai().mean = [](const tAIConfiguration&, uint32_t channel) { return 10.0 + channel; };
    mSettings.channels = {0, 1, 2};
    mSettings.channelCount = 3;
    tAORefactorInputReader reader(&ai());
    // Differs from the averages 10, 11 and 12, so any write outside the allowed room shows.
    constexpr double kGuard = -7.5;
    for (uint32_t count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        library().configureMultiChannelReading(257, 257, 0, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        // Taken after the configuration and compared after the refusal, to show that the room is
        // checked before any conversion starts.
        const size_t converts = ai().events(nQVELRU_TEST::tAIEvent::kConvert).size();
        // The values between two guards.
        std::vector<double> room(count + 2, kGuard);
        tStatus2 status;
        reader.readValues(count, room.data() + 1, status);
        EXPECT_EQ(status.code, -50150);
        EXPECT_EQ(status.getLine(), tAORefactorInputReader::kTooManyChannelsLine);
        EXPECT_EQ(room, std::vector<double>(count + 2, kGuard));
        EXPECT_EQ(ai().events(nQVELRU_TEST::tAIEvent::kConvert).size(), converts);
    }
    // One value, as a DAC calibration reads a gain, after a three-channel configuration.
    tStatus2 status;
    EXPECT_EQ(reader.readGain(0, status), 0.0);
    EXPECT_EQ(status.code, -50150);
    // Room for exactly the configured channels, or more, is filled as far as they go.
    for (uint32_t count : {3u, 4u}) {
        SCOPED_TRACE(count);
        std::vector<double> room(count + 2, kGuard);
        // The three-channel configuration from the loop above is still in force; the refusals did
        // not disturb it.
        reader.readValues(count, room.data() + 1, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        std::vector<double> expected(count + 2, kGuard);
        // Index 0 is the leading guard. With room for four, index 4 keeps the guard value because
        // only three channels are configured.
        expected[1] = 10.0, expected[2] = 11.0, expected[3] = 12.0;
        EXPECT_EQ(room, expected);
    }
}

TEST_F(GainReaders, TheCalPWMGainReaderAnswersEachChannelsCodeSizeDeviation) {
    // 4 and 5 codes per percent of duty cycle.
    ai().mean = [](const tAIConfiguration&, uint32_t channel) {
        // The PWM value packs the high time in its lower 16 bits and the low time in its upper 16.
        // A value of 0 would divide by zero, so it counts as 0 percent.
        const double high = pwmValue() & 0xFFFF, low = pwmValue() >> 16;
        const double percent = low + high == 0 ? 0 : high / (low + high) * 100;
        return (channel == 0 ? 4.0 : 5.0) * percent + 20;
    };
    tAORefactorCalPWMGainReader reader(&library(), {272, 60e6, 40e3, 10, 20, 4, 100}, 0.01, 0.002);
    double out[2] = {};
    reader.readValues(2, out, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The code size is the nominal 0.01 over the measured slope, and the answer is its deviation
    // from 0.002. For 4 codes per percent that is 0.0025 - 0.002 = 0.0005; for 5 it is 0.
    EXPECT_NEAR(out[0], 0.01 / 4 - 0.002, 1e-12);
    EXPECT_NEAR(out[1], 0.01 / 5 - 0.002, 1e-12);
    // Four settles serve both channels, so they are measured in one sweep, not one after the
    // other.
    EXPECT_EQ(linesOf(timeline(), {"wait"}),
              (tTimeline{"wait 100", "wait 100", "wait 100", "wait 100"}));
    tStatus2 status;
    EXPECT_EQ(reader.readGain(0, status), 0.0);
    EXPECT_EQ(status.code, -50256);
}

TEST_F(GainReaders, TheTwoPointReaderAveragesByTheRangesPolarity) {
    struct tCase {
        const tScaledRange* range;
        double first, second;
    };
    // Above 32767 the unipolar samples only average right as unsigned 16-bit values.
    for (const tCase& c : {tCase{nQVELRLP100::kRangeUnipolar10V, 40000, 50000},
                           tCase{nQVELRLP100::kRangeBipolar10V, -100, 300}}) {
        SCOPED_TRACE(c.first);
        mSettings.range = c.range;
        // The PWM value picks the level: 10 gives the first and anything else the second. The
        // gains are then 50000 - 40000 = 10000 and 300 - (-100) = 400.
        ai().mean = [c](const tAIConfiguration&, uint32_t) {
            return pwmValue() == 10 ? c.first : c.second;
        };
        // The constructor takes the upper PWM value before the lower one, yet the reading writes
        // 10 first and 20 second.
        tAORefactorTwoPointPWMGainReader reader(&library(), 271, 257, 20, 10);
        const size_t before = ai().journal().size();
        EXPECT_NEAR(reader.readGain(0, mStatus), c.second - c.first, 1e-9);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(ai().journal().size(), before + 3);  // configure, acquire, acquire
    }
    // The input is configured once, after the first settle, and the second point reuses that
    // configuration. Both passes leave the same lines although their ranges differ.
    const tTimeline once = {"pwm 10",   "wait 250", "read 271/257 ch0 10V", "acquire", "pwm 20",
                            "wait 250", "acquire"};
    tTimeline twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(timeline(), twice);
    tAORefactorTwoPointPWMGainReader reader(&library(), 271, 257, 20, 10);
    double out[2];
    tStatus2 status;
    reader.readValues(2, out, status);
    EXPECT_EQ(status.code, -50256);
}

TEST_F(GainReaders, TheHighMinusZeroReaderChangesThePWMOnlyWhenItMust) {
    useCalibrationSource();
    tZ840_50GainReader reader(&library(), 261, 257, 200, 2, mStatus);
    // (3 * 200 + 7) - 7 = 600. The second call repeats the full sequence, since the first one left
    // the PWM at 0.
    EXPECT_DOUBLE_EQ(reader.readGain(0, mStatus), 600.0);
    EXPECT_DOUBLE_EQ(reader.readGain(0, mStatus), 600.0);
    EXPECT_EQ(mStatus.code, 0);
    const tTimeline once = {"pwm 200",  "wait 100", "read 261/257 ch0 10V", "acquire", "pwm 0",
                            "wait 100", "acquire"};
    tTimeline twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(timeline(), twice);
    EXPECT_EQ(reader.getLastValue(), 0u);

    R::clearRuntimeCalls();
    // Taken after the clearing call, so the slice below starts at the right line whether or not
    // that call shortens the timeline.
    const size_t before = timeline().size();
    reader.setHighValue(64);
    double out[2] = {};
    reader.readValues(2, out, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // Now 3 * 64 = 192 and 6 * 64 = 384. The several-channel path also waits 300 instead of 100
    // after each PWM change.
    EXPECT_DOUBLE_EQ(out[0], 3.0 * 64);
    EXPECT_DOUBLE_EQ(out[1], 6.0 * 64);
    const tTimeline all = timeline();
    EXPECT_EQ(tTimeline(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (tTimeline{"pwm 64", "wait 300", "reads 261/257 m0 10V", "convert", "pwm 0",
                         "wait 300", "convert"}));
    // More values than the reader has room for.
    tStatus2 status;
    double more[3];
    reader.readValues(3, more, status);
    EXPECT_EQ(status.code, -50150);
    tStatus2 error = failed();
    EXPECT_EQ(reader.readGain(0, error), 0.0);
}

TEST_F(GainReaders, TheSweepReaderFitsEachChannelOverItsPWMValues) {
    useCalibrationSource();
    // Start 0, step 10, 21 points and 2 channels, so the sweep ends at 20 * 10 = 200.
    tZ840GainReader reader(&library(), 261, 257, 0, 10, 21, 2, mStatus);
    double out[2] = {};
    reader.readValues(2, out, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_NEAR(out[0], 3.0, 1e-9);
    EXPECT_NEAR(out[1], 6.0, 1e-9);
    // PWM 0 is written once ahead of the sweep and again as its first point. Only the 21 points
    // are followed by a wait.
    tTimeline pwm = {"pwm 0"};
    for (uint32_t v = 0; v <= 200; v += 10) pwm.push_back("pwm " + std::to_string(v));
    EXPECT_EQ(linesOf(timeline(), {"pwm"}), pwm);
    EXPECT_EQ(linesOf(timeline(), {"wait"}).size(), 21u);
    EXPECT_EQ(linesOf(timeline(), {"wait"}).front(), "wait 40");
    // One configuration serves the whole sweep.
    EXPECT_EQ(linesOf(timeline(), {"reads"}), (tTimeline{"reads 261/257 m0 10V"}));

    // 19 points of 4 replace the arrays: 0, 4, ..., 72.
    R::clearRuntimeCalls();
    // The last value is 18 * 4 = 72. The slope must come out the same with fewer and closer
    // points.
    reader.setStep(4);
    reader.setPoints(19, mStatus);
    reader.readValues(2, out, mStatus);
    pwm = {"pwm 0"};
    for (uint32_t v = 0; v <= 72; v += 4) pwm.push_back("pwm " + std::to_string(v));
    EXPECT_EQ(linesOf(timeline(), {"pwm"}), pwm);
    EXPECT_NEAR(out[1], 6.0, 1e-9);

    tStatus2 status;
    // The reader was built for two channels, so a single gain is refused just as three values are.
    EXPECT_EQ(reader.readGain(0, status), 0.0);
    EXPECT_EQ(status.code, -50150);
    tStatus2 tooMany;
    double more[3];
    reader.readValues(3, more, tooMany);
    EXPECT_EQ(tooMany.code, -50150);
}

TEST(OlderTemperatureDataScalar, ScalesByTheConvertersResolution) {
    tZ88xCalibrationTemperatureDataScalar z840(&nQVELRU_TEST::modelNamed("PCI-Z840"));
    tZ88xCalibrationTemperatureDataScalar z850(&nQVELRU_TEST::modelNamed("PXI-Z850"));
    tStatus2 error;
    error.code = -1;  // not looked at
    EXPECT_EQ(z850.scale(0.0, error), 0.0);
    // The result is value * 10 / 65536 here, about 0.188, and value * 10 / 4096 for the other
    // model, where -100 gives about -0.244. Negative input keeps its sign, and the held error
    // passes through unchanged.
    EXPECT_DOUBLE_EQ(z850.scale(1234.5, error), 1234.5 * 10 / 65536);
    EXPECT_DOUBLE_EQ(z840.scale(-100.0, error), -100.0 * 10 / 4096);
    EXPECT_EQ(error.code, -1);
}

}  // namespace
}  // namespace nQVELR100
