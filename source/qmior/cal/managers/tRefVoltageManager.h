// The calibration DACs through up to two reference-voltage controller parts, one for analog
// input and one for analog output, in a runtime of its own. A controller the model does not
// have is never allocated, and the controls meant for it are not sent.
#pragma once
#include <cstdint>
#include <string>

#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qmior/eeprom/tRefVoltageControllerSettings.h"
#include "qobj/tGUID.h"
#include "qrtl/tEnvironmentID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tRefVoltageManager : public iCaldacRuntimeManager {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/managers/tRefVoltageManager";
    // Lines of the reports.
    static constexpr uint32_t kHostStorageLine = 38;
    static constexpr uint32_t kNoModelLine = 60;
    static constexpr uint32_t kNoControllerLine = 121;
    static constexpr uint32_t kBlockLine = 129;

    // Controls of the controllers.
    static constexpr uint32_t kStartControl = 1;
    static constexpr uint32_t kStopControl = 4;
    static constexpr uint32_t kDisableLoadingControl = 350;
    static constexpr uint32_t kEnableLoadingControl = 352;
    static constexpr uint32_t kWriteCaldacControl = 354;

    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    // Mode 1 writes through the AI controller, any other mode through the AO controller.
    static constexpr uint32_t kAIMode = 1;
    static constexpr uint32_t kDefaultAddress = 9;

    // Fills the fields; does not open.
    tRefVoltageManager(const std::string& host, const nQOBJ100::tGUID& device,
                       const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);
    tRefVoltageManager(const tRefVoltageManager&) = delete;
    tRefVoltageManager& operator=(const tRefVoltageManager&) = delete;
    // Closes under a status that is dropped.
    ~tRefVoltageManager() override;

    // iCaldacRuntimeManager. Every operation does nothing over an error.
    // A runtime still held is closed first; each controller the model's reference-voltage pair
    // has is added and started (1).
    void open(nQSTAT100::tStatus2& status) override;
    void setWriteParameters(uint32_t address, nQSTAT100::tStatus2& status, uint32_t mode,
                            uint32_t bank) override;
    // 354 {u32 address, u32 bank, u32 value, u32 0} to the controller the mode selects; one
    // that was never allocated (or no longer is) is -50150 with nothing sent.
    void writeCaldac(uint32_t value, nQSTAT100::tStatus2& status) override;
    // 350 (disable) and 352 (enable), AI first; only to allocated controllers.
    void disableLoading(nQSTAT100::tStatus2& status) override;
    void disableLoadingFirst(nQSTAT100::tStatus2& status) override;
    void disableLoadingSecond(nQSTAT100::tStatus2& status) override;
    void enableLoading(nQSTAT100::tStatus2& status) override;
    void enableLoadingFirst(nQSTAT100::tStatus2& status) override;
    void enableLoadingSecond(nQSTAT100::tStatus2& status) override;
    // Stopped (4) when it was opened, then the runtime ends by its state; both controllers are
    // unallocated afterwards. Nothing over an error or without a runtime.
    void close(nQSTAT100::tStatus2& status) override;

    bool isOpen() const { return mOpen != 0; }
    bool holdsRuntime() const { return mRuntime.holdsRuntime(); }
    uint32_t getAIControllerID() const { return mAIControllerID; }
    uint32_t getAOControllerID() const { return mAOControllerID; }
    uint32_t getAddress() const { return mAddress; }
    uint32_t getMode() const { return mMode; }
    uint32_t getBank() const { return mBank; }

  private:
    // A control without blocks to an allocated controller; nothing to one that is not.
    void _controlAllocated(uint32_t id, uint32_t code, nQSTAT100::tStatus2& status);
    // One controller added when the model has it; its id stays unallocated otherwise.
    void _addController(bool present, tRefVoltageControllerSettings& settings, tPrimitiveType type,
                        uint32_t& id, nQSTAT100::tStatus2& status);

    nQOBJ100::tGUID mDevice;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::string mHost;
    tCalibrationRuntime mRuntime;
    uint32_t mAIControllerID = kNoPrimitiveID;
    uint32_t mAOControllerID = kNoPrimitiveID;
    tRefVoltageControllerSettings mAISettings;
    tRefVoltageControllerSettings mAOSettings;
    uint32_t mBank = 0;
    uint32_t mAddress = kDefaultAddress;
    uint32_t mMode = 0;
    nQRTL100::tEnvironmentID mEnvironment;
    uint32_t mOpen = 0;
};

}  // namespace nQVELR100
