/*
 * Holds the state and the fixed order shared by the Ostrel calibrators. A calibration sweeps
 * linearity, obtains a reference value, then hands over to the derived class's runCalibration,
 * with the per-channel tables, polynomials and amplitudes kept as members between the steps.
 * Errors travel in the status argument: the helpers do nothing once it is negative, and failed
 * allocations are turned into status codes here. initialize must come first, since it gives those
 * members one entry per channel.
 */
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelCalibratorParts.h"

#include <new>

#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"

namespace nQVELR100 {

namespace {
constexpr const char* kSource = "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelCalibratorParts";
}

void tDravikOstrelCalibratorParts::initialize(tMIOEEPROMRuntimeManager* eeprom,
                                              iAIRuntimeManager* ai, iAORuntimeManager* ao,
                                              tCalPWMRuntimeManager* pwm,
                                              tDravikSWCalibrationLib* library,
                                              const nQVELRLP100::tDeviceModelRecord* model,
                                              nQSTAT100::tStatus2& status) {
    // The base goes first, and the channel count is asked for only once it has succeeded.
    tDravikBoardCalibrator::initialize(eeprom, ai, ao, pwm, library, model, status);
    if (status.code < 0) return;
    const uint32_t n = getChannelCount();
    try {
        mAmplitudes10V.assign(n, 0.0);
        mAmplitudes5V.assign(n, 0.0);
        mRawTables.assign(n, tLinearityTable{});
        mLinearTables.assign(n, tLinearityTable{});
        mPolynomials.assign(n, tCubicPolynomial{});
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kTablesLine);
    }
}

tDravikSWCalibrationLib* tDravikOstrelCalibratorParts::_libraryFor(nQSTAT100::tStatus2& status) {
    // An earlier error is left as it is, so a null result means either that error or the
    // missing-library code set below.
    if (status.code < 0) return nullptr;
    tDravikSWCalibrationLib* library = _library();
    if (library == nullptr) setError(status, kErrCalibratorMissedTarget, kSource, kNoLibraryLine);
    return library;
}

tDravikSWCalibrationLib* tDravikOstrelCalibratorParts::_prepareLibrary(
    nQSTAT100::tStatus2& status) {
    tDravikSWCalibrationLib* library = _libraryFor(status);
    if (library == nullptr) return nullptr;
    // These three settings have to be in place before the sweep starts. runCalibration does not
    // repeat them.
    library->setSampleClockDivisor(kSampleClockDivisor);
    library->setPWMTimebase(kPWMTimebase);
    library->setPWMSettleScale(kPWMSettleScale);
    return library;
}

void tDravikOstrelCalibratorParts::_calibrate(const double* externalReference,
                                              nQSTAT100::tStatus2& status) {
    _sweepLinearity(status);
    // Also the check on the sweep: if it failed, status is negative and this returns null, so no
    // reference is measured with incomplete tables.
    tDravikSWCalibrationLib* library = _libraryFor(status);
    if (library == nullptr) return;
    const uint32_t n = _referenceSamples();
    // An external reference is measured through the tables the sweep has just filled, while a
    // self-calibration reads the stored value and needs no tables.
    const double reference = externalReference != nullptr
                                 ? library->measureReference(*externalReference, {n, n, n},
                                                             mRawTables, mLinearTables, status)
                                 : library->readReferenceValue(status);
    // Leaving here keeps the previous reference value, as the new one is set only after a good
    // reading.
    if (status.code < 0) return;
    // runCalibration takes no reference argument and picks the value up through
    // getReferenceValue(), so it must be set first.
    _setReferenceValue(reference);
    runCalibration(status);
}

bool tDravikOstrelCalibratorParts::_allocatePairs(tRangePairs& pairs,
                                                  nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    try {
        // Each range gets one default pair per channel, so the library can fill them by channel
        // index.
        for (auto* range :
             {&pairs.bipolar10V, &pairs.bipolar5V, &pairs.bipolar2V, &pairs.bipolar1V})
            range->assign(getChannelCount(), tGainOffsetPair{});
        return true;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kTablesLine);
        return false;
    }
}

void tDravikOstrelCalibratorParts::_switchPWMOff(tDravikSWCalibrationLib& library,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCalPWMRuntimeManager* pwm = library.getCalPWMRuntimeManager();
    if (pwm == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoLibraryLine);
        return;
    }
    pwm->setValue(0, status);
    // The factor 1000 turns milliseconds into microseconds. The cast comes before the
    // multiplication so that the product is formed in 64 bits: 5000000 ms gives 5000000000, more
    // than 32 bits hold.
    library.waitMicroseconds(static_cast<uint64_t>(library.getSettleTime()) * 1000u, status);
}

bool tDravikOstrelCalibratorParts::_polynomialInVolts(uint32_t channel, const tRangePairs& pairs,
                                                      tCubicPolynomial& result,
                                                      nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    // Both vectors are indexed below, so both sizes are checked. With four channels, 0 to 3 pass
    // and 4 is refused.
    if (channel >= mPolynomials.size() || channel >= pairs.bipolar10V.size()) {
        setError(status, kErrNotSupported, kSource, kAOChannelsLine);
        return false;
    }
    // The 10 V pair of the same channel supplies the scale, so that range must already be
    // calibrated. The result is usable only when true is returned.
    scalePolynomialToVolts(mPolynomials[channel], pairs.bipolar10V[channel], result, status);
    return status.code >= 0;
}

}  // namespace nQVELR100
