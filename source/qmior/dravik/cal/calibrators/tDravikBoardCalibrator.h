// The common base of the newer boards' calibrators: the software library, the model and the
// analog input channel list, the reference value of the last calibration, and the conversion
// of a linearity polynomial to volts.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/dravik/cal/calibrators/iDravikBoardCalibrator.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"
#include "qmior/tWatchedPtr.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tDravikBoardCalibrator : public virtual iDravikBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikBoardCalibrator";
    static constexpr const char* kSourceFile =
        "qmior/dravik/cal/calibrators/tDravikBoardCalibrator";
    static constexpr uint32_t kMissingPartLine = 58;
    static constexpr uint32_t kChannelListLine = 71;

    tDravikBoardCalibrator() = default;
    ~tDravikBoardCalibrator() override = default;

    // The board calibrators give these their bodies.
    void selfCalibrate(nQSTAT100::tStatus2&) override {}
    void adjustToReference(double, nQSTAT100::tStatus2&) override {}
    // The library's temperature on +-10 V; 0 over an error.
    float measureTemperature(nQSTAT100::tStatus2& status) override;
    float getReferenceValue() override { return static_cast<float>(mReferenceValue); }

    // Once, by the manager: the library (owned by the manager, which outlives the calibrator's
    // use of it) and the model are kept, the library initialized with the runtime managers, the
    // channel list filled. No library or no model: -200157.
    virtual void initialize(tMIOEEPROMRuntimeManager* eeprom, iAIRuntimeManager* ai,
                            iAORuntimeManager* ao, tCalPWMRuntimeManager* pwm,
                            tDravikSWCalibrationLib* library,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);

    const std::vector<uint32_t>& getChannels() const { return mChannels; }
    uint32_t getChannelCount() const { return mChannelCount; }

    // Raw codes to volts through a channel's +-10 V gain and offset.
    static void scalePolynomialToVolts(const tCubicPolynomial& polynomial,
                                       const tGainOffsetPair& pair10V, tCubicPolynomial& result,
                                       nQSTAT100::tStatus2& status);

  protected:
    // Null once the library is gone, or before initialize.
    tDravikSWCalibrationLib* _library() const { return mLibrary.get(); }
    const nQVELRLP100::tDeviceModelRecord* _model() const { return mModel; }
    void _setReferenceValue(double volts) { mReferenceValue = volts; }

  private:
    nQVELX100::tWatchedPtr<tDravikSWCalibrationLib> mLibrary;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    uint32_t mChannelCount = 0;
    std::vector<uint32_t> mChannels;
    double mReferenceValue = 0.0;
};

}  // namespace nQVELR100
