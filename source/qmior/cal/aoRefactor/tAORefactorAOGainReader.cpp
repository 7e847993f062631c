/*
 * Measures an output channel's gain by writing two codes and subtracting the AI readings they
 * produce, which cancels an offset common to both. With readings of 9.5 and -9.5 the result is
 * 19.0.
 */
#include "qmior/cal/aoRefactor/tAORefactorAOGainReader.h"

#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tDeadlineTimer.h"

namespace nQVELR100 {

void tAORefactorAOGainReader::readValues(uint32_t, double*, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupportedByProxy, kSourceFile, kNotOfferedLine);
}

double tAORefactorAOGainReader::readGain(uint32_t, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (mAI == nullptr || mAO == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
        return 0.0;
    }
    mAO->configureChannel(mChannel, 0, mField3, 0, 0, 0, status);
    const auto readCode = [&](int32_t code) {
        double value = 0.0;
        // The cast keeps the low 16 bits, so code -1 is written as 0xFFFF.
        mAO->writeCode(mChannel, static_cast<uint16_t>(code), status);
        if (status.code < 0) return 0.0;
        waitSettlingTime();
        mAI->convertSamples(&value, status);
        return value;
    };
    // Separate statements fix the order of the writes; within one subtraction the compiler could
    // run either call first.
    const double a = readCode(mFirstCode);
    const double b = readCode(mSecondCode);
    return status.code < 0 ? 0.0 : a - b;
}

}  // namespace nQVELR100
