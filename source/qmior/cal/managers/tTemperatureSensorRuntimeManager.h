// The board's temperature-sensor part in a runtime of its own, for one reading.
#pragma once
#include <cstdint>
#include <string>

#include "qmior/cal/managers/iTemperatureRuntimeManager.h"
#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qmior/cal/tTemperatureSensorSettings.h"
#include "qobj/tGUID.h"
#include "qrtl/tEnvironmentID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tTemperatureSensorRuntimeManager : public iTemperatureRuntimeManager {
  public:
    static constexpr const char* kSourceFile =
        "qmior/cal/managers/tTemperatureSensorRuntimeManager";
    static constexpr uint32_t kHostCopyLine = 52;
    static constexpr uint32_t kNoModelLine = 70;
    static constexpr uint32_t kNoRuntimeLine = 95;
    static constexpr uint32_t kUncommitLine = 112;
    static constexpr uint32_t kUnreserveLine = 116;
    static constexpr uint32_t kDestroyLine = 135;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    // The part's one control: {u32 1} -> {u32 unused, u32 reading}.
    static constexpr uint32_t kReadControl = 256;

    // A failed copy of the host name is -50352.
    tTemperatureSensorRuntimeManager(const std::string& host, const nQOBJ100::tGUID& device,
                                     const nQVELRLP100::tDeviceModelRecord* model,
                                     nQSTAT100::tStatus2& status);
    tTemperatureSensorRuntimeManager(const tTemperatureSensorRuntimeManager&) = delete;
    tTemperatureSensorRuntimeManager& operator=(const tTemperatureSensorRuntimeManager&) = delete;
    // Closes under a status that is dropped.
    ~tTemperatureSensorRuntimeManager() override;

    // Closes a runtime still held, then builds and commits the part under the supervisor of
    // the model's calibration record; a model without one is -50004.
    void open(nQSTAT100::tStatus2& status) override;
    // 0 and nothing stored on an error; -50004 without a runtime.
    uint32_t readRaw(uint32_t& second, nQSTAT100::tStatus2& status) override;
    // Nothing with an error in the status or without a runtime.
    void close(nQSTAT100::tStatus2& status) override;

    bool isOpen() const { return mOpened != 0; }
    bool holdsRuntime() const { return mRuntime.holdsRuntime(); }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }

  private:
    nQOBJ100::tGUID mDevice;
    std::string mHost;
    const nQVELRLP100::tDeviceModelRecord* mModel;  // table data, never freed
    tCalibrationRuntime mRuntime;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    tTemperatureSensorSettings mSettings;
    nQRTL100::tEnvironmentID mEnvironment;
    uint32_t mOpened = 0;
};

}  // namespace nQVELR100
