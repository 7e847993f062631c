// The board temperature from a DS1620 digital thermometer: a 9-bit two's-complement reading, 0.5
// degrees per count.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationTemperature.h"
#include "qmior/cal/tDigitalCalibrationTemperature.h"

namespace nQVELR100 {

class tDS1620CalibrationTemperature : public virtual nQCAL100::iCalibrationTemperature,
                                      public tDigitalCalibrationTemperature {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDS1620CalibrationTemperature";
    static constexpr const char* kSourceFile = "qmior/cal/tDS1620CalibrationTemperature";
    static constexpr uint32_t kHostCopyLine = 56;
    static constexpr uint32_t kSignBit = 8;
    static constexpr double kDegreesPerCount = 0.5;

    // The broker's: no board.
    tDS1620CalibrationTemperature() = default;
    tDS1620CalibrationTemperature(const std::string& host, const nQOBJ100::tGUID& device,
                                  const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated,
                                  nQSTAT100::tStatus2& status);

    // Degrees Celsius; 0.0 on a simulated board, which is never read.
    double getTemperature(nQSTAT100::tStatus2& status) override;
    // The sensor's word; 0 on an error.
    uint32_t readRawTemperature(nQSTAT100::tStatus2& status);

    static constexpr uint32_t extendReading(uint32_t word);
};

// The part answers the nine bits as read.
constexpr uint32_t tDS1620CalibrationTemperature::extendReading(uint32_t word) {
    return extendSign(word, kSignBit);
}

}  // namespace nQVELR100
