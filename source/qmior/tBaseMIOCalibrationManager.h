// The common base of the calibration managers: initialize, queryInterface and the calibration
// data collector, and what both board generations share: the session token, the password
// check, the calibration time, the reference-range check and the board calibrator made by
// class name. The EEPROM field functions the managers and calibrators read and write with
// stand beside it.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationDataCollector.h"
#include "qexp/iCalibrationManager.h"
#include "qhost/tHOXSysInfo.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/newInstanceAs.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
struct tModelCalibrationRecord;
}  // namespace nQVELRLP100

namespace nQVELR100 {

// Calibration codes.
inline constexpr int32_t kErrWrongCalibrationPassword = -200110;
inline constexpr int32_t kErrSessionAlreadyOpen = -224628;
inline constexpr int32_t kErrWrongSessionToken = -200112;
inline constexpr int32_t kErrNewPasswordTooLong = -200109;
inline constexpr int32_t kErrReferenceOutOfRange = -200153;
inline constexpr int32_t kErrCalibratorMissedTarget = -200157;
inline constexpr int32_t kErrSelfCalibrationFailed = -200545;
inline constexpr int32_t kErrAdjustmentFailed = -200546;
inline constexpr int32_t kErrNotOfferedByModel = -200445;
inline constexpr int32_t kErrTimeOutOfRange = -50175;

// EEPROM fields of calibration, in each of the two areas of the storage.
inline constexpr uint32_t kCalibrationDateField = 14687;
inline constexpr uint32_t kCalibrationTemperatureField = 14688;
inline constexpr uint32_t kReferenceValueField = 14689;
inline constexpr uint32_t kInformationStringField = 14690;
inline constexpr uint32_t kSecondPasswordField = 14691;
inline constexpr uint32_t kPasswordField = 14692;

// Report items of the reference-range check.
inline constexpr uint32_t kItemReferenceMinimum = 179;
inline constexpr uint32_t kItemReferenceMaximum = 180;

// ---- Calibration time ------------------------------------------------------------------------

// Rounds a signed 64.64 time in place to whole seconds, half to even, in 128 bits, so that no
// limit overflows. A result outside [minimum, maximum], or of the other sign than the input,
// is -50175 (reported only over a clean status or a warning) and leaves the time as it was.
void roundFixedPointTime(const tQFWTimeAbsolute& maximum, const tQFWTimeAbsolute& minimum,
                         tQFWTimeAbsolute& time, nQSTAT100::tStatus2& status);
// The whole seconds of the time rounded between the i64 limits; what the rounding reports is
// dropped.
int64_t roundTimeToSeconds(const tQFWTimeAbsolute& time);

// ---- Password check --------------------------------------------------------------------------

// The entered text brought to the length of the text read (cut there, or padded with NUL),
// then compared unit by unit, case and all. `entered` keeps the length it was brought to.
bool matchesStoredPassword(std::u16string& entered, const std::u16string& stored);
// Opens the storage, selects the area, and compares the entered text with the password
// (field 14692), then with the second password value (field 14691). The storage stays open
// with the area selected. Neither the stored values nor the entered text ever reach a trace,
// a log or a status description.
bool checkStoredPassword(tMIOEEPROMRuntimeManager& storage,
                         const nQCAL100::iCalibrationManager::tString& entered, uint32_t area,
                         nQSTAT100::tStatus2& status);
// The comparison alone, on the area the open storage has selected: the password field, then
// the second password value.
bool compareStoredPassword(tMIOEEPROMRuntimeManager& storage,
                           const nQCAL100::iCalibrationManager::tString& entered,
                           nQSTAT100::tStatus2& status);

// ---- Reference range -------------------------------------------------------------------------

// True when the reference lies within the model's reference range (the first entry of its
// external-reference limits; a limit itself passes). Outside it, or NaN: -200153 with items
// 179 = minimum and 180 = maximum. A model without a range is -50004.
bool checkReferenceRange(const nQVELRLP100::tDeviceModelRecord* model, double reference,
                         nQSTAT100::tStatus2& status);

// ---- Calibrator failure ----------------------------------------------------------------------

// A calibrator that missed its target (-200157) becomes `replacement` (-200545 after a
// self-calibration, -200546 after an adjustment); any other status stays.
void mapCalibratorFailure(int32_t replacement, nQSTAT100::tStatus2& status);

// ---- EEPROM field functions ------------------------------------------------------------------
// Each sends one EEPROM primitive control through the storage's runtime; a read copies the
// answered bytes in order into the buffer. Dates are the first `length` bytes (at most 8,
// else -50150) of the little-endian i64 seconds.

void readCalibrationDateField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                              nQSTAT100::tStatus2& status, uint32_t length = 8);  // 278
void readCalibrationDateField2(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                               nQSTAT100::tStatus2& status, uint32_t length = 8);  // 279
void writeCalibrationDateField(tMIOEEPROMRuntimeManager& storage, int64_t seconds,
                               nQSTAT100::tStatus2& status, uint32_t length = 8);  // 276
void writeCalibrationDateField2(tMIOEEPROMRuntimeManager& storage, uint32_t field, int64_t seconds,
                                nQSTAT100::tStatus2& status,
                                uint32_t length = 8);  // 277
void readCalibrationTemperatureField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                                     nQSTAT100::tStatus2& status);  // 278, 4 bytes
void readCalibrationTemperatureField2(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                                      nQSTAT100::tStatus2& status);  // 279, 4 bytes
void writeCalibrationTemperatureField(tMIOEEPROMRuntimeManager& storage, uint32_t field,
                                      int32_t value, nQSTAT100::tStatus2& status);  // 276
void writeCalibrationTemperatureField2(tMIOEEPROMRuntimeManager& storage, uint32_t field,
                                       int32_t value, nQSTAT100::tStatus2& status);  // 277
void readSingleField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer, uint32_t field,
                     nQSTAT100::tStatus2& status);  // 279, 4 bytes
void writeSingleField(tMIOEEPROMRuntimeManager& storage, uint32_t field, float value,
                      nQSTAT100::tStatus2& status);  // 277, 4 bytes

// ---- Session token ---------------------------------------------------------------------------

// The session token a manager keeps, 0 while no session is open; an open session's token is
// deleted with it. Reports carry the manager's source unit.
class tSessionToken {
  public:
    static constexpr uint32_t kAlreadyOpenLine = 310;
    static constexpr uint32_t kNoTokenLine = 316;
    static constexpr uint32_t kWrongTokenLine = 330;

    explicit tSessionToken(const char* sourceFile) : mSourceFile(sourceFile) {}
    tSessionToken(const tSessionToken&) = delete;
    tSessionToken& operator=(const tSessionToken&) = delete;
    ~tSessionToken() { drop(); }

    bool isOpen() const { return mToken != 0; }
    uint32_t get() const { return mToken; }

    // Registers the manager's calibration-manager part and hands the token out: -224628 with
    // a session open (its token stays valid), -50352 when no token could be had.
    bool open(nQCAL100::iCalibrationManager& manager, uint32_t& token, nQSTAT100::tStatus2& status);
    // A token other than the kept one (also 0 with no session open) is -200112 and changes
    // nothing; else the token is deleted and both become 0.
    bool close(uint32_t& token, nQSTAT100::tStatus2& status);
    // Deletes an open session's token, reporting nothing.
    void drop();

  private:
    const char* mSourceFile;
    uint32_t mToken = 0;
};

// ---- The base ------------------------------------------------------------------------------

class tBaseMIOCalibrationManager : public virtual nQCAL110::iCalibrationManager,
                                   public virtual nQCAL110::iCalibrationDataCollector {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tBaseMIOCalibrationManager";
    static constexpr const char* kSourceFile = "qmior/tBaseMIOCalibrationManager";
    // Lines of the reports.
    static constexpr uint32_t kInitializedTwiceLine = 96;
    static constexpr uint32_t kNotInitializedLine = 104;
    static constexpr uint32_t kMissingContextValueLine = 141;
    static constexpr uint32_t kWrongContextLine = 158;
    static constexpr uint32_t kUnsupportedOperationLine = 176;
    static constexpr uint32_t kTimeOutOfRangeLine = 236;
    static constexpr uint32_t kReferenceOutOfRangeLine = 274;
    static constexpr uint32_t kPasswordStorageLine = 252;
    static constexpr uint32_t kNoReferenceRangeLine = 268;
    static constexpr uint32_t kCalibratorClassLine = 290;
    static constexpr uint32_t kCalibratorMissedLine = 302;
    static constexpr uint32_t kDateLengthLine = 340;

    // Context attributes of an adjustment to an external reference.
    static constexpr uint32_t kContextKindAttribute = 8962;
    static constexpr uint32_t kContextStepAttribute = 10757;
    static constexpr uint32_t kReferenceAttribute = 8960;
    static constexpr int32_t kAdjustmentStep = 14830;

    ~tBaseMIOCalibrationManager() override;

    // nQCAL110::iCalibrationManager: once only (-50150 the second time). Driver control 11
    // gives the product id, the device model table its record (-223747 when none), then the
    // manager's own initializeManager runs. Until a successful initialize every other
    // operation is -50004.
    void initialize(nQRTL120::iDriverHandle& device, nQSTAT100::tStatus2& status) override;
    // The object part for nQCAL110::iCalibrationDataCollector, null for any other class.
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& interfaceClass,
                                      nQSTAT100::tStatus2& status) override;

    // nQCAL110::iCalibrationDataCollector: an adjustment to the reference (attribute 8960)
    // when attribute 8962 is the model's context kind and 10757 the adjustment step; a
    // missing value is -50150, another context -200445.
    void collect(nQCAL110::tCalibrationContext& context, nQSTAT100::tStatus2& status) override;
    // The others are not offered: -50150.
    void unsupportedOperation1(uint64_t argument, nQSTAT100::tStatus2& status) override;
    void unsupportedOperation3(uint64_t argument, nQSTAT100::tStatus2& status) override;
    void unsupportedOperation4(uint64_t argument, nQSTAT100::tStatus2& status) override;
    void unsupportedOperation6(nQSTAT100::tStatus2& status) override;
    void unsupportedOperation7(uint64_t argument, nQSTAT100::tStatus2& status) override;
    void unsupportedOperation8(uint64_t argument, nQSTAT100::tStatus2& status) override;

    // Each manager's own, in slot order.
    virtual void initializeManager(const nQOBJ100::tGUID& device,
                                   const nQVELRLP100::tDeviceModelRecord* model,
                                   nQRTL120::iDriverHandle& driver,
                                   nQSTAT100::tStatus2& status) = 0;
    virtual void adjustToReference(double reference, nQSTAT100::tStatus2& status) = 0;

    // The platform's time rounded to whole seconds, half to even; the rounding's code is
    // dropped and the status is not looked at (a manager that answers 0 over an error says so).
    static int64_t getCurrentCalibrationTime(nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* getModelRecord() const { return mModel; }

    // The board calibrator named by the model, made through its class and cast by class id to
    // the generation's calibrator T; an instance of another class is -89000 and is deleted
    // again through its class (that deletion's code merged).
    template <class T>
    static nQVELX100::tBrokeredPtr<T> createBoardCalibrator(const char* className,
                                                            nQSTAT100::tStatus2& status) {
        const nQOBJ100::tClass* cls = _findCalibratorClass(className, status);
        if (cls == nullptr) return {};
        int32_t code = 0;
        T* calibrator = nQVELX100::newInstanceAs<T>(*cls, code);
        _reportCalibratorCode(code, status);
        return nQVELX100::adoptBrokered(calibrator, *cls);
    }

  protected:
    tBaseMIOCalibrationManager() = default;

    // True once initialize succeeded; else -50004 (nothing over an error already held).
    bool _isReady(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    // The model's calibration record; null before initialize.
    const nQVELRLP100::tModelCalibrationRecord* _calibrationRecord() const;

  private:
    static const nQOBJ100::tClass* _findCalibratorClass(const char* className,
                                                        nQSTAT100::tStatus2& status);
    static void _reportCalibratorCode(int32_t code, nQSTAT100::tStatus2& status);
    void _unsupported(nQSTAT100::tStatus2& status);

    nQVELX100::tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
};

}  // namespace nQVELR100
