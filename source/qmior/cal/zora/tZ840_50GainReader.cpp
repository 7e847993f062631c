/*
 * Subtracts a reading taken at PWM 0 from one taken at a high PWM value, so that an offset common
 * to both drops out. The single-channel path averages the library's sample buffer, while the list
 * path fills two member arrays with one average per channel. Both change the level through a
 * helper that remembers the last value set, and a successful reading ends at level 0. Errors
 * travel in the status, which is tested before a result is handed out.
 */
#include "qmior/cal/zora/tZ840_50GainReader.h"

#include <new>

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/status.h"

namespace nQVELR100 {

tZ840_50GainReader::tZ840_50GainReader(tAORefactorSoftwareCalibrationLibrary* library,
                                       uint32_t source, uint32_t configuration, uint32_t highValue,
                                       uint32_t count, nQSTAT100::tStatus2& status)
    : mLibrary(library), mSource(source), mConfiguration(configuration), mHighValue(highValue) {
    if (status.code < 0) return;
    try {
        mZero.resize(count);
        mHigh.resize(count);
    } catch (const std::bad_alloc&) {
        // Both arrays are emptied together, so after a failure readValues refuses any count above
        // 0.
        mZero.clear();
        mHigh.clear();
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
    }
}

bool tZ840_50GainReader::_ready(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mLibrary != nullptr && mLibrary->getRuntimeManagers().ai != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kNoLibraryLine);
    return false;
}

void tZ840_50GainReader::_setLevel(uint32_t value, uint32_t settleMs, nQSTAT100::tStatus2& status) {
    // A repeated value skips the write and the settle. The remembered value starts at 0 and is not
    // read back from the hardware.
    if (mLastValue == value) return;
    mLibrary->setPWMValue(value, status);
    mLibrary->settle(settleMs, status);
    // After a failure the old value stays remembered, so the next call for this level tries again.
    if (status.code >= 0) mLastValue = value;
}

double tZ840_50GainReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return 0.0;
    _setLevel(mHighValue, kSingleSettle, status);
    mLibrary->configureSingleChannelReading(mSource, mConfiguration, status);
    mLibrary->acquireReading(status);
    const double h = mLibrary->readingMean(status);
    _setLevel(0, kSingleSettle, status);
    // The channel set-up made for the high reading still holds here; just the level has changed.
    mLibrary->acquireReading(status);
    const double z = mLibrary->readingMean(status);
    return status.code < 0 ? 0.0 : h - z;
}

void tZ840_50GainReader::readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const auto* settings = mLibrary->getAcquisitionSettings();
    // The runtime answers one average per channel of the list: the arrays must hold them all.
    if (out == nullptr || settings == nullptr || count > mHigh.size() ||
        settings->channels.size() > mHigh.size()) {
        setError(status, kErrNotSupported, kSourceFile, kTooManyValuesLine);
        return;
    }
    iAIRuntimeManager& ai = *mLibrary->getRuntimeManagers().ai;
    _setLevel(mHighValue, kMultiSettle, status);
    mLibrary->configureMultiChannelReading(mSource, mConfiguration, 0, status);
    if (status.code >= 0) ai.convertSamples(mHigh.data(), status);
    _setLevel(0, kMultiSettle, status);
    if (status.code >= 0) ai.convertSamples(mZero.data(), status);
    if (status.code < 0) return;
    for (uint32_t i = 0; i < count; ++i) out[i] = mHigh[i] - mZero[i];
}

}  // namespace nQVELR100
