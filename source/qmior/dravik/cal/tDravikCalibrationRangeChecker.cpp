/*
 * Turns the ends of the analog output's voltage range into DAC codes with the given gain and
 * offset, and compares them with the codes the resolution can hold. The model record supplies the
 * top voltage and the coding, and the polarity mode the bottom voltage. False stands both for a
 * range that does not fit and for an error, so callers need the status to tell them apart.
 */
#include "qmior/dravik/cal/tDravikCalibrationRangeChecker.h"

#include <cmath>

#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

bool tDravikCalibrationRangeChecker::isWithinDACRange(double gain, double offset, uint32_t,
                                                      int32_t polarityMode, uint32_t,
                                                      const nQVELRLP100::tDeviceModelRecord* model,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    const nQVELRLP100::tModelAORecord* ao = model != nullptr ? model->analogOutput : nullptr;
    if (ao == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoAORecordLine);
        return false;
    }
    // The output-range record's maximum is the fixed range's high end.
    const nQVELRLP100::tModelAOFixedRangeRecord* fixed = ao->fixedDACRange;
    const double vMax = fixed != nullptr && fixed->enabled != 0 ? fixed->high : 10.0;
    double vMin = 0.0;
    bool straightBinary = true;
    if (polarityMode == kBipolar) {
        vMin = -vMax;
        straightBinary = ao->offsetBinaryFlag != 0;
    } else if (polarityMode != kUnipolar) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kPolarityLine);
        return false;
    }
    // With 16 bits, straight binary spans 0 to 65535 and the signed coding -32768 to 32767. A
    // signed channel with gain 3276.7, offset 0 and a 10 V top lands on 32767, which passes
    // because it is below 32767.5.
    const int bits = static_cast<int>(ao->resolution);
    const double lowest = straightBinary ? 0.0 : -std::ldexp(1.0, bits - 1);
    const double highest =
        straightBinary ? std::ldexp(1.0, bits) - 1.0 : std::ldexp(1.0, bits - 1) - 1.0;
    // Written as negations so that a NaN fails both ends.
    if (!(vMax * gain + offset < highest + 0.5)) return false;
    if (ao->bipolarFlag != 0) return vMin * gain + offset > lowest - 0.5;
    return true;
}

}  // namespace nQVELR100
