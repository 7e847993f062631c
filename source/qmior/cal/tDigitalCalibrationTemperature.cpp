/*
 * Keeps the board data of a digital thermometer and fetches one word from its sensor part.
 * _readWord builds a manager, then opens, reads and closes it; a failed step makes the following
 * read return 0.
 */
#include "qmior/cal/tDigitalCalibrationTemperature.h"

#include <new>

#include "qmior/cal/managers/tTemperatureSensorRuntimeManager.h"
#include "qmior/status.h"

namespace nQVELR100 {

tDigitalSensorBoard::tDigitalSensorBoard(const std::string& host, const nQOBJ100::tGUID& device,
                                         const nQVELRLP100::tDeviceModelRecord* model,
                                         uint32_t simulated, const char* sourceFile, uint32_t line,
                                         nQSTAT100::tStatus2& status)
    : mDevice(device), mModel(model), mSimulated(simulated) {
    try {
        mHost = host;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, sourceFile, line);
    }
}

uint32_t tDigitalSensorBoard::_readWord(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0;
    // A runtime of its own for every reading.
    tTemperatureSensorRuntimeManager manager(mHost, mDevice, mModel, status);
    manager.open(status);
    uint32_t reading = 0;
    manager.readRaw(reading, status);
    // Closing gets its own status, because close would skip its work over a read error and leave
    // the runtime to the destructor, which drops any report.
    nQSTAT100::tStatus2 closing;
    manager.close(closing);
    mergeStatus(status, closing);
    return status.code < 0 ? 0 : reading;
}

}  // namespace nQVELR100
