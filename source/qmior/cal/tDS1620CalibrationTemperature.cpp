#include "qmior/cal/tDS1620CalibrationTemperature.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDS1620CalibrationTemperature, nQCAL100::iCalibrationTemperature)

tDS1620CalibrationTemperature::tDS1620CalibrationTemperature(
    const std::string& host, const nQOBJ100::tGUID& device,
    const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated, nQSTAT100::tStatus2& status)
    : tDigitalCalibrationTemperature(host, device, model, simulated, kSourceFile, kHostCopyLine,
                                     status) {}

double tDS1620CalibrationTemperature::getTemperature(nQSTAT100::tStatus2& status) {
    return _temperature(*this, kDegreesPerCount, status);
}

uint32_t tDS1620CalibrationTemperature::readRawTemperature(nQSTAT100::tStatus2& status) {
    return _readWord(status);
}

}  // namespace nQVELR100
