/*
 * Trims the analog input in three passes: the ranges from +/-10 V down with all channels at once,
 * then the offset of a second front-end mode, then the two higher ranges channel by channel. Each
 * pass gets its targets from the reference or from ground. The reference can also be measured
 * here, by comparing the PWM source with an external voltage on the same input.
 */
#include "qmior/cal/zora/tZ850BoardCalibrator.h"

#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"
#include "qmior/cal/zora/tZ840_50GainReader.h"
#include "qmior/status.h"

namespace nQVELR100 {

namespace {

using L = tAORefactorSoftwareCalibrationLibrary;

constexpr uint32_t kGainCaldacs[] = {0, 1};
constexpr uint32_t kOffsetCaldacs[] = {6, 7};
constexpr uint32_t kResetCaldacs[] = {0, 6, 1, 7};
constexpr tZ84xBoardCalibrator::tBoard kBoard = {tZ850BoardCalibrator::kADCBits, kGainCaldacs,
                                                 kOffsetCaldacs, kResetCaldacs,
                                                 tZ850BoardCalibrator::kAOCode};

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tZ850BoardCalibrator, tOstrelBoardCalibrator)

tZ850BoardCalibrator::tZ850BoardCalibrator() : tZ84xBoardCalibrator(kBoard) {}

void tZ850BoardCalibrator::calibrateAI(double reference, nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> codes;
    if (!_allocateCodes(codes, status)) return;
    const uint32_t n = mSettings.channelCount;
    tZ840_50GainReader gain(mLibrary, tZ840_50GainReader::kSource,
                            tZ840_50GainReader::kConfiguration, tZ840_50GainReader::kHighValue, n,
                            status);
    tAORefactorInputReader input(mManagers.ai);
    for (uint32_t index = kBipolar10VIndex; index < kRangeCount && status.code >= 0; ++index) {
        const tScaledRange* range = kRanges[index];
        mSettings.range = range;
        gain.setHighValue(kPWMLevels[index]);
        _resetAICaldacs(status);
        // With 0.025 V per step the targets are 16384 codes on +/-10 V, 160 * 0.025 * 3276.8 * 2 =
        // 26214.4 on +/-5 V and 24576 on +/-200 mV. The PWM level falls as the gain rises, which
        // keeps the high reading below the 32768 codes of half scale.
        const double target = kPWMLevels[index] * reference * _codesPerVolt() * kGains[index];
        _calibrateCaldacsAndStore(kGainCaldacs, gain, target, range, codes.data(), status);
        // The gain reader leaves its own source selected, so ground must be configured before the
        // offsets are trimmed.
        mLibrary->configureMultiChannelReading(L::kGroundSource, L::kGroundConfiguration, 0,
                                               status);
        _calibrateCaldacsAndStore(kOffsetCaldacs, input, 0.0, range, codes.data(), status);
    }
    _trimFrontEndModeOffset(1, kFrontEndMode1OffsetID, codes.data(), status);
    _calibrateHighRanges(reference, status);
}

double tZ850BoardCalibrator::_measureExternalReference(double externalVolts,
                                                       nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return 0.0;
    _resetAICaldacs(status);
    mLibrary->settle(kFinalSettleMilliseconds, status);
    const auto signedMean = [&](uint32_t source, uint32_t configuration) {
        mLibrary->configureSingleChannelReading(source, configuration, status);
        mLibrary->acquireReading(status);
        return mLibrary->readingSignedMean(status);
    };
    const double e = signedMean(L::kExternalInputSource, L::kExternalInputConfiguration);
    const double g = signedMean(L::kGroundSource, L::kGroundConfiguration);
    const uint32_t level = kPWMLevels[0];
    mLibrary->setPWMValue(level, status);
    mLibrary->settle(kExternalSettle, status);
    const double h = signedMean(L::kCalibrationSource, L::kGroundConfiguration);
    mLibrary->setPWMValue(0, status);
    mLibrary->settle(kExternalSettle, status);
    // The source configured for h is still selected, so a new acquisition is enough for the
    // reading at 0.
    mLibrary->acquireReading(status);
    const double z = mLibrary->readingSignedMean(status);
    if (status.code < 0) return 0.0;
    // Both differences are taken on one range with the same caldac codes, so offset and gain
    // errors cancel in the ratio. With 5 V applied, e - g = 8000 and h - z = 8040, the source
    // gives 5.025 V, and dividing by 200 steps yields 0.025125.
    return ((h - z) * externalVolts / (e - g)) / level;
}

}  // namespace nQVELR100
