// The interface of the AO calibration-data retrievers: the coefficients of a DAC's output for
// a calibration range.
#pragma once
#include <cstdint>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class iAOCalibrationDataRetriever : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::iAOCalibrationDataRetriever";

    ~iAOCalibrationDataRetriever() override = default;

    // Reads the device's stored calibration once; the handed reference is released.
    virtual void initialize(nCFGDB::IcfgdbObjectEZPtr device,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status) = 0;
    virtual double getOffset(nQSTAT100::tStatus2& status) = 0;
    virtual double getGain(nQSTAT100::tStatus2& status) = 0;
    // Appends {c0, c1} of the DAC for the calibration range id.
    virtual void getCoefficients(std::vector<double>& coefficients, uint32_t rangeID,
                                 uint32_t channel, nQSTAT100::tStatus2& status) = 0;

    // Written by the AO channel expert at every output set-up: codes per volt of the DAC range,
    // the offset in codes and the offset voltage.
    double gain = 0.0;
    double offset = 0.0;
    double offsetVoltage = 0.0;
};

}  // namespace nQVELX100
