/*
 * Turns the slopes of a PWM duty-cycle sweep into each channel's deviation from the nominal code
 * size. The library does the sweep and the fit; this code supplies the result storage and converts
 * the units.
 */
#include "qmior/cal/aoRefactor/tAORefactorCalPWMGainReader.h"

#include <algorithm>
#include <new>
#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/status.h"

namespace nQVELR100 {

void tAORefactorCalPWMGainReader::readValues(uint32_t count, double* out,
                                             nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mLibrary == nullptr || mLibrary->getAcquisitionSettings() == nullptr || out == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoLibraryLine);
        return;
    }
    // The sweep fits every channel of the list; the caller may ask for fewer.
    const size_t channels = mLibrary->getAcquisitionSettings()->channels.size();
    std::vector<double> slopes, intercepts;
    try {
        // Sized for the larger of the two counts: with 8 channels in the list and 2 asked for, the
        // fit still has room for 8 slopes.
        slopes.resize(std::max<size_t>(channels, count));
        intercepts.resize(slopes.size());
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
        return;
    }
    const tSweep& s = mSweep;
    mLibrary->sweepPWMAndFit(s.source, s.timebaseHz, s.pwmHz, s.startPercent, s.stepPercent,
                             s.points, s.settleMilliseconds, slopes.data(), intercepts.data(),
                             status);
    if (status.code < 0) return;
    // Volts per percent divided by codes per percent gives volts per code. A gain of 0.2 and a
    // slope of 640 give 0.0003125; less a nominal 0.0003, the answer is 0.0000125.
    for (uint32_t i = 0; i < count; ++i) out[i] = mPWMGain / slopes[i] - mNominalCodeSize;
}

double tAORefactorCalPWMGainReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupportedByProxy, kSourceFile, kNotOfferedLine);
    return 0.0;
}

}  // namespace nQVELR100
