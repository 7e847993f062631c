// AI calibration of the newer boards, read from the copy of the board's EEPROM calibration area
// that the driver keeps in the configuration store.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/dravik/tDravikOstrelStoredCalibration.h"

namespace nQVELX100 {

inline constexpr int32_t kWarnAICoefficientReplaced = 200041;

class tDravikOstrelAICalibrationDataRetriever final : public iAICalibrationDataRetriever {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDravikOstrelAICalibrationDataRetriever";

    tDravikOstrelAICalibrationDataRetriever() = default;
    ~tDravikOstrelAICalibrationDataRetriever() override = default;

    void initialize(nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // Without stored data: the midpoints of the range's offset and gain limits. With it: the
    // stored polynomial of the channel named by the name's trailing number, scaled by the
    // channel's stored gain and offset. Coefficients outside their limits become nominal.
    void getScalingCoefficients(std::vector<double>& coefficients,
                                const nQVELR100::tScaledRange* range, uint32_t mode,
                                const std::u16string& physicalChannel,
                                nQSTAT100::tStatus2& status) override;

    const tDravikOstrelStoredCalibration& getStoredCalibration() const { return mStored; }

  private:
    void _validate(std::vector<double>& coefficients, std::size_t first,
                   const nQVELR100::tScaledRange* range, nQSTAT100::tStatus2& status) const;

    tDravikOstrelStoredCalibration mStored;
};

}  // namespace nQVELX100
