/*
 * Runs the calibration steps common to two boards, which differ in the tBoard record and in the
 * virtual AI steps. The runtimes must be opened first, since that call fills the acquisition
 * settings and hands them to the library. A calibration then obtains a reference in volts per PWM
 * step, from the EEPROM or from an external voltage, turns it into target codes for the analog
 * input, and finally trims the outputs through that input. The passes share mSettings, whose range
 * and current channel they change as they go, and one status that carries the first error along.
 */
#include "qmior/cal/zora/tZ84xBoardCalibrator.h"

#include <cmath>
#include <new>

#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/cal/aoRefactor/tAORefactorAOGainReader.h"
#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/cal/zora/tZ840_50GainReader.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELR100 {

namespace {

using Z = tZ84xBoardCalibrator;
using L = tAORefactorSoftwareCalibrationLibrary;
namespace T = nQVELRLP100;

// Must equal the kPWMLevels entry that encodeReference uses, or a stored value would not decode to
// the reference it came from.
constexpr uint32_t kStoredPWMLevel = 200;  // PWM value of the stored reference's encoding
constexpr double kFullScaleVolts = 20.0;

}  // namespace

// The order is shared with kGains and kPWMLevels: one index picks the range, its gain and its PWM
// level. The entries before kBipolar10VIndex are the ones _calibrateHighRanges walks.
const tScaledRange* const Z::kRanges[kRangeCount] = {
    T::kRangeBipolar50V, T::kRangeBipolar20V, T::kRangeBipolar10V,   T::kRangeBipolar5V,
    T::kRangeBipolar2V,  T::kRangeBipolar1V,  T::kRangeBipolar500mV, T::kRangeBipolar200mV};

// The field holds the distance from a quarter of full scale in 1/256 of a code. With 16 bits a
// stored 0 means code 16384, which is 16384 * 20 / 65536 = 5 V at PWM 200, or 0.025 V per step.
// The field reaches about 128 codes to either side, some 0.039 V at that level.
double Z::decodeReference(int16_t stored, uint32_t bits) {
    const double full = std::ldexp(1.0, static_cast<int>(bits));
    const double quarter = std::ldexp(1.0, static_cast<int>(bits) - 2);
    return ((stored / 256.0 + quarter) * kFullScaleVolts / full) / kStoredPWMLevel;
}

// Inverse of decodeReference, except that what is left below 1/256 of a code is cut off towards
// zero. With 16 bits, 0.025 encodes to 0, while 0.02501 lies 6.5536 codes above the quarter, and
// 6.5536 * 256 = 1677.72 is stored as 1677.
int16_t Z::encodeReference(double reference, uint32_t bits, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    const double full = std::ldexp(1.0, static_cast<int>(bits));
    const double quarter = std::ldexp(1.0, static_cast<int>(bits) - 2);
    const double gain = kGains[kBipolar10VIndex];
    const double encoded =
        (kPWMLevels[kBipolar10VIndex] * reference * full / (kFullScaleVolts / gain) - quarter) *
        256.0;
    // Only a value the field can hold is stored; anything else means the measure failed.
    const double whole = std::trunc(encoded);
    // The test has to come before the cast, because converting a NaN or a double outside the
    // int16_t range is undefined behaviour.
    if (!std::isfinite(encoded) || whole < -32768.0 || whole > 32767.0) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kReferenceOutOfRangeLine);
        return 0;
    }
    return static_cast<int16_t>(whole);
}

double Z::_codesPerVolt() const {
    return std::ldexp(1.0, static_cast<int>(mBoard.adcBits)) / kFullScaleVolts;
}

void Z::openRuntimes(const tCalibrationRuntimeManagers& managers,
                     tRefactorDacCalibrator* dacCalibrator,
                     tAORefactorSoftwareCalibrationLibrary* library,
                     const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status) {
    tOstrelBoardCalibrator::openRuntimes(managers, dacCalibrator, library, model, status);
    if (!_hasParts(status)) return;
    mSettings.channelCount = _aiChannelCount(status);
    mSettings.currentChannel = 0;
    mSettings.frontEndSettingB = 0;
    mSettings.frontEndSettingA = 0;
    mSettings.sampleClockDivisor = kSampleClockDivisor;
    mSettings.samplesPerChannel = kSamplesPerChannel;
    mSettings.range = kRanges[kBipolar10VIndex];
    // The library gets the address of mSettings. Later passes change the range and the channel
    // there without another call, so this object must outlive the library's use of it.
    if (status.code >= 0) mLibrary->setAcquisitionSettings(&mSettings);
    _appendChannels(status);
    mManagers.ai->open(status);
    mManagers.caldac->open(status);
    mManagers.pwm->open(status);
    mManagers.caldac->open(status);
    if (status.code >= 0) mLibrary->setRuntimeManagers(mManagers);
    mDacCalibrator->setSettleMilliseconds(kDacSettleMilliseconds);
    mLibrary->sizeSampleBuffer(mSettings.channelCount, status);
}

// Puts the caldacs back to a known starting point, whatever codes the previous range left in them.
void Z::_resetAICaldacs(nQSTAT100::tStatus2& status) {
    for (uint32_t c = 0; c < mSettings.channelCount; ++c)
        for (uint32_t address : mBoard.aiResetCaldacs)
            _writeCaldac(address, kAIMode, c, kCaldacMidCode, status);
}

void Z::_resetAOCaldacs(nQSTAT100::tStatus2& status) {
    for (uint32_t i = 0; i < _aoChannelCount(); ++i)
        for (uint32_t address : kAOResetCaldacs)
            _writeCaldac(address, kAOMode, i, kCaldacMidCode, status);
}

// The analog input is calibrated first because calibrateAO judges the outputs by reading them back
// through it.
void Z::selfCalibrate(nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    const double reference = decodeReference(_readReferenceField(status), mBoard.adcBits);
    calibrateAI(reference, status);
    if (!_hasParts(status)) return;
    mManagers.caldac->enableLoadingFirst(status);
    calibrateAO(status);
    mLibrary->settle(kFinalSettleMilliseconds, status);
}

void Z::adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kExternalCalibrationArea, status);
    // Has to precede calibrateAI, whose gain targets are computed from this value. The same value
    // is encoded for the EEPROM after both calibrations.
    const double reference = _measureExternalReference(externalVolts, status);
    calibrateAI(reference, status);
    if (!_hasParts(status)) return;
    mManagers.caldac->enableLoadingFirst(status);
    calibrateAO(status);
    const int16_t stored = encodeReference(reference, mBoard.adcBits, status);
    _writeReferenceField(stored, status);
    mLibrary->settle(kFinalSettleMilliseconds, status);
}

// Trims all channels together until ground reads 0 codes. The caller's codes array needs room for
// channelCount entries and receives the codes found, which are then stored under the id instead of
// the caldac's address. Because front() is taken, the board's list of offset caldacs must not be
// empty.
void Z::_trimFrontEndModeOffset(uint32_t frontEndMode, uint32_t id, uint32_t* codes,
                                nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    const tScaledRange* range = kRanges[kBipolar10VIndex];
    mSettings.range = range;
    mLibrary->configureMultiChannelReading(L::kGroundSource, L::kGroundConfiguration, frontEndMode,
                                           status);
    mLibrary->acquireReading(status);
    tAORefactorInputReader input(mManagers.ai);
    mDacCalibrator->calibrateCaldacs(mBoard.aiOffsetCaldacs.front(), input, kCaldacBits, 0.0,
                                     mSettings.channelCount, codes, status);
    for (uint32_t c = 0; c < mSettings.channelCount; ++c)
        _writeCoefficient(id, kAIMode, c, range, codes[c], status);
}

void Z::_calibrateHighRanges(double reference, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    tZ840_50GainReader high(mLibrary, tZ840_50GainReader::kSource,
                            tZ840_50GainReader::kConfiguration, tZ840_50GainReader::kHighValue, 1,
                            status);
    tAORefactorInputReader input(mManagers.ai);
    for (uint32_t index = 0; index < kBipolar10VIndex && status.code >= 0; ++index) {
        const tScaledRange* range = kRanges[index];
        mSettings.range = range;
        high.setHighValue(kPWMLevels[index]);
        _resetAICaldacs(status);
        // The expected high-minus-zero difference in codes. With 16 bits and 0.025 V per step,
        // +/-50 V gives 200 * 0.025 * 3276.8 * 0.2 = 3276.8 codes and +/-20 V gives 8192.
        const double target = kPWMLevels[index] * reference * _codesPerVolt() * kGains[index];
        for (uint32_t c = 0; c < mSettings.channelCount && status.code >= 0; ++c) {
            mSettings.currentChannel = c;
            // The gain can be trimmed before the offset, since the difference of two levels does
            // not contain the offset.
            _calibrateCaldacAndStore(mBoard.aiGainCaldacs, kAIMode, c, high, target, range, status);
            mLibrary->configureSingleChannelReading(L::kGroundSource, L::kGroundConfiguration,
                                                    status);
            _calibrateCaldacAndStore(mBoard.aiOffsetCaldacs, kAIMode, c, input, 0.0, range, status);
            // The channel is left on +/-10 V.
            mLibrary->configureSingleChannelReading(L::kGroundSource, L::kGroundConfiguration,
                                                    kRanges[kBipolar10VIndex], status);
            double value = 0.0;
            // Room for one value is enough because a single channel was configured just before;
            // the value itself is dropped.
            if (status.code >= 0) mManagers.ai->convertSamples(&value, status);
        }
    }
}

void Z::calibrateAO(nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    const tScaledRange* tenVolts = kRanges[kBipolar10VIndex];
    const tScaledRange* lowest = kRanges[kRangeCount - 1];
    tAORefactorAOGainReader gain(mManagers.ai, mManagers.ao, 1, 0, mBoard.aoCode, -mBoard.aoCode,
                                 tenVolts);
    tAORefactorInputReader input(mManagers.ai);
    // The swing between the two written codes, counting one input code per output code on +/-10 V:
    // an aoCode of 32112 gives 64224.
    const double target = 2.0 * mBoard.aoCode;
    _resetAOCaldacs(status);
    for (uint32_t i = 0; i < _aoChannelCount() && status.code >= 0; ++i) {
        gain.setChannel(i);
        mLibrary->configureSingleChannelReading(kLoopBackSource + i, kLoopBackConfiguration,
                                                tenVolts, status);
        _calibrateCaldacAndStore(kAOGainCaldacs, kAOMode, i, gain, target, tenVolts, status);
        if (status.code >= 0) mManagers.ao->configureChannel(i, 0, 1, 0, 0, 0, status);
        if (status.code >= 0) mManagers.ao->writeCode(i, 0, status);
        // The offset is read at output code 0 on the range with gain 50 instead of 1, where an
        // input code stands for a fiftieth of the voltage. The coefficient is still stored for
        // +/-10 V.
        mLibrary->configureSingleChannelReading(kLoopBackSource + i, kLoopBackConfiguration, lowest,
                                                status);
        _calibrateCaldacAndStore(kAOOffsetCaldacs, kAOMode, i, input, 0.0, tenVolts, status);
    }
}

}  // namespace nQVELR100
