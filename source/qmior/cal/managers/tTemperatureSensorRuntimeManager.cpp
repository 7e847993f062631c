/*
 * Runs the temperature-sensor part in a private runtime and fetches its raw reading. open creates
 * the runtime, adds the part under the model's supervisor and starts it; readRaw sends one control
 * request to that part; close takes the runtime down. The primitive ID obtained in open links the
 * three, and each returns at once when the status already holds an error.
 */
#include "qmior/cal/managers/tTemperatureSensorRuntimeManager.h"

#include <new>

#include "qmior/primitiveTypeNames.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

namespace {

constexpr uint32_t kEnvironmentKernel = 2;
constexpr uint32_t kReadRequest = 1;
// Two 32-bit words of 4 bytes each, matching the two reads in readRaw.
constexpr uint32_t kAnswerSize = 8;

}  // namespace

tTemperatureSensorRuntimeManager::tTemperatureSensorRuntimeManager(
    const std::string& host, const nQOBJ100::tGUID& device,
    const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status)
    : mDevice(device), mModel(model) {
    try {
        mHost = host;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostCopyLine);
    }
}

tTemperatureSensorRuntimeManager::~tTemperatureSensorRuntimeManager() {
    // A fresh status is needed because close does nothing over an error.
    nQSTAT100::tStatus2 dropped;
    close(dropped);
}

void tTemperatureSensorRuntimeManager::open(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr || mModel->calibration == nullptr ||
        mModel->calibration->temperatureSensorSupervisor == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    // Reopening must release the old runtime first, while its primitive ID is still known.
    if (mRuntime.holdsRuntime()) close(status);
    // A change list left by a failed open goes with the runtime's own close.
    if (mRuntime.holdsChangeList()) mRuntime.close({}, status);
    if (status.code < 0) return;
    nQRTL100::tEnvironmentID environment(kEnvironmentKernel, 0, status);
    if (status.code < 0) return;
    mEnvironment = environment;
    // The copy into the member can run out of memory without throwing, so the member itself is
    // asked.
    if (mEnvironment.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostCopyLine);
        return;
    }
    if (!mRuntime.create(mHost, status)) return;
    // The identifier has to be filled in before addPart, which receives these settings.
    if (!assignPartIdentifier(mSettings.identifier, mDevice,
                              getPrimitiveTypeName(tPrimitiveType::kTemperatureSensor), 0, status))
        return;
    mPrimitiveID = mRuntime.addPart(mSettings, mModel->calibration->temperatureSensorSupervisor,
                                    mEnvironment, status);
    mRuntime.start(status);
    // Set only after a start without error. Cleanup goes by holdsRuntime instead, so a runtime
    // left by a failed open can still be closed.
    if (status.code >= 0) mOpened = 1;
}

uint32_t tTemperatureSensorRuntimeManager::readRaw(uint32_t& second, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNullPointer, kSourceFile, kNoRuntimeLine);
        return 0;
    }
    try {
        nQRTL100::tFixedSizeControlParameterBlock input(4);
        nQRTL100::tFixedSizeControlParameterBlock output(kAnswerSize);
        input.writeU32(kReadRequest, status);
        mRuntime.control({mPrimitiveID, kReadControl}, &input, &output, status);
        uint32_t first = 0, reading = 0;
        output.readU32(first, status);
        output.readU32(reading, status);
        // Checked before the store, so the caller's value stays untouched unless both words were
        // read.
        if (status.code < 0) return 0;
        second = reading;
        return first;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNoRuntimeLine);
        return 0;
    }
}

void tTemperatureSensorRuntimeManager::close(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime.holdsRuntime()) return;
    mOpened = 0;
    static constexpr tCalibrationRuntime::tClosingReports kReports{kSourceFile, kUncommitLine,
                                                                   kUnreserveLine, kDestroyLine};
    // The runtime needs the part's ID to close it, so the ID is reset only afterwards.
    mRuntime.close(std::span<const uint32_t>(&mPrimitiveID, 1), status, kReports);
    mPrimitiveID = kNoPrimitiveID;
}

}  // namespace nQVELR100
