// The AO calibration-data retriever of boards without stored AO calibration: every DAC range
// scales with the identity.
#pragma once
#include <cstdint>
#include <vector>

#include "qmiox/ao/iAOCalibrationDataRetriever.h"

namespace nQVELX100 {

class tDummyAOCalibrationDataRetriever : public iAOCalibrationDataRetriever {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDummyAOCalibrationDataRetriever";

    tDummyAOCalibrationDataRetriever();
    ~tDummyAOCalibrationDataRetriever() override;

    // Reads nothing; the handed reference goes with the argument.
    void initialize(nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // The values the channel wrote into the interface part.
    double getOffset(nQSTAT100::tStatus2& status) override;
    double getGain(nQSTAT100::tStatus2& status) override;
    // Appends {0.0, 1.0}; -50352 when the list cannot grow, the list as it was.
    void getCoefficients(std::vector<double>& coefficients, uint32_t rangeID, uint32_t channel,
                         nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELX100
