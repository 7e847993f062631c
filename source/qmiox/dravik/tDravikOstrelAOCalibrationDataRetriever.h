// AO calibration of the newer boards, read from the copy of the board's EEPROM calibration area
// that the driver keeps in the configuration store.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "qmiox/dravik/tDravikOstrelStoredCalibration.h"

namespace nQVELX100 {

inline constexpr int32_t kWarnAOCoefficientReplaced = 200042;

class tDravikOstrelAOCalibrationDataRetriever final : public iAOCalibrationDataRetriever {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDravikOstrelAOCalibrationDataRetriever";

    tDravikOstrelAOCalibrationDataRetriever() = default;
    ~tDravikOstrelAOCalibrationDataRetriever() override = default;

    void initialize(nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // Always 0.
    double getOffset(nQSTAT100::tStatus2& status) override;
    // 1 until an identity range has been asked for, 0 from then on.
    double getGain(nQSTAT100::tStatus2& status) override;
    // Identity ranges give {0, 1}; without stored data the range id's nominal values; with it
    // the DAC's stored offset and gain, nominal where outside their limits.
    void getCoefficients(std::vector<double>& coefficients, uint32_t rangeID, uint32_t channel,
                         nQSTAT100::tStatus2& status) override;

    bool isIdentity() const { return mIdentity != 0; }
    const tDravikOstrelStoredCalibration& getStoredCalibration() const { return mStored; }

  private:
    uint32_t mIdentity = 0;
    tDravikOstrelStoredCalibration mStored;
};

}  // namespace nQVELX100
