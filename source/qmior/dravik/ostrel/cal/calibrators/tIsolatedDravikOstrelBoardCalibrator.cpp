/*
 * Calibrates the 10 V range from the reference value, measures the PWM amplitude once on that
 * range, and derives the 5 V, 2 V and 1 V ranges from that single measurement. The analog outputs
 * follow in one joint call, each with the polynomial of the input that has its number. As the
 * sweep fills the linearity tables used throughout, it has to run before runCalibration.
 */
#include "qmior/dravik/ostrel/cal/calibrators/tIsolatedDravikOstrelBoardCalibrator.h"

#include <new>

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tIsolatedDravikOstrelBoardCalibrator, tDravikBoardCalibrator)

namespace {
constexpr const char* kSource =
    "qmior/dravik/ostrel/cal/calibrators/tIsolatedDravikOstrelBoardCalibrator";
constexpr uint32_t kStorageLine = 167;
}  // namespace

void tIsolatedDravikOstrelBoardCalibrator::_sweepLinearity(nQSTAT100::tStatus2& status) {
    tDravikSWCalibrationLib* library = _prepareLibrary(status);
    if (library == nullptr) return;
    // Zeros stand where the other calibrator passes 1 and a fixed sample count. One period at 8500
    // Hz is 40000000 / 8500, about 4706 ticks.
    library->calibrateLinearity(kDravikPWMDutyCycleTable, mRawTables, mLinearTables, getChannels(),
                                kLinearityFrequency, mPolynomials, status, 0, 0);
}

void tIsolatedDravikOstrelBoardCalibrator::runCalibration(nQSTAT100::tStatus2& status) {
    tDravikSWCalibrationLib* library = _libraryFor(status);
    tRangePairs pairs;
    if (library == nullptr || !_allocatePairs(pairs, status)) return;
    const auto& channels = getChannels();
    using namespace nQVELRLP100;
    // 3571 is the length of one 11200 Hz period in ticks: 40000000 / 11200 = 3571.4.
    library->calibrateRangeWithReference(getReferenceValue(), 11200.0, 50.0, {3571, 3571, 5060},
                                         channels, mRawTables, mLinearTables, *kRangeBipolar10V,
                                         pairs.bipolar10V, status);
    // Reads through the 10 V pairs found just above, so an error in them would carry into all
    // three smaller ranges.
    library->measurePWMAmplitude(pairs.bipolar10V, 8500.0, 90.0, 8500.0, 10.0, {4706, 4706, 0},
                                 channels, mRawTables, mLinearTables, mAmplitudes10V, status);
    // The duties of the three calls lie 20, 8 and 4 points either side of 50, in the same 5:2:1
    // ratio as the ranges they calibrate.
    library->calibrateRangeWithPWM(mAmplitudes10V, kSourcePWM, *kRangeBipolar5V, 22000.0, 70.0,
                                   22000.0, 30.0, {5093, 5093, 5060}, channels, mRawTables,
                                   mLinearTables, pairs.bipolar5V, status);
    // 13333 samples span ten periods of 30000 Hz, at 1333.3 ticks each. Likewise 22857 span twenty
    // periods of 35000 Hz below.
    library->calibrateRangeWithPWM(mAmplitudes10V, kSourcePWM, *kRangeBipolar2V, 30000.0, 58.0,
                                   30000.0, 42.0, {13333, 13333, 5060}, channels, mRawTables,
                                   mLinearTables, pairs.bipolar2V, status);
    library->calibrateRangeWithPWM(mAmplitudes10V, kSourcePWM, *kRangeBipolar1V, 35000.0, 54.0,
                                   35000.0, 46.0, {22857, 22857, 5060}, channels, mRawTables,
                                   mLinearTables, pairs.bipolar1V, status);
    _switchPWMOff(*library, status);
    const tModelAORecord* ao = _model()->analogOutput;
    if (status.code < 0 || ao == nullptr) return;
    const uint32_t n = ao->calibrationChannelCount;
    std::vector<tCubicPolynomial> polynomials;
    try {
        polynomials.assign(n, tCubicPolynomial{});
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return;
    }
    // All polynomials are made before any output is touched. An output without a matching input
    // channel ends the run here with no output calibrated.
    for (uint32_t k = 0; k < n; ++k)
        if (!_polynomialInVolts(k, pairs, polynomials[k], status)) return;
    library->calibrateAOChannels(n, polynomials, status);
}

}  // namespace nQVELR100
