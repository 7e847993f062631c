// What the two digital thermometers share: the board they are on, one reading of the
// temperature-sensor part through a runtime built for it, and the conversion of the word
// into degrees. Each sensor class states its reports, its degrees per count and how its word
// extends its sign.
#pragma once
#include <cstdint>
#include <string>

#include "qexp/iCalibrationTemperature.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

// Sets every bit above the sign bit `bit` when it is set.
constexpr uint32_t extendSign(uint32_t word, uint32_t bit) {
    return (word >> bit & 1u) != 0 ? word | ~((1u << bit) - 1u) : word;
}

class tDigitalSensorBoard {
  public:
    uint32_t isSimulated() const { return mSimulated; }
    const std::string& getHostName() const { return mHost; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }

  protected:
    tDigitalSensorBoard() = default;
    // A failed copy of the host name is -50352 at the class's file and line; the object is
    // built all the same.
    tDigitalSensorBoard(const std::string& host, const nQOBJ100::tGUID& device,
                        const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated,
                        const char* sourceFile, uint32_t line, nQSTAT100::tStatus2& status);
    ~tDigitalSensorBoard() = default;

    // The part's reading as it answers it: open, read, close (merged), the runtime gone.
    uint32_t _readWord(nQSTAT100::tStatus2& status) const;

    nQOBJ100::tGUID mDevice;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::string mHost;
    uint32_t mSimulated = 0;
};

// tSensor gives kSourceFile, kHostCopyLine, kDegreesPerCount, rawOf(word) (what
// readRawTemperature answers) and countOf(raw) (the signed count).
template <class tSensor>
class tDigitalCalibrationTemperature : public virtual nQCAL100::iCalibrationTemperature,
                                       public tDigitalSensorBoard {
  public:
    // The broker's: no board.
    tDigitalCalibrationTemperature() = default;
    tDigitalCalibrationTemperature(const std::string& host, const nQOBJ100::tGUID& device,
                                   const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated,
                                   nQSTAT100::tStatus2& status)
        : tDigitalSensorBoard(host, device, model, simulated, tSensor::kSourceFile,
                              tSensor::kHostCopyLine, status) {}

    // Degrees Celsius; 0.0 with an error, and on a simulated board, which is never read.
    double getTemperature(nQSTAT100::tStatus2& status) override {
        if (status.code < 0 || mSimulated != 0) return 0.0;
        const uint32_t raw = readRawTemperature(status);
        if (status.code < 0) return 0.0;
        return static_cast<int32_t>(tSensor::countOf(raw)) * tSensor::kDegreesPerCount;
    }
    // The sensor's word; 0 on an error.
    uint32_t readRawTemperature(nQSTAT100::tStatus2& status) {
        const uint32_t word = _readWord(status);
        return status.code < 0 ? 0 : tSensor::rawOf(word);
    }
};

}  // namespace nQVELR100
