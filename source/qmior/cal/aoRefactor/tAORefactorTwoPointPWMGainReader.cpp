/*
 * Takes one mean at the first PWM value and one at the second, each after its own settle wait, and
 * returns the second minus the first. The settle must stand between setting the PWM and acquiring,
 * or the samples would still show the previous level.
 */
#include "qmior/cal/aoRefactor/tAORefactorTwoPointPWMGainReader.h"

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/status.h"

namespace nQVELR100 {

void tAORefactorTwoPointPWMGainReader::readValues(uint32_t, double*, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupportedByProxy, kSourceFile, kNotOfferedLine);
}

double tAORefactorTwoPointPWMGainReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (mLibrary == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoLibraryLine);
        return 0.0;
    }
    tAORefactorSoftwareCalibrationLibrary& library = *mLibrary;
    library.setPWMValue(mFirstValue, status);
    library.settle(kSettleMilliseconds, status);
    library.configureSingleChannelReading(mSource, mConfiguration, status);
    library.acquireReading(status);
    const double m1 = library.readingMean(status);
    // The first mean is already taken, because the next acquisition reuses the same sample buffer.
    library.setPWMValue(mSecondValue, status);
    library.settle(kSettleMilliseconds, status);
    library.acquireReading(status);
    const double m2 = library.readingMean(status);
    return status.code < 0 ? 0.0 : m2 - m1;
}

}  // namespace nQVELR100
