// What the two digital thermometers share: the board they are on, and one reading of the
// temperature-sensor part through a runtime built for it.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tDigitalCalibrationTemperature {
  public:
    uint32_t isSimulated() const { return mSimulated; }
    const std::string& getHostName() const { return mHost; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }

  protected:
    tDigitalCalibrationTemperature() = default;
    // A failed copy of the host name is -50352 at the class's file and line; the object is
    // built all the same.
    tDigitalCalibrationTemperature(const std::string& host, const nQOBJ100::tGUID& device,
                                   const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated,
                                   const char* sourceFile, uint32_t line,
                                   nQSTAT100::tStatus2& status);
    ~tDigitalCalibrationTemperature() = default;

    // The part's reading as it answers it: open, read, close (merged), the runtime gone.
    uint32_t _readWord(nQSTAT100::tStatus2& status) const;
    // 0.0 with an error in the status or on a simulated board; else the reading, as the
    // class extends its sign, times the degrees per count.
    template <class tSensor>
    double _temperature(tSensor& sensor, double degreesPerCount, nQSTAT100::tStatus2& status);

    nQOBJ100::tGUID mDevice;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::string mHost;
    uint32_t mSimulated = 0;
};

// Sets every bit above the sign bit `bit` when it is set.
constexpr uint32_t extendSign(uint32_t word, uint32_t bit) {
    return (word >> bit & 1u) != 0 ? word | ~((1u << bit) - 1u) : word;
}

template <class tSensor>
double tDigitalCalibrationTemperature::_temperature(tSensor& sensor, double degreesPerCount,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mSimulated != 0) return 0.0;
    const uint32_t word = sensor.readRawTemperature(status);
    if (status.code < 0) return 0.0;
    return static_cast<int32_t>(tSensor::extendReading(word)) * degreesPerCount;
}

}  // namespace nQVELR100
