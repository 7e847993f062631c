/*
 * Calibrates the input ranges as a chain in which each step feeds the next, then the analog
 * outputs. The 10 V range is set from the reference value and used to measure the PWM amplitude,
 * which calibrates the 5 V range. That range then measures the amplitude of the small-range PWM
 * source, which serves the 2 V and 1 V ranges. The linearity tables filled by calibrateLinearity
 * go into each of these steps, so the sweep has to run before runCalibration.
 */
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelBoardCalibrator.h"

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

// The frame is given tDravikBoardCalibrator, not the direct C++ base tDravikOstrelCalibratorParts,
// which declares no class frame of its own.
QVELRU_DEFINE_CLASS_FRAME(tDravikOstrelBoardCalibrator, tDravikBoardCalibrator)

namespace {

// 10, 15, ..., 90 percent.
constexpr std::array<double, 17> kAmplitudeSweep = {10, 15, 20, 25, 30, 35, 40, 45, 50,
                                                    55, 60, 65, 70, 75, 80, 85, 90};
constexpr std::array<double, 5> kRangeSweep = {30, 40, 50, 60, 70};
constexpr uint32_t kSamples = tDravikOstrelBoardCalibrator::kSamplesPerStep;

}  // namespace

void tDravikOstrelBoardCalibrator::calibrateLinearity(nQSTAT100::tStatus2& status) {
    tDravikSWCalibrationLib* library = _prepareLibrary(status);
    if (library == nullptr) return;
    // At kPWMTimebase's 40000000 ticks a second, one 4000 Hz period is 40000000 / 4000 = 10000
    // ticks, the same number as kSamplesPerStep.
    library->calibrateLinearity(kDravikPWMDutyCycleTable, mRawTables, mLinearTables, getChannels(),
                                kLinearityFrequency, mPolynomials, status, 1, kSamplesPerStep);
}

void tDravikOstrelBoardCalibrator::runCalibration(nQSTAT100::tStatus2& status) {
    // _libraryFor only fetches the library. The clock divisor, timebase and settle scale were set
    // by _prepareLibrary during the sweep.
    tDravikSWCalibrationLib* library = _libraryFor(status);
    tRangePairs pairs;
    if (library == nullptr || !_allocatePairs(pairs, status)) return;
    const auto& channels = getChannels();
    using namespace nQVELRLP100;
    library->calibrateRangeWithReference(
        getReferenceValue(), 4000.0, 50.0, {kSamples, kSamples, kSamples}, channels, mRawTables,
        mLinearTables, *kRangeBipolar10V, pairs.bipolar10V, status);
    library->measurePWMAmplitudeBySweep(kSourcePWM, *kRangeBipolar10V, pairs.bipolar10V, 4000.0,
                                        kAmplitudeSweep, {kSamples, kSamples, kSamples}, channels,
                                        mRawTables, mLinearTables, *kRangeBipolar10V,
                                        mAmplitudes10V, status);
    // At 10000 Hz a period is 4000 ticks, so 8000 samples cover two whole periods.
    library->calibrateRangeBySweep(mAmplitudes10V, 10000.0, kRangeSweep, {8000, 0, 5000}, channels,
                                   mRawTables, mLinearTables, pairs.bipolar5V, status);
    library->measurePWMAmplitudeBySweep(kSourcePWMSmallRanges, *kRangeBipolar5V, pairs.bipolar5V,
                                        4000.0, kAmplitudeSweep, {kSamples, kSamples, kSamples},
                                        channels, mRawTables, mLinearTables, *kRangeBipolar5V,
                                        mAmplitudes5V, status);
    // Needs mAmplitudes5V from the step above. The duties 90 and 10 lie evenly about 50, as do
    // 67.5 and 32.5 for the narrower 1 V range.
    library->calibrateRangeWithPWM(mAmplitudes5V, kSourcePWMSmallRanges, *kRangeBipolar2V, 20000.0,
                                   90.0, 20000.0, 10.0, {10000, 10000, 5000}, channels, mRawTables,
                                   mLinearTables, pairs.bipolar2V, status);
    library->calibrateRangeWithPWM(mAmplitudes5V, kSourcePWMSmallRanges, *kRangeBipolar1V, 40000.0,
                                   67.5, 40000.0, 32.5, {20000, 20000, 5000}, channels, mRawTables,
                                   mLinearTables, pairs.bipolar1V, status);
    _switchPWMOff(*library, status);
    const tModelAORecord* ao = _model()->analogOutput;
    if (status.code < 0 || ao == nullptr) return;
    tCubicPolynomial polynomial{};
    // Channel 0's polynomial serves every output, because each one is read back on analog input 0.
    if (!_polynomialInVolts(0, pairs, polynomial, status)) return;
    for (uint32_t k = 0; k < ao->calibrationChannelCount && status.code >= 0; ++k)
        library->calibrateAOChannel(k, polynomial, status);
}

}  // namespace nQVELR100
