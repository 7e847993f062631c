// The board temperature from a DS1620 digital thermometer: a 9-bit two's-complement reading, 0.5
// degrees per count.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/cal/tDigitalCalibrationTemperature.h"

namespace nQVELR100 {

class tDS1620CalibrationTemperature final
    : public tDigitalCalibrationTemperature<tDS1620CalibrationTemperature> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDS1620CalibrationTemperature";
    static constexpr const char* kSourceFile = "qmior/cal/tDS1620CalibrationTemperature";
    static constexpr uint32_t kHostCopyLine = 56;
    static constexpr double kDegreesPerCount = 0.5;

    using tDigitalCalibrationTemperature::tDigitalCalibrationTemperature;

    // The part's word as read; its nine bits extend their sign in the conversion.
    static constexpr uint32_t rawOf(uint32_t word) { return word; }
    static constexpr uint32_t countOf(uint32_t raw) { return extendSign(raw, 8); }
};

}  // namespace nQVELR100
