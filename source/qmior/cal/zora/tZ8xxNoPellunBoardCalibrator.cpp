/*
 * Calibrates analog input channel by channel and range by range against a PWM source whose
 * amplitude is known in 12-bit codes, then trims the analog outputs by reading them back through
 * that input. Self-calibration takes the amplitude from the stored field, while external
 * adjustment measures it against an applied voltage and writes it back at the end. openRuntimes
 * has to come first, as it fills mSettings and hands it to the library; later steps select channel
 * and range by changing mSettings in place. Input trims precede output trims because the outputs
 * are judged through the input.
 */
#include "qmior/cal/zora/tZ8xxNoPellunBoardCalibrator.h"

#include <cmath>

#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/cal/aoRefactor/tAORefactorAOGainReader.h"
#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/aoRefactor/tAORefactorTwoPointPWMGainReader.h"
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using Z = tZ8xxNoPellunBoardCalibrator;
using L = tAORefactorSoftwareCalibrationLibrary;
namespace T = nQVELRLP100;

constexpr double kReferenceBase = 1024.0;  // codes of the +/-10 V range at 5 V
// The stored field counts 1/256 codes around 1024, so 16 signed bits reach from 896 to just under
// 1152.
constexpr double kReferenceScale = 256.0;
constexpr double kCodes = 4096.0;  // 12 bits over 20 V
constexpr double kFullScaleVolts = 20.0;
// Caldac numbers 0 and 6 serve both input and output trims; the mode passed along tells them
// apart.
constexpr uint32_t kGainCaldac[] = {0};
constexpr uint32_t kOffsetCaldac[] = {6};

}  // namespace

// Shares its index with kGains, kPWMLevels and kSourceVolts, so the four tables must keep the same
// order. calibrateAO also relies on the widest range being first and the narrowest last.
const tScaledRange* const Z::kRanges[kRangeCount] = {T::kRangeBipolar10V,   T::kRangeBipolar5V,
                                                     T::kRangeBipolar2V,    T::kRangeBipolar1V,
                                                     T::kRangeBipolar500mV, T::kRangeBipolar200mV};

QVELRU_DEFINE_CLASS_FRAME(tZ8xxNoPellunBoardCalibrator, tOstrelBoardCalibrator)

double Z::decodeReference(int16_t stored) { return stored / kReferenceScale + kReferenceBase; }

int16_t Z::encodeReference(double reference, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    const double whole = std::trunc((reference - kReferenceBase) * kReferenceScale);
    // Only a value the field can hold is stored; anything else means the measure failed.
    if (!std::isfinite(whole) || whole < -32768.0 || whole > 32767.0) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kReferenceOutOfRangeLine);
        return 0;
    }
    return static_cast<int16_t>(whole);
}

void Z::openRuntimes(const tCalibrationRuntimeManagers& managers,
                     tRefactorDacCalibrator* dacCalibrator,
                     tAORefactorSoftwareCalibrationLibrary* library,
                     const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tOstrelBoardCalibrator::openRuntimes(managers, dacCalibrator, library, model, status);
    if (!_hasParts(status)) return;
    const T::tModelAIRecord* ai = model != nullptr ? model->analogInput : nullptr;
    if (ai == nullptr || ai->frontEnd == nullptr || ai->frontEnd->adc == nullptr) {
        // Called only for the error it puts in the status; the next line supplies a null-pointer
        // error if it set none.
        _aiChannelCount(status);  // reports the missing record
        if (status.code >= 0) setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    mSettings.currentChannel = 0;
    mSettings.channels.clear();
    mSettings.frontEndSettingB = 0;
    mSettings.frontEndSettingA = 0;
    mSettings.sampleClockDivisor = ai->frontEnd->adc->minimumSampleDivisor;
    mSettings.samplesPerChannel = kSamplesPerChannel;
    mSettings.range = kRanges[0];
    // The address is passed, and later code changes currentChannel and range in mSettings without
    // calling this again.
    mLibrary->setAcquisitionSettings(&mSettings);
    mManagers.ai->open(status);
    mManagers.caldac->open(status);
    mManagers.pwm->open(status);
    mManagers.caldac->open(status);
    // The library receives the managers only when every open above has succeeded.
    if (status.code >= 0) mLibrary->setRuntimeManagers(mManagers);
    mDacCalibrator->setSettleMilliseconds(kDacSettleMilliseconds);
    // Sized for one channel, because readings here are taken from a single channel at a time.
    mLibrary->sizeSampleBuffer(1, status);
}

// The area is selected before the reference field is read. A stored 0 decodes to 1024 codes, the
// nominal 5 V amplitude.
void Z::selfCalibrate(nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    const int16_t stored = _readReferenceField(status);
    calibrateAI(decodeReference(stored), status);
    if (!_hasParts(status)) return;
    mManagers.caldac->enableLoadingFirst(status);
    calibrateAO(status);
}

void Z::adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kExternalCalibrationArea, status);
    // Measured before calibrateAI, which needs the result to work out its targets.
    const double reference = _measureExternalReference(externalVolts, status);
    // Checked before any trim: a measure the field cannot hold trims nothing.
    encodeReference(reference, status);
    calibrateAI(reference, status);
    if (!_hasParts(status)) return;
    mManagers.caldac->enableLoadingFirst(status);
    calibrateAO(status);
    // Encodes the same reference as the check above, this time for its value. Writing it comes
    // last, so the early return leaves the stored reference untouched.
    const int16_t stored = encodeReference(reference, status);
    _writeReferenceField(stored, status);
}

double Z::_measureExternalReference(double externalVolts, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return 0.0;
    // Channel 0's offset first.
    mSettings.currentChannel = 0;
    mLibrary->configureSingleChannelReading(L::kGroundSource, L::kGroundConfiguration, kRanges[0],
                                            status);
    tAORefactorInputReader input(mManagers.ai);
    // Directs the search that follows to the offset caldac of input channel 0. calibrateAI later
    // starts this caldac again from mid-code.
    mManagers.caldac->setWriteParameters(kOffsetCaldac[0], status, kAIMode, 0);
    mDacCalibrator->calibrateCaldac(input, 0, kCaldacBits, 0.0, status);
    // Each mean needs its own configure and acquire first, since the source changes between calls.
    const auto signedMean = [&](uint32_t source, uint32_t configuration) {
        mLibrary->configureSingleChannelReading(source, configuration, status);
        mLibrary->acquireReading(status);
        return mLibrary->readingSignedMean(status);
    };
    const double e = signedMean(L::kExternalInputSource, L::kExternalInputConfiguration);
    const double g = signedMean(L::kGroundSource, L::kGroundConfiguration);
    // Each PWM change is followed by a settling wait, so that the next reading sees the new level.
    mLibrary->setPWMValue(kPWMLevels[0], status);
    mLibrary->settle(kExternalSettle, status);
    const double h = signedMean(L::kCalibrationSource, L::kGroundConfiguration);
    mLibrary->setPWMValue(0, status);
    mLibrary->settle(kExternalSettle, status);
    // Only the PWM level has changed since h was read, so the source configuration is kept and a
    // new acquisition is enough.
    mLibrary->acquireReading(status);
    const double z = mLibrary->readingSignedMean(status);
    if (status.code < 0) return 0.0;
    // Both differences cancel the remaining offset, and their ratio cancels the input's gain
    // error. With 5 V applied the ideal reading is 4096 x 5 / 20 = 1024 codes; if e - g is 1000
    // and h - z is 1002, the amplitude is 1002 x 1024 / 1000 = 1026.048. If e equals g the
    // quotient is not finite, which encodeReference rejects.
    return (h - z) * (kCodes * externalVolts / kFullScaleVolts) / (e - g);
}

void Z::calibrateAI(double reference, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    tAORefactorTwoPointPWMGainReader twoPoint(mLibrary, L::kCalibrationSource,
                                              L::kGroundConfiguration, kPWMLevels[0], 0);
    tAORefactorInputReader input(mManagers.ai);
    const uint32_t channels = _aiChannelCount(status);
    for (uint32_t c = 0; c < channels && status.code >= 0; ++c) {
        // Done once per channel, before the first gain search, because the offset is trimmed only
        // after the gain in each range.
        _writeCaldac(kOffsetCaldac[0], kAIMode, c, kCaldacMidCode, status);
        mSettings.currentChannel = c;
        for (uint32_t index = 0; index < kRangeCount && status.code >= 0; ++index) {
            const tScaledRange* range = kRanges[index];
            mSettings.range = range;
            // Must match the kSourceVolts entry used in the target below: a level of 40 stands for
            // 1 V, so 160 goes with 4 V.
            twoPoint.setSecondValue(kPWMLevels[index]);
            // Expected codes at this range, corrected by how far the real amplitude is from
            // nominal. For index 1 that is 4096 x 4 / (20 / 2) = 1638.4 codes; a reference of 1026
            // raises it to 1641.6.
            const double target =
                (kCodes * kSourceVolts[index] / (kFullScaleVolts / kGains[index])) * reference /
                kReferenceBase;
            _calibrateCaldacAndStore(kGainCaldac, kAIMode, c, twoPoint, target, range, status);
            // The input reader works on whatever is configured, so ground has to be selected
            // before the offset is trimmed to 0.0.
            mLibrary->configureSingleChannelReading(L::kGroundSource, L::kGroundConfiguration,
                                                    range, status);
            _calibrateCaldacAndStore(kOffsetCaldac, kAIMode, c, input, 0.0, range, status);
        }
        // Channel c is left read on +/-10 V.
        mSettings.range = kRanges[0];
        twoPoint.readGain(0, status);
    }
}

void Z::calibrateAO(nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    const tScaledRange* tenVolts = kRanges[0];
    const tScaledRange* lowest = kRanges[kRangeCount - 1];
    // The gain target of 4014 follows from these codes: the swing from -32112 to 32112 is 64224
    // output codes, and one 12-bit input code spans 16 of them.
    tAORefactorAOGainReader gain(mManagers.ai, mManagers.ao, 1, 0, kAOCode, -kAOCode, tenVolts);
    tAORefactorInputReader input(mManagers.ai);
    for (uint32_t i = 0; i < _aoChannelCount() && status.code >= 0; ++i) {
        gain.setChannel(i);
        // The offset is read on the +/-200 mV range, where an input code is about 0.1 mV instead
        // of 4.9 mV on +/-10 V, yet the trim is passed on with the 10 V range.
        mLibrary->configureSingleChannelReading(kLoopBackSource + i, kLoopBackConfiguration, lowest,
                                                status);
        if (status.code >= 0) mManagers.ao->configureChannel(i, 0, 1, 0, 0, 0, status);
        // With code 0 written, what the loop-back reads is the output's offset.
        if (status.code >= 0) mManagers.ao->writeCode(i, 0, status);
        _calibrateCaldacAndStore(kOffsetCaldac, kAOMode, i, input, 0.0, tenVolts, status);
        // Back to +/-10 V before the gain trim, whose swing of about 9.8 V either way would not
        // fit the narrow range.
        mLibrary->configureSingleChannelReading(kLoopBackSource + i, kLoopBackConfiguration,
                                                tenVolts, status);
        _calibrateCaldacAndStore(kGainCaldac, kAOMode, i, gain, kAOGainTarget, tenVolts, status);
    }
}

}  // namespace nQVELR100
