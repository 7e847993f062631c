/*
 * Turns a raw analog reading into volts with a gain and an offset fetched from the EEPROM. Each
 * scale call attaches a storage manager to the driver handle, opens it, reads both elements and
 * closes it again, so nothing is cached between calls.
 */
#include "qmior/cal/tDravikCalibrationTemperatureDataScalar.h"

#include <bit>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

constexpr uint32_t kAnalogInputGroup = 1;
constexpr uint32_t kUnitVolts = 1;

float readElement(tMIOEEPROMRuntimeManager& storage, uint32_t elementID,
                  nQSTAT100::tStatus2& status) {
    tEEPROMElementAddress element;
    element.elementID = elementID;
    element.group = kAnalogInputGroup;
    element.channel = 0;
    element.range = {{-10, 0, kUnitVolts}, {10, 0, kUnitVolts}};
    element.index = 0;
    const uint32_t word =
        readEEPROMCalibrationElement(storage, kEEPROMReadCalibrationElementNewer, element, status);
    // The EEPROM word holds the bits of a float, not a number to convert: 0x3F800000 becomes 1.0.
    return status.code < 0 ? 0.0f : std::bit_cast<float>(word);
}

}  // namespace

tDravikCalibrationTemperatureDataScalar::~tDravikCalibrationTemperatureDataScalar() {
    mHandle = nullptr;
    mModel = nullptr;
}

double tDravikCalibrationTemperatureDataScalar::scale(double raw, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    tMIOEEPROMRuntimeManager storage;
    storage.attach(mHandle, status);
    storage.open(status);
    const double gain = readElement(storage, kGainElement, status);
    const double offset = readElement(storage, kOffsetElement, status);
    nQSTAT100::tStatus2 closing;
    storage.close(closing);
    mergeStatus(status, closing);
    // With gain 0.0003, offset 0.001 and raw 2000 this gives 0.601 V, or -0.601 V on an inverted
    // model. The value is computed even after an error, so callers must check the status before
    // using it.
    const double volts = gain * raw + offset;
    const bool inverted = mModel != nullptr && mModel->calibration != nullptr &&
                          mModel->calibration->temperatureInversionFlag != 0;
    return inverted ? -volts : volts;
}

}  // namespace nQVELR100
