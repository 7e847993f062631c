/*
 * Follows the model record down to its ADC record for the resolution and scales the raw value with
 * it.
 */
#include "qmior/cal/zora/tZ88xCalibrationTemperatureDataScalar.h"

#include <cmath>

#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

double tZ88xCalibrationTemperatureDataScalar::scale(double raw, nQSTAT100::tStatus2&) {
    if (raw == 0.0) return 0.0;
    uint32_t bits = 0;
    if (mModel != nullptr && mModel->analogInput != nullptr &&
        mModel->analogInput->frontEnd != nullptr && mModel->analogInput->frontEnd->adc != nullptr)
        bits = mModel->analogInput->frontEnd->adc->resolution & 0x1F;
    // With 16 bits a raw 3276.8 gives 0.5; if a record is absent, bits stays 0 and the divisor is
    // 1.
    return raw * 10.0 / std::ldexp(1.0, static_cast<int>(bits));
}

}  // namespace nQVELR100
