// The board temperature from an AD7814 digital thermometer: a 10-bit two's-complement reading, 0.25
// degrees per count.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationTemperature.h"
#include "qmior/cal/tDigitalCalibrationTemperature.h"

namespace nQVELR100 {

class tAD7814CalibrationTemperature : public virtual nQCAL100::iCalibrationTemperature,
                                      public tDigitalCalibrationTemperature {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAD7814CalibrationTemperature";
    static constexpr const char* kSourceFile = "qmior/cal/tAD7814CalibrationTemperature";
    static constexpr uint32_t kHostCopyLine = 58;
    static constexpr uint32_t kSignBit = 9;
    static constexpr double kDegreesPerCount = 0.25;

    // The broker's: no board.
    tAD7814CalibrationTemperature() = default;
    tAD7814CalibrationTemperature(const std::string& host, const nQOBJ100::tGUID& device,
                                  const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated,
                                  nQSTAT100::tStatus2& status);

    // Degrees Celsius; 0.0 on a simulated board, which is never read.
    double getTemperature(nQSTAT100::tStatus2& status) override;
    // The sensor's word; 0 on an error.
    uint32_t readRawTemperature(nQSTAT100::tStatus2& status);

    static constexpr uint32_t extendReading(uint32_t word);
};

// The raw word is already extended.
constexpr uint32_t tAD7814CalibrationTemperature::extendReading(uint32_t word) { return word; }

}  // namespace nQVELR100
