// The calibration manager of a device served by a runtime on another machine: each call
// deploys the remoting supervisor into that machine's runtime, sends it as one control with
// fixed-size blocks, reads the answer and withdraws the supervisor again. Sessions, password
// changes and restoring the calibration do not travel: they are refused.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationManager.h"
#include "qmior/tInitializationState.h"
#include "qmior/tRemotePrimitive.h"
#include "qmior/tRemotingCalibrationManagerSettings.h"

namespace nQVELR100 {

// The block of control 505 for an announced length of n characters: 2 x n + 8 bytes; a length
// above 65535 is -50150 and 0.
uint32_t infoStringAnswerSize(uint32_t length, nQSTAT100::tStatus2& status);
// The block of control 513 for a text of n characters: 2 x n + 4 bytes; beyond 32 bits -50175
// and 0.
uint32_t infoStringInputSize(uint64_t length, nQSTAT100::tStatus2& status);

class tRemotingCalibrationManager : public virtual nQCAL110::iCalibrationManager {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRemotingCalibrationManager";
    static constexpr const char* kSourceFile = "qmior/tRemotingCalibrationManager";
    static constexpr const char* kSupervisorClassName =
        "nQVELR100::tRemotingCalibrationManagerSupervisor";
    // Lines of the reports.
    static constexpr uint32_t kInitializedTwiceLine = 88;
    static constexpr uint32_t kNotInitializedLine = 96;
    static constexpr uint32_t kLocalHostLine = 121;
    static constexpr uint32_t kSettingsStorageLine = 130;
    static constexpr uint32_t kRefusedLine = 190;
    static constexpr uint32_t kInfoTooLongLine = 262;
    static constexpr uint32_t kTextTooLongLine = 280;
    static constexpr uint32_t kBlockStorageLine = 300;
    static constexpr uint32_t kMissedTargetLine = 336;

    static constexpr uint32_t kNoProductID = 0xFFFF;
    // The longest info string a remote side may announce: its block must stay small.
    static constexpr uint32_t kInfoStringLimit = 65535;

    tRemotingCalibrationManager() = default;
    // Withdraws the supervisor, gives its id back, ends the runtime and the change list; what
    // they report is dropped.
    ~tRemotingCalibrationManager() override;

    // nQCAL110::iCalibrationManager: once only (-50150 the second time). Driver control 11
    // gives the product id; the device, its host, a change list, the host's runtime and a
    // primitive id follow. Until a successful initialize every proxied operation is -50004.
    void initialize(nQRTL120::iDriverHandle& device, nQSTAT100::tStatus2& status) override;
    // Null for every class.
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& interfaceClass,
                                      nQSTAT100::tStatus2& status) override;

    // nQCAL100::iCalibrationManager. The refused ones are -50256; a device on this machine is
    // -50150 at deployment. On any failure the answer is that of the failed call (all-zero date,
    // -1.0, empty text, 0xFFFFFFFF, false).
    void openSession(const tString& password, uint32_t& token,
                     nQSTAT100::tStatus2& status) override;
    void closeSession(uint32_t action, uint32_t& token, nQSTAT100::tStatus2& status) override;
    nQCAL100::tCalibrationDate getCalibrationDate(uint32_t which,
                                                  nQSTAT100::tStatus2& status) override;
    double getCalibrationTemperature(uint32_t which, nQSTAT100::tStatus2& status) override;
    void changePassword(const tString& current, const tString& next,
                        nQSTAT100::tStatus2& status) override;
    // The length first (506); a length above 65535 is -50150 and nothing more is asked.
    tString getInfoString(nQSTAT100::tStatus2& status) override;
    // A text longer than 0xFFFFFFFF characters is -50175 and nothing is sent.
    void setInfoString(const tString& info, nQSTAT100::tStatus2& status) override;
    uint32_t getInfoStringMaxLength(nQSTAT100::tStatus2& status) override;
    bool isSelfCalibrationSupported(nQSTAT100::tStatus2& status) override;
    // A calibrator that missed its target remotely (-200157) is -200545 here.
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    uint32_t getCalibrationRecordValue(nQSTAT100::tStatus2& status) override;
    void restoreCalibration(nQSTAT100::tStatus2& status) override;

    // The registered class of the manager the remote side makes; set by the owner after
    // initialize. Throws std::bad_alloc, leaving the name as it was.
    void setCalibrationManagerClassName(const std::string& name) { mClassName = name; }
    const std::string& getCalibrationManagerClassName() const { return mClassName; }
    uint32_t getProductID() const { return mProductID; }
    const tRemotePrimitive& getPrimitive() const { return mPrimitive; }

  private:
    // Deploys, runs `exchange` (which sends the control and reads the answer) and withdraws,
    // whatever the exchange did. False when nothing was exchanged.
    template <class tExchange>
    bool _proxied(nQSTAT100::tStatus2& status, tExchange&& exchange);
    void _deploySupervisor(nQSTAT100::tStatus2& status);
    void _refuse(nQSTAT100::tStatus2& status) const;
    // One control with an input of `inputSize` bytes filled by `fill` and an output of
    // `outputSize` bytes handed to `read` once the control succeeded. A size of 0 sends none.
    template <class tFill, class tRead>
    void _control(uint32_t code, uint64_t inputSize, tFill&& fill, uint64_t outputSize,
                  tRead&& read, nQSTAT100::tStatus2& status);
    // A u32 answer of a control without input; `failed` when it could not be read.
    uint32_t _askWord(uint32_t code, uint32_t failed, nQSTAT100::tStatus2& status);

    nQVELX100::tInitializationState mInit;
    uint32_t mProductID = kNoProductID;
    std::string mClassName;
    tRemotingCalibrationManagerSettings mSettings;
    // Declared after the settings it deploys: withdrawn before they go.
    tRemotePrimitive mPrimitive{kSourceFile};
};

}  // namespace nQVELR100
