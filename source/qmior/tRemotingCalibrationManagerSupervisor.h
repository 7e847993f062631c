// The supervisor that the remoting calibration manager deploys into the runtime of the device's
// machine: at reserve it makes the calibration manager that the board's model names, on a
// driver proxy for the device, and answers the proxy's controls 502 to 513 by calling it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationManager.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tRemotingCalibrationManagerSettings.h"
#include "qmior/tSupStateTracker.h"
#include "qrtl/iPrimitiveSupervisor.h"
#include "qrtl/tDriverProxy.h"

namespace nQVELR100 {

// A calibration date as the four u32 words of its 16 bytes in memory order (w0 and w1 the
// fraction of a second, low word first; w2 and w3 the seconds), and back.
std::array<uint32_t, 4> calibrationDateWords(const nQCAL100::tCalibrationDate& date);
nQCAL100::tCalibrationDate calibrationDateFromWords(const std::array<uint32_t, 4>& words);

class tRemotingCalibrationManagerSupervisor : public nQRTL100::iPrimitiveSupervisor {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRemotingCalibrationManagerSupervisor";
    static constexpr const char* kSourceFile = "qmior/tRemotingCalibrationManagerSupervisor";
    // Lines of the reports.
    static constexpr uint32_t kWrongSettingsLine = 118;
    static constexpr uint32_t kSettingsStorageLine = 126;
    static constexpr uint32_t kProxyStorageLine = 134;
    static constexpr uint32_t kNoProxyLine = 152;
    static constexpr uint32_t kManagerNotOfModelLine = 166;
    static constexpr uint32_t kNoManagerLine = 230;
    static constexpr uint32_t kUnknownControlLine = 301;

    // Tracker codes of the lifecycle operations.
    static constexpr uint32_t kInitializeCode = 4096;
    static constexpr uint32_t kPrepareCode = 4097;
    static constexpr uint32_t kReserveCode = 4098;
    static constexpr uint32_t kCommitCode = 4099;
    static constexpr uint32_t kUncommitCode = 4102;
    static constexpr uint32_t kUnreserveCode = 4103;
    static constexpr uint32_t kFinalizeCode = 4104;

    // The controls and the manager operation each one runs.
    static constexpr uint32_t kGetCalibrationDate = 502;
    static constexpr uint32_t kGetCalibrationTemperature = 503;
    static constexpr uint32_t kGetInfoString = 505;
    static constexpr uint32_t kGetInfoStringMaxLength = 506;
    static constexpr uint32_t kIsSelfCalibrationSupported = 507;
    static constexpr uint32_t kSelfCalibrate = 508;
    static constexpr uint32_t kGetCalibrationRecordValue = 509;
    static constexpr uint32_t kRestoreCalibration = 510;
    static constexpr uint32_t kSetInfoString = 513;

    tRemotingCalibrationManagerSupervisor();
    tRemotingCalibrationManagerSupervisor(const tRemotingCalibrationManagerSupervisor&) = delete;
    tRemotingCalibrationManagerSupervisor& operator=(const tRemotingCalibrationManagerSupervisor&) =
        delete;
    // The manager goes before the driver proxy it was initialized on.
    ~tRemotingCalibrationManagerSupervisor() override;

    // Clears the tracker's six flags, keeps the context (never looked into) and applies the
    // settings.
    void initialize(nQRTL100::iPrimitiveSettings* settings,
                    nQRTL100::tInitializationContext* context,
                    nQSTAT100::tStatus2& status) override;
    // Settings of another class are -89000 and change nothing; else they are copied and a new
    // driver proxy for their device replaces the old one.
    void applySettings(nQRTL100::iPrimitiveSettings* settings,
                       nQSTAT100::tStatus2& status) override;
    void prepare(void* reserved, nQSTAT100::tStatus2& status) override;
    // Makes and initializes the manager. Only the manager that the model of the settings'
    // product names is made: a product no model has is -223747, another name -89000. Without
    // a driver proxy -50004; a manager made earlier is kept. A manager whose initialize fails
    // is deleted again, the error kept.
    void reserve(nQSTAT100::tStatus2& status) override;
    void commit(nQSTAT100::tStatus2& status) override;
    void uncommit(nQSTAT100::tStatus2& status) override;
    // Deletes the manager whatever the status holds.
    void unreserve(nQSTAT100::tStatus2& status) override;
    void finalize(nQSTAT100::tStatus2& status) override;
    // Runs the code's manager operation over the blocks: -50004 without a manager or a block
    // the code needs, -50256 for a code it does not answer.
    void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                 nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) override;
    void reservedOperation9(nQSTAT100::tStatus2& status) override;
    void reservedOperation10(nQSTAT100::tStatus2& status) override;

    const tRemotingCalibrationManagerSettings& getSettings() const { return mSettings; }
    nQCAL110::iCalibrationManager* getManager() const { return mManager.get(); }
    bool holdsDriverProxy() const { return mDriverProxy != nullptr; }
    nQRTBASE100::tSupStateTracker& getStateTracker() { return mTracker; }

  private:
    void _bracket(uint32_t code, nQSTAT100::tStatus2& status);
    void _runControl(uint32_t code, nQRTL100::iControlParameterBlock* input,
                     nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);

    // The runtime's, handed over at initialize and only kept.
    nQRTL100::tInitializationContext* mContext = nullptr;
    tRemotingCalibrationManagerSettings mSettings;
    nQRTBASE100::tSupStateTracker mTracker;
    // Declared before the manager, which uses it: destroyed after it.
    std::unique_ptr<nQRTL120::tDriverProxy> mDriverProxy;
    nQVELX100::tBrokeredPtr<nQCAL110::iCalibrationManager> mManager;
};

}  // namespace nQVELR100
