/*
 * Passes the AI runtime's channel averages on to the caller, after making sure that they fit into
 * the caller's array. The single-value form goes through the same path with room for one.
 */
#include "qmior/cal/aoRefactor/tAORefactorInputReader.h"

#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/status.h"

namespace nQVELR100 {

void tAORefactorInputReader::readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mAI == nullptr || out == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
        return;
    }
    // The runtime writes one average per configured channel, which may be more than out holds.
    const uint32_t channels = mAI->getChannelCount(status);
    if (status.code < 0) return;
    if (channels > count) {
        setError(status, kErrNotSupported, kSourceFile, kTooManyChannelsLine);
        return;
    }
    mAI->convertSamples(out, status);
}

double tAORefactorInputReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    double value = 0.0;
    // The count of 1 makes a configuration of two or more channels fail in readValues instead of
    // writing past this one variable.
    readValues(1, &value, status);
    return status.code < 0 ? 0.0 : value;
}

}  // namespace nQVELR100
