// The base of the older-generation board calibrators: what the calibration manager drives
// (open the runtimes, self-calibrate, adjust to an external reference), and the steps every
// board line shares: caldac writes, calibration coefficients, the EEPROM area and the stored
// reference field.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/cal/aoRefactor/iInputReader.h"
#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/aoRefactor/tCalibrationAcquisitionSettings.h"
#include "qmior/tScaledValue.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tRefactorDacCalibrator;

class tOstrelBoardCalibrator : public nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tOstrelBoardCalibrator";
    static constexpr const char* kSourceFile = "qmior/cal/zora/tOstrelBoardCalibrator";
    // Lines of the reports.
    static constexpr uint32_t kNoManagerLine = 58;
    static constexpr uint32_t kNoModelLine = 64;
    static constexpr uint32_t kChannelStorageLine = 79;
    static constexpr uint32_t kCodesStorageLine = 97;

    static constexpr uint32_t kAIMode = 1;
    static constexpr uint32_t kAOMode = 2;
    static constexpr uint32_t kReferenceFieldBytes = 2;
    static constexpr uint32_t kCaldacBits = 8;
    static constexpr uint32_t kCaldacMidCode = 128;
    static constexpr uint32_t kLoopBackSource = 300;  // + the AO channel
    static constexpr uint32_t kLoopBackConfiguration = 256;

    ~tOstrelBoardCalibrator() override = default;

    // Keeps the managers, the DAC calibrator, the library and the model; the calibration
    // manager owns them all, this calibrator included, for one calibration set-up.
    virtual void openRuntimes(const tCalibrationRuntimeManagers& managers,
                              tRefactorDacCalibrator* dacCalibrator,
                              tAORefactorSoftwareCalibrationLibrary* library,
                              const nQVELRLP100::tDeviceModelRecord* model,
                              nQSTAT100::tStatus2& status);
    // From the reference stored in the EEPROM.
    virtual void selfCalibrate(nQSTAT100::tStatus2& status) = 0;
    // Against an external reference in volts, whose measure is stored as the new reference.
    virtual void adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) = 0;
    virtual void calibrateAI(double reference, nQSTAT100::tStatus2& status) = 0;
    virtual void calibrateAO(nQSTAT100::tStatus2& status) = 0;
    virtual void emptyOperation() {}
    virtual double getCalibrationTemperature() { return 0.0; }

    const tCalibrationAcquisitionSettings& getAcquisitionSettings() const { return mSettings; }
    const tCalibrationRuntimeManagers& getRuntimeManagers() const { return mManagers; }
    // The set-up's managers again, after the calibration manager replaced one of them.
    void setRuntimeManagers(const tCalibrationRuntimeManagers& managers) { mManagers = managers; }
    const nQVELRLP100::tDeviceModelRecord* getModel() const { return mModel; }

  protected:
    tOstrelBoardCalibrator() = default;

    // The five managers, the DAC calibrator and the library are there; else -50004.
    bool _hasParts(nQSTAT100::tStatus2& status) const;
    // The model's AI channel count; a model without an AI record: -50004 and 0.
    uint32_t _aiChannelCount(nQSTAT100::tStatus2& status) const;
    // The AO channels the calibration manages; 0 without an AO record.
    uint32_t _aoChannelCount() const;
    // Appends 0 .. channelCount - 1 to the channel list.
    void _appendChannels(nQSTAT100::tStatus2& status);

    void _writeCaldac(uint32_t address, uint32_t mode, uint32_t bank, uint32_t code,
                      nQSTAT100::tStatus2& status);
    // One code as calibration coefficient {id, group, channel, range, index 0, 1 byte}.
    void _writeCoefficient(uint32_t id, uint32_t group, uint32_t channel, const tScaledRange* range,
                           uint32_t code, nQSTAT100::tStatus2& status);
    // The caldacs of the list trimmed one by one on a bank, each code stored.
    void _calibrateCaldacAndStore(std::span<const uint32_t> addresses, uint32_t mode, uint32_t bank,
                                  iInputReader& reader, double target,
                                  const tScaledRange* coefficientRange,
                                  nQSTAT100::tStatus2& status);
    // One code per channel; false without the parts or the storage.
    bool _allocateCodes(std::vector<uint32_t>& codes, nQSTAT100::tStatus2& status);
    // A search on each caldac of the list for every channel at once, each code stored under
    // the range.
    void _calibrateCaldacsAndStore(std::span<const uint32_t> addresses, iInputReader& reader,
                                   double target, const tScaledRange* range, uint32_t* codes,
                                   nQSTAT100::tStatus2& status);
    // The area selected unless it is already.
    void _selectArea(uint32_t area, nQSTAT100::tStatus2& status);
    // The stored reference (field 14689, two bytes little-endian); 0 on an error.
    int16_t _readReferenceField(nQSTAT100::tStatus2& status);
    void _writeReferenceField(int16_t value, nQSTAT100::tStatus2& status);

    tCalibrationRuntimeManagers mManagers;
    tRefactorDacCalibrator* mDacCalibrator = nullptr;
    tAORefactorSoftwareCalibrationLibrary* mLibrary = nullptr;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    tCalibrationAcquisitionSettings mSettings;
};

}  // namespace nQVELR100
