// The board temperature from an LM50 analog sensor (10 mV per degree, 500 mV at 0 degrees) on
// an internal input of the analog input front end: a thousand samples averaged through an AI
// calibration runtime, turned into volts by the board generation's data scalar.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationTemperature.h"
#include "qmior/cal/iCalibrationTemperatureDataScalar.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tLM50CalibrationTemperature final : public virtual nQCAL100::iCalibrationTemperature {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tLM50CalibrationTemperature";
    static constexpr const char* kSourceFile = "qmior/cal/tLM50CalibrationTemperature";
    static constexpr int32_t kErrNoReading = -200338;
    static constexpr uint32_t kSensorKindLine = 82;
    static constexpr uint32_t kShort32BitLine = 175;
    static constexpr uint32_t kShort16BitLine = 189;
    static constexpr uint32_t kLM50SensorKind = 2;
    static constexpr uint32_t kSamples = 1000;
    static constexpr uint32_t kSource = 264;
    static constexpr uint32_t kConfiguration = 257;

    // The broker's: no board.
    tLM50CalibrationTemperature() = default;
    // Copies the board and host from the handle and keeps a clone of it. The scalar belongs to
    // whoever builds the object and outlives it.
    tLM50CalibrationTemperature(nQRTL120::iDriverHandle& handle,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                iCalibrationTemperatureDataScalar* scalar, uint32_t simulated,
                                nQSTAT100::tStatus2& status);
    tLM50CalibrationTemperature(const tLM50CalibrationTemperature&) = delete;
    tLM50CalibrationTemperature& operator=(const tLM50CalibrationTemperature&) = delete;
    ~tLM50CalibrationTemperature() override;

    // Degrees Celsius; 0.0 with an error, and on a simulated board, which is never read.
    double getTemperature(nQSTAT100::tStatus2& status) override;
    // The average of a thousand samples; 0.0 on an error.
    double readRawTemperature(nQSTAT100::tStatus2& status);

    // A calibration manager lends its own AI runtime for a reading and takes it back (null)
    // before that runtime ends; a lent runtime is neither closed nor deleted here.
    void setAIRuntimeManager(iAIRuntimeManager* manager) { mAIRuntimeManager = manager; }
    iAIRuntimeManager* getAIRuntimeManager() const { return mAIRuntimeManager; }
    uint32_t isSimulated() const { return mSimulated; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    const std::string& getHostName() const { return mHost; }

  private:
    nQOBJ100::tGUID mDevice;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::string mHost;
    iCalibrationTemperatureDataScalar* mScalar = nullptr;
    uint32_t mSimulated = 0;
    iAIRuntimeManager* mAIRuntimeManager = nullptr;
    std::unique_ptr<nQRTL120::iDriverHandle> mDriver;
};

}  // namespace nQVELR100
