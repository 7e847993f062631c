// The gain, offset and analog output procedures of the newer boards' calibration library, from
// chosen readings, and the DAC range check.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "qexp/testing.h"
#include "qmior/dravik/cal/tDravikCalibrationRangeChecker.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tDravikCalibrationBench.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQEXP200::testing::tAISampleRequest;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::tDravikCalibrationBench;
using L = tDravikSWCalibrationLib;
using namespace nQVELRLP100;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<uint32_t> kAll = {0, 1, 2, 3};

// Readings chosen by source, configuration and channel; the PWM's duty is the last one set.
using tReading =
    std::function<double(uint32_t source, uint32_t configuration, uint32_t channel, double duty)>;

// Tests install chosen readings with read(), call one library procedure through lib(), then look
// at what it did: readings() and sources() for the acquisitions in order, element() for the values
// written, mStatus for the outcome. SetUp opens a PXIe-Z866, so a test that needs another board,
// or no elements from an earlier call, calls open() again.
class Procedures : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        open("PXIe-Z866");
    }
    // A fresh bench of the board, with a clean status.
    void open(const std::string& model) {
        // The old bench goes first. Assigning the new one directly would construct it while the
        // old one is still alive.
        mBench.reset();
        // The status is a member and outlives the bench, so an error from an earlier step would
        // otherwise reach the check at the end of open().
        mStatus.clear();
        mBench = std::make_unique<tDravikCalibrationBench>(model);
        // A fatal assertion returns from open() alone. From SetUp this keeps the test body from
        // running, but a test that calls open() itself goes on after the failure.
        ASSERT_EQ(mBench->status.code, 0);
        mBench->initializeLibrary(mStatus);
        mBench->setCalibratorParameters();
        ASSERT_EQ(mStatus.code, 0);
        // Linearization that changes nothing.
        mRaw.assign(4, {});
        // One table for each of the four channels, rising in steps of 2900 from -40000, so point
        // 10 is -11000. The points must differ from one another for a code to fall between two of
        // them.
        for (size_t i = 0; i < kLinearityPoints; ++i)
            for (auto& table : mRaw) table[i] = -40000.0 + 2900.0 * i;
        // With the raw and linear tables equal, a code is mapped onto itself, so the expected
        // values below can be worked out directly from the codes given to read().
        mLinear = mRaw;
    }
    void TearDown() override {
        // Reverse order of SetUp: the bench was made after the base fixture was set up and has to
        // go before it is torn down.
        mBench.reset();
        tStandInFixture::TearDown();
    }
    // The board does not change during an acquisition: each channel's reading is taken at the
    // first scan.
    void read(tReading reading) {
        // The signal model outlives this call, and std::function needs a copyable callable, so the
        // codes are held by shared pointer.
        auto codes = std::make_shared<std::vector<int64_t>>();
        // A later read() replaces this model. The lambda captures the fixture and looks up mBench
        // when it is called, so the duty comes from the bench open at that time, even one opened
        // after read().
        nQEXP200::testing::setAISignalModel([this, reading,
                                             codes](const tAISampleRequest& r) -> int64_t {
            // Positions count through the channel list of the acquisition, not through the board's
            // channels. The vector grows as new positions turn up.
            if (r.position >= codes->size()) codes->resize(r.position + 1, 0);
            // The reading is rounded to a whole code once and repeated for the later scans, so
            // averaging over more scans does not change the result. Scan 0 of a position has to be
            // asked for before its other scans, or they would return the code of the previous
            // acquisition.
            if (r.scan == 0)
                (*codes)[r.position] = std::llround(reading(static_cast<uint32_t>(r.positiveInput),
                                                            static_cast<uint32_t>(r.negativeInput),
                                                            r.position, mBench->board.pwmDuty()));
            return (*codes)[r.position];
        });
    }
    // Dereferences without a check: a test that gives up the bench or its library must not call
    // this.
    L& lib() { return *mBench->library; }
    const std::vector<nQVELRU_TEST::tFakeAIRuntimeManager::tReading>& readings() const {
        return mBench->fakeAI->readings();
    }
    std::vector<std::pair<uint32_t, uint32_t>> sources() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& r : readings()) out.push_back({r.source, r.configuration});
        return out;
    }
    // Looks up index 0 of an element. Element 17 is a gain and 18 an offset; group 1 holds the
    // analog inputs and group 2 the analog outputs. For inputs the gain is volts per code, for
    // outputs codes per volt.
    float element(uint32_t e, uint32_t group, uint32_t channel, const tScaledRange* range) const {
        return mBench->element({e, group, channel, range, 0});
    }

    std::unique_ptr<tDravikCalibrationBench> mBench;
    tStatus2 mStatus;
    std::vector<tLinearityTable> mRaw, mLinear;
};

// ---- analog input ------------------------------------------------------------------------------

TEST_F(Procedures, TheReferenceIsMeasuredAgainstTheExternalOneOnChannel0) {
    // Source 261 is the internal reference and source 0 the external one, while the zero reads 0
    // codes. With 10 V applied outside, the internal reference is 10 * 8000 / 10000 = 8 V.
    read([](uint32_t source, uint32_t, uint32_t, double) {
        return source == 261 ? 8000.0 : source == 0 ? 10000.0 : 0.0;
    });
    EXPECT_DOUBLE_EQ(lib().measureReference(10.0, {11, 12, 13}, mRaw, mLinear, mStatus), 8.0);
    ASSERT_EQ(mStatus.code, 0);
    // The order matters as much as the pairs: the internal reference, the zero, then the external
    // reference, each with its own entry of {11, 12, 13} as the scan count.
    EXPECT_EQ(sources(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{261, 257}, {257, 257}, {0, 8}}));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(readings()[i].scans, 11 + i);
        EXPECT_EQ(readings()[i].channels, (std::vector<uint32_t>{0}));
        EXPECT_TRUE(isEqualScaledRange(readings()[i].range, *kRangeBipolar10V, mStatus.code));
    }
    // Measuring the reference leaves the PWM alone; no value reaches its register.
    EXPECT_TRUE(R::calPWMValues(mBench->device).empty());
    // The external reference reads as the zero: no division.
    read([](uint32_t source, uint32_t, uint32_t, double) { return source == 261 ? 8000.0 : 5.0; });
    // The external reference and the zero both read 5, so the divisor is 5 - 5 = 0. The result is
    // 0.0 and the status names the line of the division, which tells this failure from others with
    // the same code.
    EXPECT_EQ(lib().measureReference(10.0, {1, 1, 1}, mRaw, mLinear, mStatus), 0.0);
    EXPECT_EQ(mStatus.code, -200157);
    EXPECT_EQ(mStatus.getLine(), L::kReferenceDivisionLine);
}

TEST_F(Procedures, TheTenVoltRangeComesFromTheReferenceAndStopsAtAChannelThatCannotSeeIt) {
    // Reference 16000 + 100 j over the PWM zero of 20 j; plain zero -10 j.
    read([](uint32_t source, uint32_t configuration, uint32_t j, double) {
        // The two zeros differ on purpose. The one with configuration 272 belongs to the gain and
        // the plain one to the offset, so mixing them up changes the results on channels 1 to 3.
        if (source == 261 && configuration == 272) return 16000.0 + 100 * j;
        if (source == 257 && configuration == 272) return 20.0 * j;
        return source == 257 ? -10.0 * j : 0.0;
    });
    std::vector<tGainOffsetPair> pairs;
    mBench->markWaits();
    lib().calibrateRangeWithReference(5.0, 4000, 50, {100, 200, 300}, kAll, mRaw, mLinear,
                                      *kRangeBipolar10V, pairs, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (uint32_t j = 0; j < 4; ++j) {
        // For channel 2 the gain is 5 / (16200 - 40) = 3.094e-4 V per code. The plain zero is -20
        // codes, so the offset is 20 * gain = 6.19e-3 V, the value that brings the zero reading to
        // 0 V.
        const double gain = 5.0 / (16000.0 + 100 * j - 20.0 * j);
        EXPECT_DOUBLE_EQ(pairs[j].gain, gain);
        EXPECT_DOUBLE_EQ(pairs[j].offset, 10.0 * j * gain);
        EXPECT_FLOAT_EQ(element(17, 1, j, kRangeBipolar10V), static_cast<float>(gain));
        EXPECT_FLOAT_EQ(element(18, 1, j, kRangeBipolar10V), static_cast<float>(10.0 * j * gain));
    }
    EXPECT_EQ(sources(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{261, 272}, {257, 272}, {257, 257}}));
    EXPECT_EQ(readings()[2].scans, 300u);
    // At 4000 Hz a period is 40e6 / 4000 = 10000 counts, split evenly. At 30000 Hz it is 1333
    // counts, which cannot be halved: 667 low counts go to the upper half of the register and 666
    // high counts to the lower.
    EXPECT_EQ(R::calPWMValues(mBench->device),
              (std::vector<uint32_t>{(5000u << 16) | 5000u, (667u << 16) | 666u}));
    // The argument 50 appears as 50 * 1000 + 1, with as many waits as there were PWM settings.
    EXPECT_EQ(mBench->waits(), (std::vector<uint64_t>{50001, 50001}));

    // m1 = m2 on channel 2: channels 0 and 1 are written again, 2 and 3 not.
    open("PXIe-Z866");
    read([](uint32_t source, uint32_t configuration, uint32_t j, double) {
        // On channel 2 the reference reads 40 codes, the same as the PWM zero, so the gain would
        // divide by 0. The other channels have 16000 - 40 = 15960 codes to divide by.
        if (source == 261 && configuration == 272) return j == 2 ? 40.0 : 16000.0;
        return source == 257 && configuration == 272 ? 40.0 : 0.0;
    });
    lib().calibrateRangeWithReference(5.0, 4000, 50, {1, 1, 1}, kAll, mRaw, mLinear,
                                      *kRangeBipolar10V, pairs, mStatus);
    EXPECT_EQ(mStatus.code, -200157);
    // A gain and an offset for channels 0 and 1. Channels are written one after another, so those
    // before the failing one keep their new values. The bench opened above is needed for this
    // count, as the first run had already written eight elements.
    EXPECT_EQ(mBench->elements().size(), 4u);
}

TEST_F(Procedures, PWMAmplitudesComeFromTwoDutiesOrASweepThroughEachChannel) {
    // The PWM reads 30000 (1 + j / 100) codes per unit duty on every range.
    read([](uint32_t source, uint32_t, uint32_t j, double duty) {
        // The reading is centred on a duty of one half, as an AC-coupled square wave would be: at
        // 90 % channel 0 reads 12000 codes and at 10 % -12000. The 24000 codes over 0.8 of duty
        // give back 30000 per unit duty.
        return source == 272 || source == 271 ? 30000.0 * (1 + j / 100.0) * (duty - 0.5) : 0.0;
    });
    std::vector<tGainOffsetPair> pairs(4);
    // A different gain on each channel shows up any amplitude computed with a neighbour's gain.
    for (uint32_t j = 0; j < 4; ++j) pairs[j].gain = 3e-4 * (1 + j);
    std::vector<double> twoDuties, swept;
    lib().measurePWMAmplitude(pairs, 8500, 90, 8500, 10, {4706, 4705, 0}, kAll, mRaw, mLinear,
                              twoDuties, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // The first reading at the first duty is taken twice; the second one counts.
    EXPECT_EQ(readings().size(), 3u);
    // Two duties make three readings. Reading 0 is the discarded one, so the sample counts are
    // checked from reading 1 on.
    EXPECT_EQ(readings()[1].scans, 4706u);
    EXPECT_EQ(readings()[2].scans, 4705u);
    std::array<double, 17> sweep;
    // Seventeen duties in percent, from 10 to 90 in steps of 5.
    for (size_t k = 0; k < 17; ++k) sweep[k] = 10 + 5.0 * k;
    lib().measurePWMAmplitudeBySweep(271, *kRangeBipolar5V, pairs, 4000, sweep, {10000, 0, 0}, kAll,
                                     mRaw, mLinear, *kRangeBipolar10V, swept, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // One reading more than there are duties: the extra one comes first, on the range given as the
    // last range argument, here +-10 V, and the sweep follows on +-5 V.
    EXPECT_EQ(readings().size(), 3u + 18u);
    EXPECT_TRUE(isEqualScaledRange(readings()[3].range, *kRangeBipolar10V, mStatus.code));
    EXPECT_TRUE(isEqualScaledRange(readings()[4].range, *kRangeBipolar5V, mStatus.code));
    EXPECT_EQ(readings()[4].source, 271u);
    for (uint32_t j = 0; j < 4; ++j) {
        // Codes per unit duty times volts per code. Channel 1 gives 30000 * 1.01 * 6e-4 = 18.18 V.
        // Both methods have to reach the same value, within a tolerance that leaves room for whole
        // codes and whole PWM counts.
        const double expected = 30000.0 * (1 + j / 100.0) * pairs[j].gain;
        EXPECT_NEAR(twoDuties[j], expected, expected * 1e-3) << j;
        EXPECT_NEAR(swept[j], expected, expected * 1e-3) << j;
    }
}

TEST_F(Procedures, SmallerRangesScaleEachChannelByItsOwnAmplitude) {
    // Channel j reads (2000 + 100 j) codes per unit duty, and -3 j at zero.
    read([](uint32_t source, uint32_t, uint32_t j, double duty) {
        // The same offset of -3 j is present in the PWM readings and in the zero. It cancels in
        // the slope, so the gain depends on the amplitude alone and the offset on the zero.
        if (source == 272 || source == 271) return (20000.0 + 1000 * j) * (duty - 0.5) - 3.0 * j;
        return source == 257 ? -3.0 * j : 0.0;
    });
    // Gains inside the limits of both +-2 V and +-5 V.
    const std::vector<double> amplitudes = {1.7, 1.8, 1.9, 2.0};
    std::vector<tGainOffsetPair> withPWM, bySweep;
    // The two calls calibrate different ranges, +-2 V here and +-5 V by the sweep, so their
    // elements exist side by side and can be compared with both results at the end.
    lib().calibrateRangeWithPWM(amplitudes, 271, *kRangeBipolar2V, 20000, 90, 20000, 10,
                                {10000, 10000, 5000}, kAll, mRaw, mLinear, withPWM, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    lib().calibrateRangeBySweep(amplitudes, 10000, {30, 40, 50, 60, 70}, {8000, 0, 5000}, kAll,
                                mRaw, mLinear, bySweep, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (uint32_t j = 0; j < 4; ++j) {
        // Volts per unit duty over codes per unit duty: channel 1 has 1.8 / 21000 = 8.571e-5 V per
        // code, and its zero of -3 codes gives an offset of 2.57e-4 V.
        const double gain = amplitudes[j] / (20000.0 + 1000 * j);
        EXPECT_NEAR(withPWM[j].gain, gain, gain * 1e-3) << j;
        EXPECT_NEAR(withPWM[j].offset, 3.0 * j * withPWM[j].gain, 1e-9) << j;
        EXPECT_NEAR(bySweep[j].gain, gain, gain * 1e-3) << j;
        EXPECT_FLOAT_EQ(element(17, 1, j, kRangeBipolar2V), static_cast<float>(withPWM[j].gain));
        EXPECT_FLOAT_EQ(element(17, 1, j, kRangeBipolar5V), static_cast<float>(bySweep[j].gain));
    }
    // Two-duty steps: source at duty 1, at duty 2, the zero parked at 50 % 30000 Hz.
    EXPECT_EQ(readings()[0].source, 271u);
    // Here the first duty is read once, unlike in measurePWMAmplitude, so the zero is already the
    // third reading.
    EXPECT_EQ(readings()[2].source, 257u);
    EXPECT_EQ(readings()[2].scans, 5000u);
    // The sweep: five PWM readings on +-5 V, then the parked zero.
    for (size_t k = 3; k < 8; ++k) {
        EXPECT_EQ(readings()[k].source, 272u);
        EXPECT_EQ(readings()[k].scans, 8000u);
        EXPECT_TRUE(isEqualScaledRange(readings()[k].range, *kRangeBipolar5V, mStatus.code));
    }
    EXPECT_EQ(readings()[8].source, 257u);
    EXPECT_EQ(readings()[8].scans, 5000u);
    EXPECT_EQ(R::calPWMValues(mBench->device).back(), (667u << 16) | 666u);
    // The fraction comes from the counts really set, 666 of 1333, not from the 50 % asked for.
    // Code that relies on it gets 0.4996 instead of 0.5.
    EXPECT_DOUBLE_EQ(lib().getPreviousDutyFraction(), 666.0 / 1333.0);
}

// ---- analog output -----------------------------------------------------------------------------

// The output channel's code reads back as itself through P = {-b/m, 1/m}: the fit sees exactly
// code = m V + b.
class AOProcedures : public Procedures {
  protected:
    // Call this before using mPolynomial, which turns a code read back into the volts of the
    // output. With 3240 codes per volt and an offset of 12, code 12 is 0 V and code 3252 is 1 V.
    void loopBack(double codesPerVolt, double offsetCodes) {
        mPolynomial = {-offsetCodes / codesPerVolt, 1.0 / codesPerVolt, 0, 0};
        read([](uint32_t source, uint32_t, uint32_t j, double) {
            // Source 332 reads the outputs together, one per position; a source of 300 + k reads
            // output k by itself.
            const uint32_t channel = source == 332 ? j : source - 300;
            const auto code = nQVELRU_TEST::lastAOWrittenCode(channel);
            // An output that has not been written yet reads 0, and so does a source below 300, for
            // which the subtraction above wraps and the channel means nothing.
            return source >= 300 && code ? static_cast<double>(*code) : 0.0;
        });
    }
    tCubicPolynomial mPolynomial{};
};

TEST_F(AOProcedures, OneOutputIsFittedThroughTwelveOfThirteenCodesAndWritten) {
    loopBack(3244.36, 0.0);
    lib().calibrateAOChannel(1, mPolynomial, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // An output's elements run the other way from an input's: codes per volt and an offset in
    // codes, as needed to turn volts into a code.
    EXPECT_NEAR(element(17, 2, 1, kRangeBipolar10V), 3244.36f, 0.01f);
    EXPECT_NEAR(element(18, 2, 1, kRangeBipolar10V), 0.0f, 1e-6f);
    std::vector<uint16_t> codes;
    for (const auto& written : nQEXP200::testing::aoWrittenCodes()) codes.push_back(written.code);
    std::vector<uint16_t> expected;
    // The codes are recorded as unsigned 16-bit values, so -30000 is expected as 35536.
    for (int32_t c = -30000; c <= 30000; c += 5000) expected.push_back(static_cast<uint16_t>(c));
    expected.push_back(0);  // the rest code
    EXPECT_EQ(codes, expected);
    // Fourteen codes are written but thirteen read: the rest code is set after the last reading.
    ASSERT_EQ(readings().size(), 13u);
    EXPECT_EQ(readings()[0].source, 301u);
    EXPECT_EQ(readings()[0].configuration, 256u);
    EXPECT_EQ(readings()[0].scans, 20000u);
    // Output 1 is chosen by source 301, while the acquisition itself runs on input channel 0
    // alone.
    EXPECT_EQ(readings()[0].channels, (std::vector<uint32_t>{0}));
}

TEST_F(AOProcedures, FitsOutsideTheLimitsOrTheDACRangeWriteNothing) {
    struct tCase {
        const char* name;
        double m, b;
        uint32_t line;
    };
    // The named line shows the order of the checks. A gain of 4915.3 would also leave the DAC
    // range, at 49153 codes for 10 V, yet the gain limit is reported, so it is tested first. The
    // offset cases stay in the DAC range, with 3000 * 10 + 1000.5 = 31000.5 at the top, so nothing
    // but the offset limit can stop them.
    const tCase cases[] = {
        {"+10 V needs code 32768", 3276.8, 0.0, L::kAODACRangeLine},
        {"gain above the limit", 4915.3, 0.0, L::kAOGainLimitLine},
        {"gain below the limit", 1638.3, 0.0, L::kAOGainLimitLine},
        {"offset above the limit", 3000.0, 1000.5, L::kAOOffsetLimitLine},
        {"offset below the limit", 3000.0, -1000.5, L::kAOOffsetLimitLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loopBack(c.m, c.b);
        // A fresh status for each case, since the previous one ends in an error.
        tStatus2 status;
        lib().calibrateAOChannel(0, mPolynomial, status);
        EXPECT_EQ(status.code, -200157);
        EXPECT_EQ(status.getLine(), c.line);
    }
    // An output that reads back the same at every code gives no line.
    read([](uint32_t, uint32_t, uint32_t, double) { return 1234.0; });
    tStatus2 dead;
    // Every code reads back as 1.234 V. With no spread in the volts the slope of codes over volts
    // has no value, and the fit must report an error.
    lib().calibrateAOChannel(0, {0, 1e-3, 0, 0}, dead);
    EXPECT_EQ(dead.code, -200157);
    // Checked once at the end, on the bench shared by the cases above, so it covers them and the
    // dead output together.
    EXPECT_TRUE(mBench->elements().empty());
}

TEST_F(AOProcedures, EveryOutputOfTheIsolatedBoardIsFittedAtOnce) {
    open("PCI-Z890");
    loopBack(3240.0, 12.0);
    // One polynomial for each output. They are equal here because loopBack gives the four outputs
    // the same gain and offset.
    const std::vector<tCubicPolynomial> polynomials(4, mPolynomial);
    lib().calibrateAOChannels(4, polynomials, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(element(17, 2, k, kRangeBipolar10V), 3240.0f, 0.01f) << k;
        EXPECT_NEAR(element(18, 2, k, kRangeBipolar10V), 12.0f, 1e-3f) << k;
    }
    // Six codes are enough when the outputs are read together, against thirteen for a single
    // output. The seventh reading is on another source and takes two scans.
    ASSERT_EQ(readings().size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(readings()[i].source, 332u);
        EXPECT_EQ(readings()[i].channels, kAll);
    }
    EXPECT_EQ(sources().back(), (std::pair<uint32_t, uint32_t>{0, 8}));
    EXPECT_EQ(readings().back().scans, 2u);
    // Six codes on each of four outputs, then one more for each output.
    EXPECT_EQ(nQEXP200::testing::aoWrittenCodes().size(), 4u * 6u + 4u);
}

TEST_F(AOProcedures, OnlyTheSingleOutputsReadingsAreScaledToAnEnabledOutputRange) {
    const tDeviceModelRecord& z890 = nQVELRU_TEST::modelNamed("PCI-Z890");
    // With this range enabled the DAC check looks at 5 V instead of 10 V. The gain of 3750
    // expected below needs that: 37500 codes at 10 V would not fit, 18750 at 5 V do.
    const tModelAOFixedRangeRecord fiveVolts{1, -5.0, 5.0};
    // The records are copied before they are changed, because the model table is shared with other
    // tests.
    tModelAORecord ao = *z890.analogOutput;
    ao.fixedDACRange = &fiveVolts;
    tModelCalibrationRecord calibration = *z890.calibration;
    calibration.outputRangeScale = 0.8;
    tDeviceModelRecord model = z890;
    model.analogOutput = &ao;
    model.calibration = &calibration;
    // The bench goes before the records it is made on, however the test ends.
    struct tDropBench {
        std::unique_ptr<tDravikCalibrationBench>& bench;
        // Locals are destroyed in reverse order, so declaring this after the records makes it run
        // before they go, also when an ASSERT returns early. The reset in TearDown then finds
        // nothing left to do.
        ~tDropBench() { bench.reset(); }
    } drop{mBench};
    mBench.reset();
    mBench = std::make_unique<tDravikCalibrationBench>(model);
    ASSERT_EQ(mBench->status.code, 0);
    mBench->initializeLibrary(mStatus);
    mBench->setCalibratorParameters();
    ASSERT_EQ(mStatus.code, 0);
    loopBack(3000.0, 0.0);
    // Readings of 0.8 of the volts: 3000 / 0.8 codes per volt.
    lib().calibrateAOChannel(1, mPolynomial, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_NEAR(element(17, 2, 1, kRangeBipolar10V), 3750.0f, 0.01f);
    // This procedure does not apply the scale, so the same loop back gives 3000. It also writes
    // output 1 again, replacing the 3750 from the call before.
    lib().calibrateAOChannels(4, std::vector<tCubicPolynomial>(4, mPolynomial), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(element(17, 2, k, kRangeBipolar10V), 3000.0f, 0.01f) << k;
}

// ---- the DAC range check -----------------------------------------------------------------------

TEST(DACRangeCheck, ChecksTheEndsOfTheOutputRangeByPolarityAndCodeFormat) {
    const tDeviceModelRecord& z866 = nQVELRU_TEST::modelNamed("PXIe-Z866");
    tModelAORecord offsetBinary = *z866.analogOutput, noBipolarFlag = *z866.analogOutput,
                   fixedRange = *z866.analogOutput;
    // Each copy differs from the real board in one field, so a changed answer can be put down to
    // that field.
    offsetBinary.offsetBinaryFlag = 1;
    noBipolarFlag.bipolarFlag = 0;
    const tModelAOFixedRangeRecord fiveVolts{1, -5.0, 5.0};
    fixedRange.fixedDACRange = &fiveVolts;
    tDeviceModelRecord withOffsetBinary = z866, withoutBipolarFlag = z866, withFixedRange = z866;
    withOffsetBinary.analogOutput = &offsetBinary;
    withoutBipolarFlag.analogOutput = &noBipolarFlag;
    withFixedRange.analogOutput = &fixedRange;
    struct tCase {
        const char* name;
        const tDeviceModelRecord* model;
        int32_t mode;
        double m, b;
        bool within;
    };
    // An end is inside if its code lies strictly within half a code of the last one the DAC has:
    // -32768.5 to 32767.5 in two's complement, -0.5 to 65535.5 otherwise. For example, 3276 * -10
    // - 8.4 = -32768.4 passes, while an offset of -8.5 lands on the limit and fails. NaN compares
    // false with everything, so the check must ask whether the value is inside, not whether it is
    // outside.
    const tCase cases[] = {
        {"two's complement", &z866, 1, 3244.36, 0, true},
        {"top at 32767.5", &z866, 1, 3276.75, 0, false},
        {"top beyond", &z866, 1, 3300, 0, false},
        {"bottom at -32768.5", &z866, 1, 3276.0, -8.5, false},
        {"bottom just inside", &z866, 1, 3276.0, -8.4, true},
        {"bottom unchecked without the bipolar flag", &withoutBipolarFlag, 1, 3276.0, -5000, true},
        {"unipolar below 65535.5", &z866, 0, 6553.5, 0, true},
        {"unipolar at 65535.5", &z866, 0, 6553.55, 0, false},
        {"unipolar bottom at -0.5", &z866, 0, 3000, -0.5, false},
        {"unipolar bottom inside", &z866, 0, 3000, -0.4, true},
        {"bipolar offset binary", &withOffsetBinary, 1, 3000, 32768, true},
        {"bipolar offset binary below 0", &withOffsetBinary, 1, 3000, 0, false},
        {"a fixed range of 5 V", &withFixedRange, 1, 6000, 0, true},
        {"NaN", &z866, 1, kNaN, 0, false},
    };
    for (const auto& c : cases) {
        tStatus2 status;
        EXPECT_EQ(tDravikCalibrationRangeChecker::isWithinDACRange(c.m, c.b, 0, c.mode, 0, c.model,
                                                                   status),
                  c.within)
            << c.name;
        // Being out of range is an answer, not an error: the status stays clean, and the caller
        // has to look at the result.
        EXPECT_EQ(status.code, 0) << c.name;
    }
    tStatus2 status;
    // A polarity of 2 is neither unipolar (0) nor bipolar (1). This does set an error, besides
    // answering false.
    EXPECT_FALSE(tDravikCalibrationRangeChecker::isWithinDACRange(3000, 0, 0, 2, 0, &z866, status));
    EXPECT_EQ(status.code, -200157);
    EXPECT_EQ(status.getLine(), tDravikCalibrationRangeChecker::kPolarityLine);
}

}  // namespace
}  // namespace nQVELR100
