// The calibration manager of a simulated device: it touches neither the board, its EEPROM nor
// any runtime. Sessions open without a password; what the model offers succeeds doing
// nothing; the queries answer neutral values. Both generations alike.
#pragma once
#include <cstdint>
#include <string>

#include "qmior/tBaseMIOCalibrationManager.h"
#include "qobj/tGUID.h"

namespace nQVELR100 {

class tSimulatedCalibrationManager : public virtual tBaseMIOCalibrationManager {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tSimulatedCalibrationManager";
    static constexpr const char* kSourceFile = "qmior/cal/managers/tSimulatedCalibrationManager";
    // Lines of the reports.
    static constexpr uint32_t kHostNameStorageLine = 48;
    static constexpr uint32_t kNotOfferedLine = 61;
    static constexpr uint32_t kPasswordTooLongLine = 102;
    // A new password may have at most this many characters.
    static constexpr size_t kPasswordMaxLength = 5;
    static constexpr uint32_t kInfoStringMaxLength = 5;

    tSimulatedCalibrationManager();
    // An open session's token is deleted, reporting nothing.
    ~tSimulatedCalibrationManager() override;

    // nQCAL100::iCalibrationManager. getCalibrationDate, getCalibrationTemperature,
    // getInfoString and setInfoString answer whatever the status holds; the others do nothing
    // over an error. -200445 marks what the model does not offer.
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
    // No range check: any reference passes when the model offers external calibration.
    void adjustToReference(double reference, nQSTAT100::tStatus2& status) override;

    const std::string& getHostName() const { return mHost; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    uint32_t getSessionToken() const { return mSession.get(); }

  private:
    // -200445 unless the model's calibration record sets the flag.
    bool _offers(uint32_t nQVELRLP100::tModelCalibrationRecord::*flag,
                 nQSTAT100::tStatus2& status) const;

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    std::string mHost;
    nQOBJ100::tGUID mDevice;
    tSessionToken mSession;
};

}  // namespace nQVELR100
