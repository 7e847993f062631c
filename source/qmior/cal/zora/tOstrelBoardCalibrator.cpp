/*
 * Gives board calibrators their common steps: checking the parts, driving caldacs and keeping
 * codes and the reference in the EEPROM. openRuntimes must come first, because the later steps go
 * through the pointers it stores. The searches set a caldac through the DAC calibrator, which
 * judges it by an input reader, and pass each code to _writeCoefficient. After openRuntimes, a
 * step that takes a status does nothing once that holds a negative code, so callers can chain
 * steps.
 */
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"

#include <new>

#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tOstrelBoardCalibrator, nQOBJ100::tObject)

void tOstrelBoardCalibrator::openRuntimes(const tCalibrationRuntimeManagers& managers,
                                          tRefactorDacCalibrator* dacCalibrator,
                                          tAORefactorSoftwareCalibrationLibrary* library,
                                          const nQVELRLP100::tDeviceModelRecord* model,
                                          nQSTAT100::tStatus2&) {
    // The pointers are stored unchecked; _hasParts reports a missing one when a step needs it, and
    // the model is checked apart, where its channel counts are read.
    mManagers = managers;
    mDacCalibrator = dacCalibrator;
    mLibrary = library;
    mModel = model;
}

// An earlier error also gives false, and is kept rather than replaced by the null pointer report.
// Loops call this again on each pass, so a failure stops them.
bool tOstrelBoardCalibrator::_hasParts(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    const auto& m = mManagers;
    if (m.ai != nullptr && m.ao != nullptr && m.caldac != nullptr && m.eeprom != nullptr &&
        m.pwm != nullptr && mDacCalibrator != nullptr && mLibrary != nullptr)
        return true;
    setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
    return false;
}

uint32_t tOstrelBoardCalibrator::_aiChannelCount(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0;
    if (mModel != nullptr && mModel->analogInput != nullptr)
        return mModel->analogInput->channelCount;
    setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
    return 0;
}

// Takes no status: a model without analog output is a normal case here, unlike a missing analog
// input record in _aiChannelCount.
uint32_t tOstrelBoardCalibrator::_aoChannelCount() const {
    if (mModel == nullptr || mModel->analogOutput == nullptr) return 0;
    return mModel->analogOutput->calibrationChannelCount;
}

void tOstrelBoardCalibrator::_appendChannels(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        // Only this line can run out of memory, so a failed allocation adds no channel at all.
        // Existing entries stay: with channelCount 4 an empty list becomes 0, 1, 2, 3, and a
        // second call would append the same four again.
        mSettings.channels.reserve(mSettings.channels.size() + mSettings.channelCount);
        for (uint32_t c = 0; c < mSettings.channelCount; ++c) mSettings.channels.push_back(c);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kChannelStorageLine);
    }
}

void tOstrelBoardCalibrator::_writeCaldac(uint32_t address, uint32_t mode, uint32_t bank,
                                          uint32_t code, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    // The address, mode and bank must be set first, since writeCaldac is given only the code.
    mManagers.caldac->setWriteParameters(address, status, mode, bank);
    mManagers.caldac->writeCaldac(code, status);
}

void tOstrelBoardCalibrator::_writeCoefficient(uint32_t id, uint32_t group, uint32_t channel,
                                               const tScaledRange* range, uint32_t code,
                                               nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    tEEPROMElementAddress element;
    element.elementID = id;
    element.group = group;
    element.channel = channel;
    if (range != nullptr) element.range = *range;
    element.index = 0;
    // One byte is stored, so the code must lie in 0 .. 255, the span of an 8-bit caldac; 256 would
    // be stored as 0.
    const auto byte = static_cast<uint8_t>(code);
    writeEEPROMCalibrationElement(*mManagers.eeprom, element, &byte, 1, status);
}

void tOstrelBoardCalibrator::_calibrateCaldacAndStore(std::span<const uint32_t> addresses,
                                                      uint32_t mode, uint32_t bank,
                                                      iInputReader& reader, double target,
                                                      const tScaledRange* coefficientRange,
                                                      nQSTAT100::tStatus2& status) {
    for (uint32_t address : addresses) {
        if (!_hasParts(status)) return;
        // calibrateCaldac gets no address, so the caldac to search is selected here.
        mManagers.caldac->setWriteParameters(address, status, mode, bank);
        const uint32_t code =
            mDacCalibrator->calibrateCaldac(reader, 0, kCaldacBits, target, status);
        // The caldac's mode and bank become the coefficient's group and channel. A failed search
        // stores nothing, because _writeCoefficient checks the status first.
        _writeCoefficient(address, mode, bank, coefficientRange, code, status);
    }
}

bool tOstrelBoardCalibrator::_allocateCodes(std::vector<uint32_t>& codes,
                                            nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return false;
    try {
        codes.assign(mSettings.channelCount, 0);
        return true;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kCodesStorageLine);
        return false;
    }
}

// codes must hold channelCount entries, as _allocateCodes provides. It is reused for each address,
// so on return it has only the last caldac's codes; the earlier ones are kept just in the EEPROM.
void tOstrelBoardCalibrator::_calibrateCaldacsAndStore(std::span<const uint32_t> addresses,
                                                       iInputReader& reader, double target,
                                                       const tScaledRange* range, uint32_t* codes,
                                                       nQSTAT100::tStatus2& status) {
    const uint32_t n = mSettings.channelCount;
    for (uint32_t address : addresses) {
        if (!_hasParts(status)) return;
        mDacCalibrator->calibrateCaldacs(address, reader, kCaldacBits, target, n, codes, status);
        for (uint32_t c = 0; c < n; ++c)
            _writeCoefficient(address, kAIMode, c, range, codes[c], status);
    }
}

void tOstrelBoardCalibrator::_selectArea(uint32_t area, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    if (mManagers.eeprom->getArea(status) != area) mManagers.eeprom->setArea(area, status);
}

int16_t tOstrelBoardCalibrator::_readReferenceField(nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return 0;
    uint8_t bytes[kReferenceFieldBytes] = {};
    readEEPROMField(*mManagers.eeprom, kEEPROMReadField, kReferenceValueField, bytes,
                    kReferenceFieldBytes, status);
    if (status.code < 0) return 0;
    // The cast restores the sign: bytes 0x34, 0x12 give 0x1234, and 0xFE, 0xFF give 0xFFFE, which
    // is -2.
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

void tOstrelBoardCalibrator::_writeReferenceField(int16_t value, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    // The unsigned word keeps the bit pattern of a negative value: -2 becomes 0xFFFE and is stored
    // as 0xFE, 0xFF, which _readReferenceField turns back into -2.
    const auto word = static_cast<uint16_t>(value);
    const uint8_t bytes[kReferenceFieldBytes] = {static_cast<uint8_t>(word),
                                                 static_cast<uint8_t>(word >> 8)};
    writeEEPROMField(*mManagers.eeprom, kEEPROMWriteField2, kReferenceValueField, bytes,
                     kReferenceFieldBytes, status);
}

}  // namespace nQVELR100
