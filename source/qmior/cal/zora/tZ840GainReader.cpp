/*
 * Measures the gain of several channels at once: it steps the PWM value through a sweep, takes one
 * average per channel at each step and returns the slope of the line fitted to each channel. A
 * search calls readValues for every trial, while setStep and setPoints reshape the sweep between
 * searches and the storage follows the point count.
 */
#include "qmior/cal/zora/tZ840GainReader.h"

#include <algorithm>
#include <new>

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/status.h"

namespace nQVELR100 {

tZ840GainReader::tZ840GainReader(tAORefactorSoftwareCalibrationLibrary* library, uint32_t source,
                                 uint32_t configuration, uint32_t firstValue, uint32_t step,
                                 uint32_t points, uint32_t channelCount,
                                 nQSTAT100::tStatus2& status)
    : mLibrary(library),
      mSource(source),
      mConfiguration(configuration),
      mFirstValue(firstValue),
      mStep(step),
      mChannelCount(channelCount) {
    _allocate(kInitialPoints, status);
    if (status.code >= 0 && points != kInitialPoints) setPoints(points, status);
}

void tZ840GainReader::_allocate(uint32_t points, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        mY.assign(mChannelCount, std::vector<double>(points));
        mX.assign(points, 0.0);
        mReadings.assign(mChannelCount, 0.0);
        // Set last, so that mPoints never exceeds the storage. After a failure it is 0, and a
        // later setPoints with a nonzero count allocates anew.
        mPoints = points;
    } catch (const std::bad_alloc&) {
        mY.clear();
        mX.clear();
        mReadings.clear();
        mPoints = 0;
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
    }
}

void tZ840GainReader::setPoints(uint32_t points, nQSTAT100::tStatus2& status) {
    if (points != mPoints) _allocate(points, status);
}

double tZ840GainReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    // A sweep answers for all channels together, so asking for a single one is reported as an
    // error.
    setError(status, kErrNotSupported, kSourceFile, kNotOfferedLine);
    return 0.0;
}

void tZ840GainReader::readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mLibrary == nullptr || mLibrary->getRuntimeManagers().ai == nullptr ||
        mLibrary->getAcquisitionSettings() == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoLibraryLine);
        return;
    }
    // The runtime answers one average per channel of the list: the readings must hold them.
    if (out == nullptr || count > mChannelCount ||
        mLibrary->getAcquisitionSettings()->channels.size() > mReadings.size()) {
        setError(status, kErrNotSupported, kSourceFile, kTooManyValuesLine);
        return;
    }
    iAIRuntimeManager& ai = *mLibrary->getRuntimeManagers().ai;
    mLibrary->setPWMValue(mFirstValue, status);
    mLibrary->configureMultiChannelReading(mSource, mConfiguration, 0, status);
    for (uint32_t i = 0; i < mPoints && status.code >= 0; ++i) {
        // With first value 0, step 5 and 41 points the values run 0, 5 .. 200.
        const uint32_t value = mFirstValue + i * mStep;
        mLibrary->setPWMValue(value, status);
        mX[i] = value;
        // Without the wait the average could still reflect the previous PWM value.
        mLibrary->settle(kSettleMilliseconds, status);
        if (status.code >= 0) ai.convertSamples(mReadings.data(), status);
        // Each channel has a row of its own, so fitLine gets its points as one contiguous array.
        for (uint32_t c = 0; c < count && status.code >= 0; ++c) mY[c][i] = mReadings[c];
    }
    // On an error out is left untouched, and no line is fitted to a partial sweep.
    if (status.code < 0) return;
    // Only the channels read have points to fit.
    for (uint32_t c = 0; c < count; ++c)
        tAORefactorSoftwareCalibrationLibrary::fitLine(mX.data(), mY[c].data(), mPoints, &out[c],
                                                       nullptr);
}

}  // namespace nQVELR100
