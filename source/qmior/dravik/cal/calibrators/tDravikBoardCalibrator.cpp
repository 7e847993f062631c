/*
 * Holds what the board calibrators share. initialize wires the software calibration library to the
 * runtime managers and the model and lists the analog input channels; temperature reads then go
 * through that library, while the conversion to volts is plain arithmetic on its arguments. The
 * library is only watched, so measureTemperature fetches and tests it again on each call.
 */
#include "qmior/dravik/cal/calibrators/tDravikBoardCalibrator.h"

#include <new>

#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(iDravikBoardCalibrator, nQOBJ100::tObject)
QVELRU_DEFINE_CLASS_FRAME(tDravikBoardCalibrator, iDravikBoardCalibrator)

void tDravikBoardCalibrator::initialize(tMIOEEPROMRuntimeManager* eeprom, iAIRuntimeManager* ai,
                                        iAORuntimeManager* ao, tCalPWMRuntimeManager* pwm,
                                        tDravikSWCalibrationLib* library,
                                        const nQVELRLP100::tDeviceModelRecord* model,
                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mLibrary.reset(library);
    mModel = model;
    if (library == nullptr || model == nullptr) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kMissingPartLine);
        return;
    }
    library->initialize(eeprom, ai, ao, pwm, model, status);
    // A model without an analog input is no error here: the count is 0 and the channel list stays
    // empty.
    mChannelCount = model->analogInput != nullptr ? model->analogInput->channelCount : 0;
    try {
        mChannels.resize(mChannelCount);
        // Channels are numbered from 0, so a count of 4 gives the list 0, 1, 2, 3.
        for (uint32_t channel = 0; channel < mChannelCount; ++channel) mChannels[channel] = channel;
    } catch (const std::bad_alloc&) {
        mChannels.clear();
        setError(status, kErrAllocationFailed, kSourceFile, kChannelListLine);
    }
}

float tDravikBoardCalibrator::measureTemperature(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0f;
    tDravikSWCalibrationLib* library = _library();
    if (library == nullptr) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kMissingPartLine);
        return 0.0f;
    }
    return library->measureTemperature(*nQVELRLP100::kRangeBipolar10V, status);
}

void tDravikBoardCalibrator::scalePolynomialToVolts(const tCubicPolynomial& p,
                                                    const tGainOffsetPair& pair10V,
                                                    tCubicPolynomial& result,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Volts are gain * p(x) + offset, so the gain scales all four coefficients and the offset
    // joins the constant one alone: {1, 2, 0, 0} with gain 0.5 and offset 0.25 becomes {0.75, 1,
    // 0, 0}.
    result = {p[0] * pair10V.gain + pair10V.offset, p[1] * pair10V.gain, p[2] * pair10V.gain,
              p[3] * pair10V.gain};
}

}  // namespace nQVELR100
