/*
 * Trims the analog inputs range by range, gain before offset, and measures the reference against
 * an external voltage. The reference is expressed in volts per step of the PWM value:
 * _measureExternalReference derives it from the slope of a sweep, and calibrateAI turns it back
 * into the slope that each gain search aims at.
 */
#include "qmior/cal/zora/tZ840BoardCalibrator.h"

#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/zora/tZ840GainReader.h"
#include "qmior/status.h"

namespace nQVELR100 {

namespace {

using L = tAORefactorSoftwareCalibrationLibrary;

constexpr uint32_t kGainCaldacs[] = {0};
constexpr uint32_t kOffsetCaldacs[] = {6};
constexpr uint32_t kResetCaldacs[] = {0, 6};
constexpr tZ84xBoardCalibrator::tBoard kBoard = {tZ840BoardCalibrator::kADCBits, kGainCaldacs,
                                                 kOffsetCaldacs, kResetCaldacs,
                                                 tZ840BoardCalibrator::kAOCode};

constexpr uint32_t kFirstSweepValue = 0;
constexpr uint32_t kExternalFirstSettle = 10;  // ms
constexpr uint32_t kExternalSweepSettle = 40;

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tZ840BoardCalibrator, tOstrelBoardCalibrator)

tZ840BoardCalibrator::tZ840BoardCalibrator() : tZ84xBoardCalibrator(kBoard) {}

void tZ840BoardCalibrator::calibrateAI(double reference, nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> codes;
    if (!_allocateCodes(codes, status)) return;
    const uint32_t n = mSettings.channelCount;
    tZ840GainReader sweep(mLibrary, L::kCalibrationSource, L::kGroundConfiguration,
                          kFirstSweepValue, kSweepSteps[0], kSweepPoints[0], n, status);
    tAORefactorInputReader input(mManagers.ai);
    for (uint32_t index = kBipolar10VIndex; index < kRangeCount && status.code >= 0; ++index) {
        const tScaledRange* range = kRanges[index];
        mSettings.range = range;
        // The sweep narrows along the tables: 5 x (41 - 1) and 10 x (21 - 1) both end at PWM value
        // 200, while the eighth entry, 1 x (8 - 1), ends at 7.
        sweep.setStep(kSweepSteps[index]);
        sweep.setPoints(kSweepPoints[index], status);
        _resetAICaldacs(status);
        // The reset list includes this caldac, so the 0 has to be written after the reset.
        if (index == kBipolar5VIndex)
            for (uint32_t c = 0; c < n; ++c) _writeCaldac(kOffsetCaldacs[0], kAIMode, c, 0, status);
        // Codes per volt times volts per PWM value gives codes per PWM value, the slope the sweep
        // returns. A constant offset does not alter a slope, so the gain can be trimmed before the
        // offset.
        const double target = _codesPerVolt() * reference * kGains[index];
        _calibrateCaldacsAndStore(kGainCaldacs, sweep, target, range, codes.data(), status);
        // The sweep left the inputs on the calibration source; without this call the offset search
        // would aim at 0 on the wrong signal.
        mLibrary->configureMultiChannelReading(L::kGroundSource, L::kGroundConfiguration, 0,
                                               status);
        _calibrateCaldacsAndStore(kOffsetCaldacs, input, 0.0, range, codes.data(), status);
    }
    _trimFrontEndModeOffset(1, kFrontEndMode1OffsetID, codes.data(), status);
    _trimFrontEndModeOffset(2, kFrontEndMode2OffsetID, codes.data(), status);
    _calibrateHighRanges(reference, status);
}

double tZ840BoardCalibrator::_measureExternalReference(double externalVolts,
                                                       nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return 0.0;
    const tScaledRange* fiveVolts = kRanges[kBipolar5VIndex];
    _resetAICaldacs(status);
    mLibrary->settle(kFinalSettleMilliseconds, status);
    _writeCaldac(kOffsetCaldacs[0], kAIMode, 0, 0, status);
    const auto signedMean = [&](uint32_t source, uint32_t configuration) {
        mLibrary->configureSingleChannelReading(source, configuration, fiveVolts, status);
        mLibrary->acquireReading(status);
        return mLibrary->readingSignedMean(status);
    };
    const double e = signedMean(L::kExternalInputSource, L::kExternalInputConfiguration);
    const double g = signedMean(L::kGroundSource, L::kGroundConfiguration);
    mLibrary->setPWMValue(0, status);
    mLibrary->settle(kExternalFirstSettle, status);
    mLibrary->configureSingleChannelReading(L::kCalibrationSource, L::kGroundConfiguration,
                                            fiveVolts, status);
    double x[kExternalSweepPoints] = {};
    double y[kExternalSweepPoints] = {};
    // The 21 points cover PWM values 0 to 200. An error ends the sweep, and the check after it
    // keeps a partial set from being fitted.
    for (uint32_t i = 0; i < kExternalSweepPoints && status.code >= 0; ++i) {
        const uint32_t value = kExternalSweepStep * i;
        mLibrary->setPWMValue(value, status);
        mLibrary->settle(kExternalSweepSettle, status);
        mLibrary->acquireReading(status);
        x[i] = value;
        y[i] = mLibrary->readingSignedMean(status);
    }
    if (status.code < 0) return 0.0;
    double slope = 0.0;
    L::fitLine(x, y, kExternalSweepPoints, &slope, nullptr);
    // Subtracting g removes the offset, so (e - g) / externalVolts is codes per volt, and dividing
    // the slope by it gives volts per PWM value. With 5 V, e = 1010, g = 10 and slope 2 the result
    // is 2 x 5 / 1000 = 0.01.
    return slope * externalVolts / (e - g);
}

}  // namespace nQVELR100
