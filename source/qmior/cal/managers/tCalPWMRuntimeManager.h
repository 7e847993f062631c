// The board's calibration PWM, a pulse-width-modulated calibration signal whose level the
// calibrators set, driven through one part in a runtime of its own.
#pragma once
#include <cstdint>
#include <string>

#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qmior/cal/tCalPWMSettings.h"
#include "qobj/tGUID.h"
#include "qrtl/tEnvironmentID.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tCalPWMRuntimeManager {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/managers/tCalPWMRuntimeManager";
    // Lines of the reports.
    static constexpr uint32_t kHostStorageLine = 41;
    static constexpr uint32_t kNoModelLine = 57;
    static constexpr uint32_t kNoRuntimeLine = 94;
    static constexpr uint32_t kUncommitLine = 113;
    static constexpr uint32_t kUnreserveLine = 117;
    static constexpr uint32_t kDestroyRuntimeLine = 137;

    static constexpr uint32_t kSetValueControl = 256;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    // Fills the fields and opens, under the caller's status.
    tCalPWMRuntimeManager(const std::string& host, const nQOBJ100::tGUID& device,
                          const nQVELRLP100::tDeviceModelRecord* model,
                          nQSTAT100::tStatus2& status);
    tCalPWMRuntimeManager(const tCalPWMRuntimeManager&) = delete;
    tCalPWMRuntimeManager& operator=(const tCalPWMRuntimeManager&) = delete;
    // Closes under a status that is dropped.
    ~tCalPWMRuntimeManager();

    // A runtime still held is closed first. No start control: 256 alone drives the part.
    void open(nQSTAT100::tStatus2& status);
    // 256 {u32 value}; without a runtime -50150 and nothing sent.
    void setValue(uint32_t value, nQSTAT100::tStatus2& status);
    // Switched off (0) first when it was opened, then the runtime ends by its state. Nothing
    // over an error or without a runtime.
    void close(nQSTAT100::tStatus2& status);

    bool isOpen() const { return mOpen != 0; }
    bool holdsRuntime() const { return mRuntime.holdsRuntime(); }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }

  private:
    nQOBJ100::tGUID mDevice;
    std::string mHost;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    tCalibrationRuntime mRuntime;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    tCalPWMSettings mSettings;
    nQRTL100::tEnvironmentID mEnvironment;
    uint32_t mOpen = 0;
};

}  // namespace nQVELR100
