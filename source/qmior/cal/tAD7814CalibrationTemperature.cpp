#include "qmior/cal/tAD7814CalibrationTemperature.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAD7814CalibrationTemperature, nQCAL100::iCalibrationTemperature)

tAD7814CalibrationTemperature::tAD7814CalibrationTemperature(
    const std::string& host, const nQOBJ100::tGUID& device,
    const nQVELRLP100::tDeviceModelRecord* model, uint32_t simulated, nQSTAT100::tStatus2& status)
    : tDigitalCalibrationTemperature(host, device, model, simulated, kSourceFile, kHostCopyLine,
                                     status) {}

double tAD7814CalibrationTemperature::getTemperature(nQSTAT100::tStatus2& status) {
    return _temperature(*this, kDegreesPerCount, status);
}

uint32_t tAD7814CalibrationTemperature::readRawTemperature(nQSTAT100::tStatus2& status) {
    const uint32_t word = _readWord(status);
    return status.code < 0 ? 0 : extendSign(word, kSignBit);
}

}  // namespace nQVELR100
