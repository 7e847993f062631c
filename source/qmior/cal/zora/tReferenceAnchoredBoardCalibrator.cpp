/*
 * Runs self-calibration and external adjustment as fixed sequences around a calibrateAI that
 * derived classes supply. Both select an EEPROM area first, then obtain the reference, one by
 * reading it and the other by measuring and storing it, and hand it to calibrateAI. _openRuntimes
 * must have run before, since it fills the settings that the library and the channel loops work
 * from.
 */
#include "qmior/cal/zora/tReferenceAnchoredBoardCalibrator.h"

#include <cmath>
#include <cstring>
#include <new>

#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"

namespace nQVELR100 {

namespace {

using R = tReferenceAnchoredBoardCalibrator;
using L = tAORefactorSoftwareCalibrationLibrary;
constexpr uint32_t kTopCode = 255;

}  // namespace

uint32_t R::coarseGainCode(double deviation, double nominalCodeSize, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return kCaldacMidCode;
    // A deviation of 0.1 % of the nominal size gives 128 - 12.8 = 115.2, so code 115; at 1 % the
    // code reaches 0.
    const double code =
        std::trunc(kCaldacMidCode - deviation / nominalCodeSize * kCoarseCodesPerDeviation);
    // This check must come before the limits: fmax(0.0, NaN) returns 0.0, so a NaN from 0 / 0
    // would pass as code 0.
    if (!std::isfinite(code)) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kCoarseNotFiniteLine);
        return kCaldacMidCode;
    }
    // The limits must apply before the cast, as converting a negative or too large double to
    // uint32_t is undefined.
    return static_cast<uint32_t>(std::fmin(kTopCode, std::fmax(0.0, code)));
}

void R::_openRuntimes(const tCalibrationRuntimeManagers& managers,
                      tRefactorDacCalibrator* dacCalibrator,
                      tAORefactorSoftwareCalibrationLibrary* library,
                      const nQVELRLP100::tDeviceModelRecord* model, const tScaledRange* range,
                      nQSTAT100::tStatus2& status) {
    tOstrelBoardCalibrator::openRuntimes(managers, dacCalibrator, library, model, status);
    if (!_hasParts(status)) return;
    mSettings.currentChannel = 0;
    mSettings.frontEndSettingB = 0;
    mSettings.frontEndSettingA = 0;
    mSettings.sampleClockDivisor = mBoard.sampleClockDivisor;
    mSettings.samplesPerChannel = mBoard.samplesPerChannel;
    if (range != nullptr) mSettings.range = range;
    if (status.code >= 0) mLibrary->setAcquisitionSettings(&mSettings);
    mManagers.ai->open(status);
    mManagers.caldac->open(status);
    mManagers.pwm->open(status);
    if (status.code >= 0) mLibrary->setRuntimeManagers(mManagers);
    // After a failed open this count is 0, so loops over the channels do nothing.
    mSettings.channelCount = _aiChannelCount(status);
}

void R::_resetCaldacs(nQSTAT100::tStatus2& status) {
    // With resetBanks 0 and no usable model the count is 0 and no caldac is written. The mid code
    // leaves each caldac room to be trimmed both ways.
    const uint32_t banks = mBoard.resetBanks != 0 ? mBoard.resetBanks : _aiChannelCount(status);
    for (uint32_t c = 0; c < banks; ++c)
        for (uint32_t address : mBoard.resetCaldacs)
            _writeCaldac(address, kAIMode, c, kCaldacMidCode, status);
}

void R::_sizeSampleBuffer(nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    mLibrary->sizeSampleBuffer(mSettings.channelCount, status);
}

void R::selfCalibrate(nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    _sizeSampleBuffer(status);
    float reference = 0.0f;
    if (_hasParts(status)) {
        uint8_t bytes[kReferenceBytes] = {};
        readEEPROMField(*mManagers.eeprom, kEEPROMReadField, kReferenceValueField, bytes,
                        kReferenceBytes, status);
        // memcpy takes the four bytes as a float in the host's byte order without breaking the
        // aliasing rules; after a failed read the reference stays 0.
        if (status.code >= 0) std::memcpy(&reference, bytes, sizeof reference);
    }
    if (status.code >= 0) mLibrary->setReferenceVoltage(reference);
    _resetCaldacs(status);
    calibrateAI(reference, status);
}

void R::adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) {
    _selectArea(tMIOEEPROMRuntimeManager::kExternalCalibrationArea, status);
    _prepareAdjustment(status);
    if (!_hasParts(status)) return;
    const double measured =
        mLibrary->measureReferenceVoltage(L::kScaledPWMGainSource, externalVolts, status);
    if (status.code < 0) return;
    // A measure the field cannot hold (no external signal: e = g) is no reference.
    const auto stored = static_cast<float>(measured);
    if (!std::isfinite(stored)) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kReferenceNotFiniteLine);
        return;
    }
    // The field is written only once the measurement has passed, so a failed one leaves the old
    // reference in place. calibrateAI gets the double, not the rounded float.
    writeSingleField(*mManagers.eeprom, kReferenceValueField, stored, status);
    calibrateAI(measured, status);
}

void R::_trimOffsets(std::span<const uint32_t> addresses, const tScaledRange* range,
                     uint32_t* codes, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    // Grounded inputs should read zero, hence the target 0.0 below. The source must be set here
    // because the input reader is given only the AI manager.
    mLibrary->configureMultiChannelReading(L::kGroundSource, L::kGroundConfiguration, 0, range,
                                           status);
    tAORefactorInputReader input(mManagers.ai);
    _calibrateCaldacsAndStore(addresses, input, 0.0, range, codes, status);
}

}  // namespace nQVELR100
