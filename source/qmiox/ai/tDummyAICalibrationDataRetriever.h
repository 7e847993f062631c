// The AI calibration-data retriever of boards without per-channel calibration data: every
// input range scales with its nominal gain and offset.
#pragma once
#include <cstdint>

#include "qmiox/ai/iAICalibrationDataRetriever.h"

namespace nQVELX100 {

class tDummyAICalibrationDataRetriever : public iAICalibrationDataRetriever {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDummyAICalibrationDataRetriever";
    static constexpr const char* kSourceFile = "qmiox/ai/tDummyAICalibrationDataRetriever";
    static constexpr uint32_t kNoModelLine = 41;

    tDummyAICalibrationDataRetriever();
    ~tDummyAICalibrationDataRetriever() override;

    // Keeps the first model record it is given and checks that the device's store object
    // answers; runs also over an error, where no step reports.
    void initialize(nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // {nominal offset, nominal gain} appended.
    void getScalingCoefficients(std::vector<double>& coefficients,
                                const nQVELR100::tScaledRange* range, uint32_t mode,
                                const std::u16string& physicalChannel,
                                nQSTAT100::tStatus2& status) override;

    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }

  private:
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
};

}  // namespace nQVELX100
