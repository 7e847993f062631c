// Brings up an older (ZORA) board: identifies it, downloads its configuration images, copies
// its sample-memory sizes and analog-trigger calibration into the hardware-configuration store,
// repairs an outdated EEPROM layout, and tells the driver that bring-up is done or failed.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "package/tClassFrame.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/tScaledValue.h"
#include "qrtl/iDriverInitializer.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

// EEPROM control 265 {u32 address, u32 1}: one byte. Nothing with an error in the status.
void readEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint8_t& destination, uint32_t address,
                    nQSTAT100::tStatus2& status);

// The passwords a layout upgrade writes, one pair for every device: string values of the
// kernel driver's Parameters key (HKLM\SYSTEM\CurrentControlSet\Services\qvelrk\Parameters),
// read at each call. A value that is missing, empty or cannot be read keeps the factory value;
// one longer than a string field (5 units) is -50150 and answers "". Never logged or reported.
inline constexpr const char16_t* kCalibrationPasswordValueName = u"DefaultCalibrationPassword";
inline constexpr const char16_t* kAlternateCalibrationPasswordValueName =
    u"DefaultAlternateCalibrationPassword";
inline constexpr const char16_t* kFactoryCalibrationPassword = u"WQ";
inline constexpr const char16_t* kFactoryAlternateCalibrationPassword = u"KSTV";
std::u16string defaultCalibrationPassword(nQSTAT100::tStatus2& status);
std::u16string defaultAlternateCalibrationPassword(nQSTAT100::tStatus2& status);

class tDriverInitializer : public nQRTL100::iDriverInitializer {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDriverInitializer";
    static constexpr const char* kSourceFile = "qmior/zora/ostrel/tDriverInitializer";
    // Lines of the reports.
    static constexpr uint32_t kNoModelLine = 71;
    static constexpr uint32_t kImageNameLine = 118;
    static constexpr uint32_t kNoConfigurationLine = 197;
    static constexpr uint32_t kTooManyValuesLine = 229;
    static constexpr uint32_t kBufferLine = 236;
    static constexpr uint32_t kLocalTimeLine = 333;
    static constexpr uint32_t kPasswordLine = 402;

    // Layout version from which the EEPROM needs no upgrade.
    static constexpr uint8_t kCurrentLayoutVersion = 11;

    tDriverInitializer() = default;
    ~tDriverInitializer() override;

    // Errors before the downloads (product id, model, simulation flag) end it with the error.
    // Any later failure is reported to the driver with control 18 and the status is cleared:
    // the driver acts on it.
    void initialize(nQRTL100::tDriverProxy& proxy, nQSTAT100::tStatus2& status) override;

    // The sizes into the local store and, on a real board whose model reads analog-trigger
    // calibration, the blob of its calibration values 57, 58, 60 and 61 per input range and
    // channel; committed only when all of it succeeded.
    void copyCalibrationToStore(nQRTL100::tDriverProxy& proxy, uint32_t aiMemorySize,
                                uint32_t aoMemorySize, bool simulated, nQSTAT100::tStatus2& status);
    // On the Z820, Z822, Z840 and Z850 boards: moves an outdated layout's date and temperature
    // into their fields, writes the default passwords and the layout version; on the Z840 boards
    // also repairs a wrong ADC resolution byte and the layout bytes beside it. A password setting
    // that does not fit its field fails the upgrade before anything is written.
    void upgradeEEPROMLayout(nQRTL100::tDriverProxy& proxy, nQSTAT100::tStatus2& status);
    // EEPROM control 274 for an analog-trigger calibration value of a channel and input range.
    static void readCalibrationValue(tMIOEEPROMRuntimeManager& storage, uint32_t& destination,
                                     uint32_t valueID, uint32_t channel, const tScaledRange& range,
                                     nQSTAT100::tStatus2& status);
    // Control 18 with the status's code, its own outcome dropped; then the status is success.
    void reportInitializationFailure(nQRTL100::tDriverProxy& proxy, nQSTAT100::tStatus2& status);

    // Null until initialize has found it.
    const nQVELRLP100::tDeviceModelRecord* getDeviceModel() const { return mModel; }

    // For tests only: the local-time conversion of the upgrade (null: the C library's).
    using tLocalTimeConversion = std::time_t (*)(std::tm*);
    static void setLocalTimeConversionForTests(tLocalTimeConversion conversion);

  private:
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
};

}  // namespace nQVELR100
