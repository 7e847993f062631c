// The calibration manager of a local board of the newer generation (PCI-Z890, PXIe-Z866). It
// keeps the EEPROM storage open for a whole session, writes the EEPROM inside the driver's
// EEPROM bracket (12, 13), within the calibration bracket (5, 6) and with the child devices
// disabled, and copies the changed calibration image into the hardware-configuration store.
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/dravik/cal/calibrators/tDravikBoardCalibrator.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tChildDeviceDisabler.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"

namespace nQVELR100 {

class tDravikCalibrationManager : public virtual tBaseMIOCalibrationManager {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikCalibrationManager";
    static constexpr const char* kSourceFile =
        "qmior/dravik/cal/managers/tDravikCalibrationManager";
    // Lines of the reports.
    static constexpr uint32_t kNoHandleLine = 88;
    static constexpr uint32_t kNoModelLine = 104;
    static constexpr uint32_t kStorageLine = 118;
    static constexpr uint32_t kNoFrontEndLine = 151;
    static constexpr uint32_t kSetUpStorageLine = 163;
    static constexpr uint32_t kWrongPasswordLine = 236;
    static constexpr uint32_t kNoStorageLine = 244;
    static constexpr uint32_t kNoReferenceRangeLine = 282;
    static constexpr uint32_t kNotLocalLine = 318;
    static constexpr uint32_t kNoResultsStorageLine = 371;
    static constexpr uint32_t kWhichLine = 470;
    static constexpr uint32_t kNoDateLine = 476;
    static constexpr uint32_t kNoSensorLine = 502;
    static constexpr uint32_t kNoTemperatureLine = 517;
    static constexpr uint32_t kPasswordTooLongLine = 540;
    static constexpr uint32_t kTextStorageLine = 566;
    static constexpr uint32_t kInfoStringCutLine = 594;

    static constexpr int32_t kErrNotImplemented = -50003;
    static constexpr int32_t kErrNoSelfCalibrationDate = -200541;
    static constexpr int32_t kErrNoExternalCalibrationDate = -200543;
    static constexpr int32_t kErrNoSelfCalibrationTemperature = -200542;
    static constexpr int32_t kErrNoExternalCalibrationTemperature = -200544;
    static constexpr int32_t kErrNoTemperatureSensor = -200338;
    static constexpr int32_t kWarnInfoStringCut = 200013;
    // A new password may have at most this many characters; the information string this many.
    static constexpr size_t kPasswordMaxLength = 4;
    static constexpr uint32_t kInfoStringMaxLength = 5;

    tDravikCalibrationManager();
    tDravikCalibrationManager(const tDravikCalibrationManager&) = delete;
    tDravikCalibrationManager& operator=(const tDravikCalibrationManager&) = delete;
    // Ends a calibration bracket the manager still holds (control 6, its outcome dropped), then
    // lets the calibrator and the library go (they point at the runtime managers), then the
    // disabler, the driver handle, the AI runtime manager, the storage, the AO and the PWM
    // runtime managers, then an open session's token.
    ~tDravikCalibrationManager() override;

    // nQCAL100::iCalibrationManager.
    void openSession(const tString& password, uint32_t& token,
                     nQSTAT100::tStatus2& status) override;
    void closeSession(uint32_t action, uint32_t& token, nQSTAT100::tStatus2& status) override;
    nQCAL100::tCalibrationDate getCalibrationDate(uint32_t which,
                                                  nQSTAT100::tStatus2& status) override;
    double getCalibrationTemperature(uint32_t which, nQSTAT100::tStatus2& status) override;
    void changePassword(const tString& current, const tString& next,
                        nQSTAT100::tStatus2& status) override;
    tString getInfoString(nQSTAT100::tStatus2& status) override;
    void setInfoString(const tString& info, nQSTAT100::tStatus2& status) override;
    // 5 and true whatever the status holds (before a successful initialize a clean status
    // also gets -50004).
    uint32_t getInfoStringMaxLength(nQSTAT100::tStatus2& status) override;
    bool isSelfCalibrationSupported(nQSTAT100::tStatus2& status) override;
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    uint32_t getCalibrationRecordValue(nQSTAT100::tStatus2& status) override;
    void restoreCalibration(nQSTAT100::tStatus2& status) override;

    // tBaseMIOCalibrationManager: two handle clones (the manager's and the disabler's), the
    // storage attached; no model or calibration record is -50150.
    void initializeManager(const nQOBJ100::tGUID& device,
                           const nQVELRLP100::tDeviceModelRecord* model,
                           nQRTL120::iDriverHandle& driver, nQSTAT100::tStatus2& status) override;
    // Inside a session: the calibrator's adjustment within the calibration bracket, which
    // stays open until the session closes.
    void adjustToReference(double reference, nQSTAT100::tStatus2& status) override;

    // Creates what is missing of the calibration set-up; a PWM runtime manager that was closed
    // is opened again, and an AO runtime manager without a runtime is replaced.
    void setUpCalibration(nQSTAT100::tStatus2& status);
    // The password or the second password value of area 14694. Outside a session the storage
    // is opened and closed again; inside one it is used as it stands. No storage: -50004.
    bool checkPassword(const tString& entered, nQSTAT100::tStatus2& status);
    // Action 0 keeps the results (or only the date of a session without adjustment); every
    // action closes the runtime managers. Nothing over an error; no storage: -200157.
    void storeCalibrationResults(uint32_t action, nQSTAT100::tStatus2& status);

    // For tests.
    bool isBracketOpen() const { return mBracketOpen != 0; }
    bool isResultValid() const { return mResultValid != 0; }
    bool isAdjustedInSession() const { return mAdjustedInSession != 0; }
    uint32_t getSessionToken() const { return mSession.get(); }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    tMIOEEPROMRuntimeManager* getStorage() const { return mStorage.get(); }
    tAIRuntimeManager* getAIRuntimeManager() const { return mAI.get(); }
    tAORefactorRuntimeManager* getAORuntimeManager() const { return mAO.get(); }
    tCalPWMRuntimeManager* getCalPWMRuntimeManager() const { return mPWM.get(); }
    tDravikSWCalibrationLib* getLibrary() const { return mLibrary.get(); }
    iDravikBoardCalibrator* getBoardCalibrator() const { return mCalibrator.get(); }

  private:
    // What an EEPROM write has opened, so that exactly that is closed again.
    struct tOpenedSteps {
        bool calibration = false;  // driver control 5
        bool children = false;     // disabled
        bool access = false;       // driver control 12
        bool write = false;        // storage beginWrite
    };
    // Storage open for one operation: outside a session it is opened now and closed by
    // _endStorageUse; a session's open storage is used as it stands.
    bool _sessionHoldsStorage() const;
    bool _beginStorageUse(nQSTAT100::tStatus2& status);
    // Closes (scratch, merged unless `reportClose` is false) what _beginStorageUse opened; in
    // a session selects 14694 again when the operation selected another area.
    void _endStorageUse(bool ownOpen, bool selectedOtherArea, bool reportClose,
                        nQSTAT100::tStatus2& status);
    // The opening steps, each while the status is clean: 5 and the children when asked, then
    // 12 and beginWrite.
    void _openWrite(tOpenedSteps& steps, bool calibration, bool children,
                    nQSTAT100::tStatus2& status);
    // endAccess, 13, enableChildren and 6 for what was opened, each under a scratch status
    // merged into the caller's.
    void _closeWrite(const tOpenedSteps& steps, nQSTAT100::tStatus2& status);
    // The EEPROM write bracket around one string field (at most `maxUnits` of the value):
    // storage open, 5, children disabled, 12, beginWrite, the write, the closings, storage
    // close. `area` (0 for none) is selected after the open.
    void _writeStringInBracket(uint32_t area, uint32_t field, const tString& value, size_t maxUnits,
                               nQSTAT100::tStatus2& status);
    // The stored image into the configuration store of the device's host.
    void _loadIntoStore(nQSTAT100::tStatus2& status);
    // Closes the PWM, AI and AO runtime managers that hold a runtime (scratch, merged).
    void _closeRuntimeManagers(nQSTAT100::tStatus2& status);
    // The temperature the calibration record's sensor gives (none for kind 0).
    float _measureTemperature(nQSTAT100::tStatus2& status);
    bool _createStorage(nQSTAT100::tStatus2& status);
    const nQVELRLP100::tModelCalibrationRecord* _calibration() const;
    // Field 14687 of the area as i64 seconds, or 14688 as a single.
    int64_t _readDate(uint32_t area, int32_t noneCode, nQSTAT100::tStatus2& status);
    float _readTemperature(uint32_t area, int32_t noneCode, nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::unique_ptr<tAIRuntimeManager> mAI;
    std::unique_ptr<tMIOEEPROMRuntimeManager> mStorage;
    std::unique_ptr<tAORefactorRuntimeManager> mAO;
    nQVELX100::tBrokeredPtr<tDravikBoardCalibrator> mCalibrator;
    std::unique_ptr<tDravikSWCalibrationLib> mLibrary;
    std::unique_ptr<tCalPWMRuntimeManager> mPWM;
    nQOBJ100::tGUID mDevice;
    std::unique_ptr<nQRTL120::iDriverHandle> mHandle;
    std::unique_ptr<tChildDeviceDisabler> mDisabler;
    uint32_t mBracketOpen = 0;
    uint32_t mResultValid = 0;
    tSessionToken mSession;
    uint32_t mAdjustedInSession = 0;
};

}  // namespace nQVELR100
