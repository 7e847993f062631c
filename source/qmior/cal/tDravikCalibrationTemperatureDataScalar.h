// The newer boards' temperature data scalar: the gain and offset that self-calibration stores
// for analog-input channel 0 on the +/-10 V range, read from the EEPROM at every scale.
#pragma once
#include <cstdint>

#include "qmior/cal/iCalibrationTemperatureDataScalar.h"
#include "qrtl/iDriverHandle.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tDravikCalibrationTemperatureDataScalar : public iCalibrationTemperatureDataScalar {
  public:
    static constexpr uint32_t kGainElement = 17;
    static constexpr uint32_t kOffsetElement = 18;

    // The handle is the driver client's own, and the client owns the scalar: the scalar never
    // outlives it.
    tDravikCalibrationTemperatureDataScalar(nQRTL120::iDriverHandle* handle,
                                            const nQVELRLP100::tDeviceModelRecord* model)
        : mHandle(handle), mModel(model) {}
    tDravikCalibrationTemperatureDataScalar(const tDravikCalibrationTemperatureDataScalar&) =
        delete;
    tDravikCalibrationTemperatureDataScalar& operator=(
        const tDravikCalibrationTemperatureDataScalar&) = delete;
    ~tDravikCalibrationTemperatureDataScalar() override;

    // gain x raw + offset, negated on a model with the inversion flag; an element the EEPROM
    // did not give counts as 0.0, with the EEPROM's code in the status.
    double scale(double raw, nQSTAT100::tStatus2& status) override;

  private:
    nQRTL120::iDriverHandle* mHandle;
    const nQVELRLP100::tDeviceModelRecord* mModel;  // table data, never freed
};

}  // namespace nQVELR100
