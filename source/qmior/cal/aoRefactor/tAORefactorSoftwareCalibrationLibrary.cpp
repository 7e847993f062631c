/*
 * Runs software calibration measurements by setting a PWM duty cycle through one manager, reading
 * samples through another, and turning averaged samples into voltages, gains and line fits. The
 * sample buffer has to be sized first. After that a reading is configured, acquired and averaged,
 * and the configure step records the channel count and sign that the later steps depend on. Errors
 * travel in the status argument: once it is negative the remaining steps skip their work, so a
 * sequence can be written straight through and the first error survives. The last duty cycle and
 * the reference voltage are kept between calls for later calculations.
 */
#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tDeadlineTimer.h"

namespace nQVELR100 {

namespace {

using L = tAORefactorSoftwareCalibrationLibrary;

constexpr double kTwoTo32 = 4294967296.0;

// The integer part of a finite value that fits 32 unsigned bits; false otherwise.
bool truncateToU32(double value, uint32_t& out) {
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    // Checked before the cast because converting an out-of-range double to an unsigned integer is
    // undefined. A value such as -0.5 truncates to negative zero, which is not below 0.0, and so
    // is accepted as 0.
    if (whole < 0.0 || whole >= kTwoTo32) return false;
    out = static_cast<uint32_t>(whole);
    return true;
}

// A range whose minimum lies below zero; the sign of a scaled value is its mantissa's.
bool isBipolar(const tScaledRange* range) {
    return range != nullptr && range->minimum.mantissa < 0;
}

// The sum of n samples divided by n; nothing over an error.
template <class tSample>
double average(const tSample* samples, uint32_t n, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (samples == nullptr) {
        setError(status, kErrNullPointer, L::kSourceFile, L::kNoSettingsLine);
        return 0.0;
    }
    double sum = 0.0;
    // The sum is a double, so long runs of 16-bit samples cannot overflow it. The count n must not
    // be zero, since 0.0 / 0 gives NaN with no error set.
    for (uint32_t k = 0; k < n; ++k) sum += samples[k];
    return sum / n;
}

}  // namespace

// Blocks until the deadline and returns the time measured by the timer, in microseconds, not the
// time requested. The status used for reading the timer is local, so a failure there does not
// reach the caller.
uint64_t settleMilliseconds(uint32_t milliseconds) {
    tDeadlineTimer timer;
    timer.setDeadline(milliseconds, kTimerUnitMilliseconds);
    timer.start();
    waitForTimerDeadline(timer);
    timer.stop();
    nQSTAT100::tStatus2 scratch;
    return timer.elapsed(kTimerUnitMicroseconds, scratch);
}

// Returns false both when the status already holds an error, which is left as it was, and when the
// manager is missing, which sets one. Callers can therefore return on false without looking at the
// reason.
bool L::_hasAI(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mManagers.ai != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
    return false;
}

bool L::_hasPWM(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mManagers.pwm != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
    return false;
}

bool L::_hasSettings(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mSettings != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kNoSettingsLine);
    return false;
}

// Turns a percentage into low and high tick counts and writes them as one word, low count in the
// upper half. For a 20 MHz timebase, 1 kHz PWM and 25 percent, ratio is 20000.5, the period 20000
// and the high count 5000, so the low count is 15000 and the word is 0x3A981388.
void L::setPWMDutyCycle(double timebaseHz, double pwmHz, const double* requestedPercent,
                        double* actualPercentOut, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (requestedPercent == nullptr) {
        setError(status, kErrNotSupported, kSourceFile, kNoDutyCycleLine);
        return;
    }
    // The added 0.5 makes the later truncation round to the nearest tick. A pwmHz of zero gives
    // infinity or NaN here, which truncateToU32 refuses.
    const double ratio = timebaseHz / pwmHz + 0.5;
    uint32_t period = 0;
    uint32_t high = 0;
    // A ratio or tick count no 32-bit count can hold would make the cut below meaningless.
    if (!truncateToU32(ratio, period) ||
        !truncateToU32(ratio * *requestedPercent / 100.0 + 0.5, high)) {
        setError(status, kErrNotSupported, kSourceFile, kTicksOutOfRangeLine);
        return;
    }
    const uint16_t period16 = static_cast<uint16_t>(period);
    const uint16_t low16 = static_cast<uint16_t>(period16 - static_cast<uint16_t>(high));
    // While high does not exceed the period and both fit 16 bits, the two counts add up to the
    // period. The sum below is taken as an int, so it does not wrap at 65536.
    const uint16_t high16 = static_cast<uint16_t>(period16 - low16);
    if (low16 + high16 == 0) {
        // No ticks in the period: there is no duty cycle to program.
        setError(status, kErrNotSupported, kSourceFile, kZeroPeriodLine);
        return;
    }
    // Computed from the whole ticks, so it can differ from the request. With 3 ticks per period
    // and 50 percent asked for, high is 2 and low is 1, giving about 66.7 percent.
    const double actual = static_cast<double>(high16) / (low16 + high16) * 100.0;
    const double change = std::fabs(actual - mCurrentDutyCycle);
    // Stored before the manager is checked, so the caller receives the achievable duty cycle even
    // if the write then fails.
    if (actualPercentOut != nullptr) *actualPercentOut = actual;
    if (!_hasPWM(status)) return;
    mManagers.pwm->setValue((static_cast<uint32_t>(low16) << 16) | high16, status);
    if (mSettleMillisecondsPerPercent != 0) {
        // Both duty cycles lie within 0 to 100 percent, so the product stays small.
        const auto percent = static_cast<uint32_t>(std::trunc(change));
        // The wait grows with the size of the step, in whole percents: moving from 10 to 25.9
        // percent waits for 15 units, and a change below one percent waits for none.
        settle(percent * mSettleMillisecondsPerPercent, status);
    }
    // Updated only on success, so the next change is measured from the last duty cycle that was
    // really programmed.
    if (status.code >= 0) mCurrentDutyCycle = actual;
}

// Writes the zero word directly, because setPWMDutyCycle refuses a period whose two counts are
// both zero. No settling time is spent here; callers that need one must add it.
void L::switchPWMOff(nQSTAT100::tStatus2& status) {
    setPWMValue(0, status);
    if (status.code >= 0) mCurrentDutyCycle = 0.0;
}

void L::setPWMValue(uint32_t value, nQSTAT100::tStatus2& status) {
    if (_hasPWM(status)) mManagers.pwm->setValue(value, status);
}

// Adds the measured wait to a running total, so mSettledMicroseconds reflects time actually spent.
void L::settle(uint32_t milliseconds, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mSettledMicroseconds += settleMilliseconds(milliseconds);
}

void L::configureSingleChannelReading(uint32_t source, uint32_t configuration,
                                      const tScaledRange* range, nQSTAT100::tStatus2& status) {
    if (!_hasAI(status) || !_hasSettings(status)) return;
    const auto& s = *mSettings;
    if (range == nullptr) range = s.range;
    mManagers.ai->readSample(source, configuration, range, s.frontEndSettingA, s.sampleClockDivisor,
                             s.samplesPerChannel, status, s.frontEndSettingB, s.currentChannel, 0);
    if (status.code < 0) return;
    // Recorded only after the manager accepted the configuration. acquireReading sizes its check
    // by the channel count, and readingMean picks signed or unsigned samples by the polarity.
    mChannelsConfigured = 1;
    mConfiguredBipolar = isBipolar(range);
}

void L::configureMultiChannelReading(uint32_t source, uint32_t configuration, uint32_t frontEndMode,
                                     const tScaledRange* range, nQSTAT100::tStatus2& status) {
    if (!_hasAI(status) || !_hasSettings(status)) return;
    const auto& s = *mSettings;
    // Keeps the narrowing of the channel count below lossless.
    if (s.channels.size() > std::numeric_limits<uint32_t>::max()) {
        setError(status, kErrCountOutOfRange, kSourceFile, kTooManyChannelsLine);
        return;
    }
    if (range == nullptr) range = s.range;
    mManagers.ai->readSamples(source, configuration, range, s.frontEndSettingA,
                              s.sampleClockDivisor, s.samplesPerChannel, s.channels, status,
                              s.frontEndSettingB, frontEndMode);
    if (status.code < 0) return;
    mChannelsConfigured = static_cast<uint32_t>(s.channels.size());
    mConfiguredBipolar = isBipolar(range);
}

// Needs a configured reading and a buffer from sizeSampleBuffer that the settings still point to.
// Four channels of 1000 samples need 4 * 1000 * 2 = 8000 bytes, and a smaller buffer is refused
// before the manager writes to it.
void L::acquireReading(nQSTAT100::tStatus2& status) {
    if (!_hasAI(status) || !_hasSettings(status)) return;
    const uint64_t bytes =
        static_cast<uint64_t>(mChannelsConfigured) * mSettings->samplesPerChannel * sizeof(int16_t);
    if (mSampleBuffer == nullptr || mSettings->sampleBuffer != mSampleBuffer.get() ||
        bytes > mSampleBufferBytes) {
        // The samples would run past the buffer they are acquired into.
        setError(status, kErrNotSupported, kSourceFile, kBufferTooSmallLine);
        return;
    }
    mManagers.ai->acquire(reinterpret_cast<uint8_t*>(mSampleBuffer.get()), status);
}

// The same 16 bits mean different values by range: 0xFFFF counts as -1 for a bipolar range and as
// 65535 otherwise. Only the first samplesPerChannel values are averaged, which suits a
// single-channel reading; averageChannels separates interleaved ones.
double L::readingMean(nQSTAT100::tStatus2& status) {
    if (!_hasSettings(status)) return 0.0;
    if (mConfiguredBipolar) return readingSignedMean(status);
    return averageUnsigned(reinterpret_cast<const uint16_t*>(mSampleBuffer.get()),
                           mSettings->samplesPerChannel, status);
}

double L::readingSignedMean(nQSTAT100::tStatus2& status) {
    if (!_hasSettings(status)) return 0.0;
    return averageSigned(mSampleBuffer.get(), mSettings->samplesPerChannel, status);
}

// Grows the buffer when needed and never shrinks it, so a smaller later request reuses the
// storage. Growing discards the old samples and zeroes the new ones.
void L::sizeSampleBuffer(uint32_t channelsAtOnce, nQSTAT100::tStatus2& status) {
    if (!_hasSettings(status)) return;
    const uint64_t bytes =
        sizeof(int16_t) * static_cast<uint64_t>(channelsAtOnce) * mSettings->samplesPerChannel;
    if (bytes > std::numeric_limits<uint32_t>::max()) {
        setError(status, kErrCountOutOfRange, kSourceFile, kBufferTooLargeLine);
        return;
    }
    if (mSampleBuffer == nullptr || mSampleBufferBytes < bytes) {
        // The old block is freed and its size cleared first, so a failed allocation leaves no
        // buffer with a size of zero. The settings pointer is cleared on that path too, or it
        // would still point at freed memory.
        mSampleBuffer.reset();
        mSampleBufferBytes = 0;
        int16_t* buffer = new (std::nothrow) int16_t[bytes / sizeof(int16_t)]();
        if (buffer == nullptr) {
            mSettings->sampleBuffer = nullptr;
            setError(status, kErrAllocationFailed, kSourceFile, kBufferStorageLine);
            return;
        }
        mSampleBuffer.reset(buffer);
        mSampleBufferBytes = static_cast<uint32_t>(bytes);
    }
    // Set even when the buffer is reused, since acquireReading rejects settings that point
    // elsewhere.
    mSettings->sampleBuffer = mSampleBuffer.get();
}

double L::_singleChannelMean(uint32_t source, uint32_t configuration, nQSTAT100::tStatus2& status) {
    configureSingleChannelReading(source, configuration, status);
    acquireReading(status);
    double mean = 0.0;
    // This test also protects mSettings: without settings, the calls above have already left an
    // error.
    if (status.code >= 0)
        averageChannels(mSampleBuffer.get(), mSettings->samplesPerChannel, 1, &mean, status);
    return mean;
}

// Scales the known external voltage by the ratio of two readings, each with the ground reading
// subtracted so that a common offset cancels. With a = 16010, g = 10, e = 20010 and 5 V outside,
// the result is 16000 / 20000 * 5 = 4 V. The external and ground readings must differ. On an error
// the stored reference stays unchanged.
double L::measureReferenceVoltage(uint32_t, double externalVolts, nQSTAT100::tStatus2& status) {
    switchPWMOff(status);
    const double a = _singleChannelMean(kCalibrationSource, kGroundConfiguration, status);
    const double g = _singleChannelMean(kGroundSource, kGroundConfiguration, status);
    const double e = _singleChannelMean(kExternalInputSource, kExternalInputConfiguration, status);
    if (status.code < 0) return 0.0;
    mReferenceVoltage = (a - g) / (e - g) * externalVolts;
    return mReferenceVoltage;
}

// Returns the mean reading and the achieved duty cycle for two settings. The waits given here come
// on top of any per-percent wait inside setPWMDutyCycle, and the output is left at the second duty
// cycle.
void L::_readDutyPair(uint32_t source, double timebaseHz, double pwmHz, double duty1, double duty2,
                      uint32_t settle1, uint32_t settle2, double& m1, double& p1, double& m2,
                      double& p2, nQSTAT100::tStatus2& status) {
    setPWMDutyCycle(timebaseHz, pwmHz, &duty1, &p1, status);
    settle(settle1, status);
    m1 = _singleChannelMean(source, kGroundConfiguration, status);
    setPWMDutyCycle(timebaseHz, pwmHz, &duty2, &p2, status);
    settle(settle2, status);
    m2 = _singleChannelMean(source, kGroundConfiguration, status);
}

double L::measureScaledPWMGain(uint32_t, double timebaseHz, double pwmHz, double duty1,
                               double duty2, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    double m1 = 0, p1 = 0, m2 = 0, p2 = 0;
    _readDutyPair(kScaledPWMGainSource, timebaseHz, pwmHz, duty1, duty2, kFirstDutySettle,
                  kSecondDutySettle, m1, p1, m2, p2, status);
    switchPWMOff(status);
    // The reference is acquired twice and the second acquisition counts.
    configureSingleChannelReading(kCalibrationSource, kGroundConfiguration, status);
    acquireReading(status);
    acquireReading(status);
    double r = 0.0;
    if (status.code >= 0)
        averageChannels(mSampleBuffer.get(), mSettings->samplesPerChannel, 1, &r, status);
    const double g = _singleChannelMean(kGroundSource, kGroundConfiguration, status);
    if (status.code < 0) return 0.0;
    // Counts per percent times volts per count. Means of 20000 and 4000 at 90 and 10 percent give
    // 200 counts per percent; a 5 V reference spanning 25000 counts gives 0.0002 V per count, so
    // the gain is 0.04 V per percent. mReferenceVoltage must already hold the measured reference.
    mPWMGain = (m1 - m2) / (p1 - p2) * (mReferenceVoltage / (r - g));
    return mPWMGain;
}

double L::measurePWMGain(uint32_t, double timebaseHz, double pwmHz, double duty1, double duty2,
                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    double m1 = 0, p1 = 0, m2 = 0, p2 = 0;
    _readDutyPair(kPWMGainSource, timebaseHz, pwmHz, duty1, duty2, kPWMGainDutySettle,
                  kPWMGainDutySettle, m1, p1, m2, p2, status);
    if (status.code < 0) return 0.0;
    // Stays in counts per percent, with no reference applied, and is not stored in mPWMGain.
    return (m1 - m2) / (p1 - p2);
}

// Steps the duty cycle, reads all configured channels at each point and fits one line per channel.
// Both output arrays need room for one value per channel, and they are written only if the whole
// sweep succeeds. The buffer must already be sized for all channels at once.
void L::sweepPWMAndFit(uint32_t source, double timebaseHz, double pwmHz, double startPercent,
                       double stepPercent, uint32_t points, uint32_t settleMs, double* slopes,
                       double* intercepts, nQSTAT100::tStatus2& status) {
    if (!_hasSettings(status)) return;
    if (slopes == nullptr || intercepts == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoSettingsLine);
        return;
    }
    const size_t channels = mSettings->channels.size();
    if (channels > std::numeric_limits<uint32_t>::max()) {
        setError(status, kErrCountOutOfRange, kSourceFile, kTooManyChannelsLine);
        return;
    }
    std::vector<double> x;
    std::vector<std::vector<double>> y;
    std::vector<double> means;
    // All storage is obtained before the PWM is touched, so running out of memory cannot interrupt
    // a sweep halfway.
    try {
        x.resize(points);
        y.assign(channels, std::vector<double>(points));
        means.resize(channels);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kSweepStorageLine);
        return;
    }
    const auto n = static_cast<uint32_t>(channels);
    for (uint32_t i = 0; i < points && status.code >= 0; ++i) {
        const double duty = startPercent + i * stepPercent;
        setPWMDutyCycle(timebaseHz, pwmHz, &duty, &x[i], status);
        // With a per-percent wait configured, setPWMDutyCycle has already settled, so the fixed
        // wait applies only without one.
        if (mSettleMillisecondsPerPercent == 0) settle(settleMs, status);
        configureMultiChannelReading(source, kGroundConfiguration, 0, status);
        acquireReading(status);
        // Overwrites the first acquisition in the same buffer, so only the second is averaged.
        acquireReading(status);
        averageChannels(mSampleBuffer.get(), mSettings->samplesPerChannel, n, means.data(), status);
        for (uint32_t c = 0; c < n && status.code >= 0; ++c) y[c][i] = means[c];
    }
    switchPWMOff(status);
    if (status.code < 0) return;
    for (uint32_t c = 0; c < n; ++c)
        fitLine(x.data(), y[c].data(), points, &slopes[c], &intercepts[c]);
}

// Samples are interleaved by channel: for two channels, 1, 10, 3, 30 gives means of 2 and 20.
// samplesPerChannel must not be zero.
void L::averageChannels(const int16_t* samples, uint32_t samplesPerChannel, uint32_t channels,
                        double* means, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (samples == nullptr || means == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoSettingsLine);
        return;
    }
    for (uint32_t c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (uint32_t k = 0; k < samplesPerChannel; ++k)
            sum += samples[static_cast<uint64_t>(k) * channels + c];
        means[c] = sum / samplesPerChannel;
    }
}

double L::averageSigned(const int16_t* samples, uint32_t n, nQSTAT100::tStatus2& status) {
    return average(samples, n, status);
}

double L::averageUnsigned(const uint16_t* samples, uint32_t n, nQSTAT100::tStatus2& status) {
    return average(samples, n, status);
}

// Least squares from running sums. The points (0,1), (1,3), (2,5) give sums 3, 9, 5 and 13, d = 9
// - 15 = -6, slope (27 - 39) / -6 = 2 and intercept (39 - 45) / -6 = 1.
void L::fitLine(const double* x, const double* y, uint32_t n, double* slope, double* intercept) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (uint32_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // Zero when all x values are equal or there are fewer than two points, so callers must supply
    // at least two different x values.
    const double d = sx * sx - n * sxx;
    if (slope != nullptr) *slope = (sx * sy - n * sxy) / d;
    if (intercept != nullptr) *intercept = (sx * sxy - sxx * sy) / d;
}

}  // namespace nQVELR100
