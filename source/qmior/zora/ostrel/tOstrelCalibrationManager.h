// The calibration manager of a local older-generation board: a private calibration set-up
// (five runtime managers, the software calibration library, the DAC calibrator and the board
// calibrator the model names), password-protected sessions, self-calibration, adjustment to an
// external reference, and the dates, temperatures and other results in the board's EEPROM.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"
#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/cal/managers/tRefVoltageManager.h"
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"
#include "qmior/cal/zora/tZ88xCalibrationTemperatureDataScalar.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmior/tBrokeredPtr.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"

namespace nQVELR100 {

class tOstrelCalibrationManager : public tBaseMIOCalibrationManager {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tOstrelCalibrationManager";
    static constexpr const char* kSourceFile = "qmior/zora/ostrel/tOstrelCalibrationManager";
    // Lines of the reports.
    static constexpr uint32_t kNoDriverLine = 96;
    static constexpr uint32_t kStorageLine = 104;
    static constexpr uint32_t kSetUpStorageLine = 131;
    static constexpr uint32_t kWrongPasswordLine = 262;
    static constexpr uint32_t kNotLocalLine = 331;
    static constexpr uint32_t kNoDateLine = 470;
    static constexpr uint32_t kNoTemperatureLine = 512;
    static constexpr uint32_t kNoSensorLine = 498;
    static constexpr uint32_t kWhichLine = 505;
    static constexpr uint32_t kPasswordTooLongLine = 545;
    static constexpr uint32_t kInfoCutLine = 590;

    static constexpr int32_t kErrNoSelfDate = -200541;
    static constexpr int32_t kErrNoExternalDate = -200543;
    static constexpr int32_t kErrNoSelfTemperature = -200542;
    static constexpr int32_t kErrNoExternalTemperature = -200544;
    static constexpr int32_t kErrNoTemperatureSensor = -200338;
    static constexpr int32_t kErrWrongWhich = -50003;
    static constexpr int32_t kWarnInfoStringCut = 200013;

    static constexpr uint32_t kDateBytes = 6;
    static constexpr uint32_t kDacSettleMilliseconds = 50;
    static constexpr uint32_t kInfoStringMaxLength = 5;
    // A new password may have at most this many characters.
    static constexpr size_t kPasswordMaxLength = 4;
    // EEPROM bytes the six Z820 to Z850 boards get with every stored calibration.
    static constexpr uint32_t kLayoutByteAddress = 255;
    static constexpr uint32_t kLayoutMarkAddress = 254;
    static constexpr uint8_t kLayoutMark = 0xF3;

    tOstrelCalibrationManager();
    // Closes the runtime managers and a calibration bracket still held (reporting nothing),
    // then ends the set-up and the session.
    ~tOstrelCalibrationManager() override;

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
    uint32_t getInfoStringMaxLength(nQSTAT100::tStatus2& status) override;
    bool isSelfCalibrationSupported(nQSTAT100::tStatus2& status) override;
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    uint32_t getCalibrationRecordValue(nQSTAT100::tStatus2& status) override;
    void restoreCalibration(nQSTAT100::tStatus2& status) override;

    // tBaseMIOCalibrationManager.
    void initializeManager(const nQOBJ100::tGUID& device,
                           const nQVELRLP100::tDeviceModelRecord* model,
                           nQRTL120::iDriverHandle& driver, nQSTAT100::tStatus2& status) override;
    void adjustToReference(double reference, nQSTAT100::tStatus2& status) override;

    // Creates what is missing of the set-up; a PWM manager without runtime is opened again and
    // an AO manager without runtime replaced, so that the set-up serves every calibration.
    void setUpCalibration(nQSTAT100::tStatus2& status);
    // Closes the runtime managers and keeps the objects; the storage of an open session stays.
    void closeRuntimeManagers(nQSTAT100::tStatus2& status);
    // The password (field 14692) or the second value (14691) of area 14693; the storage stays
    // open with that area selected.
    bool checkPassword(const tString& entered, nQSTAT100::tStatus2& status);
    void storeCalibrationResults(uint32_t action, uint32_t copyToSelfArea,
                                 nQSTAT100::tStatus2& status);

    // What the set-up holds, for those who look at it.
    tCalibrationRuntimeManagers getRuntimeManagers() const;
    tOstrelBoardCalibrator* getBoardCalibrator() const { return mCalibrator.get(); }
    tAORefactorSoftwareCalibrationLibrary* getLibrary() const { return mLibrary.get(); }
    tMIOEEPROMRuntimeManager* getStorage() const { return mStorage.get(); }
    const std::string& getHostName() const { return mHost; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    uint32_t getSessionToken() const { return mSession.get(); }
    bool isBracketOpen() const { return mBracketOpen != 0; }
    int32_t getBracketToken() const { return mBracketToken; }
    bool isResultValid() const { return mResultValid != 0; }

  private:
    // The storage as an operation uses it: within a session as it stands (its area noted and
    // selected again at the end), else opened and closed by the operation.
    struct tStorageUse {
        bool inSession = false;
        uint32_t area = 0;
    };
    tStorageUse _beginStorageUse(nQSTAT100::tStatus2& status);
    // Selects `area` (0: none) or, within a session, the area found; closes outside a session;
    // under a scratch status merged.
    void _endStorageUse(const tStorageUse& use, uint32_t area, nQSTAT100::tStatus2& status);
    bool _hasStorage(nQSTAT100::tStatus2& status) const;
    // The stored date (seconds) or raw temperature of the area `which` names, read with 279;
    // 0 is the area's code of none stored, `which` beyond 1 is -50003.
    uint64_t _readStoredValue(uint32_t which, const int32_t (&noneCodes)[2], uint32_t line,
                              bool date, nQSTAT100::tStatus2& status);
    // The raw sensor reading of the model's kind, as the temperature field holds it.
    int32_t _readRawTemperature(nQSTAT100::tStatus2& status);
    // Degrees Celsius of a stored raw reading.
    double _degreesOf(uint32_t raw, nQSTAT100::tStatus2& status) const;
    uint32_t _sensorKind() const;
    // The five managers to the library and the calibrator again, after one was replaced.
    void _shareRuntimeManagers();

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    nQVELX100::tBrokeredPtr<tOstrelBoardCalibrator> mCalibrator;
    std::unique_ptr<tRefactorDacCalibrator> mDacCalibrator;
    std::unique_ptr<tAORefactorSoftwareCalibrationLibrary> mLibrary;
    nQOBJ100::tGUID mDevice;
    std::unique_ptr<nQRTL120::iDriverHandle> mDriver;
    // 1 while a bracket that an adjustment opened, or that a self-calibration could not
    // close, waits for its control 6.
    uint32_t mBracketOpen = 0;
    uint32_t mResultValid = 0;
    std::unique_ptr<tAIRuntimeManager> mAI;
    std::unique_ptr<tAORefactorRuntimeManager> mAO;
    std::unique_ptr<tRefVoltageManager> mCaldacs;
    std::unique_ptr<tMIOEEPROMRuntimeManager> mStorage;
    std::unique_ptr<tCalPWMRuntimeManager> mPWM;
    std::string mHost;
    tSessionToken mSession;
    int32_t mBracketToken = 0;
    uint32_t mAdjusted = 0;
    // Turns the LM50's raw mean into volts; the sensor objects built for a reading watch it.
    std::unique_ptr<tZ88xCalibrationTemperatureDataScalar> mScalar;
};

}  // namespace nQVELR100
