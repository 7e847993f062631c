// The board temperature from an AD7814 digital thermometer: a 10-bit two's-complement reading, 0.25
// degrees per count.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cal/tDigitalCalibrationTemperature.h"

namespace nQVELR100 {

class tAD7814CalibrationTemperature final
    : public tDigitalCalibrationTemperature<tAD7814CalibrationTemperature> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAD7814CalibrationTemperature";
    static constexpr const char* kSourceFile = "qmior/cal/tAD7814CalibrationTemperature";
    static constexpr uint32_t kHostCopyLine = 58;
    static constexpr double kDegreesPerCount = 0.25;

    using tDigitalCalibrationTemperature::tDigitalCalibrationTemperature;

    // The raw word already extends its ten bits' sign.
    static constexpr uint32_t rawOf(uint32_t word) { return extendSign(word, 9); }
    static constexpr uint32_t countOf(uint32_t raw) { return raw; }
};

}  // namespace nQVELR100
