/*
 * Runs a single part in its own runtime: open builds and starts it, setValue sends it a level, and
 * close sends level 0 before tearing the runtime down. mOpen is set only after every opening step
 * succeeded, so a failed open can leave a runtime held with mOpen still 0. The destructor, or a
 * later open under a clean status, closes such a leftover.
 */
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

tCalPWMRuntimeManager::tCalPWMRuntimeManager(const std::string& host, const nQOBJ100::tGUID& device,
                                             const nQVELRLP100::tDeviceModelRecord* model,
                                             nQSTAT100::tStatus2& status)
    : mDevice(device), mModel(model) {
    if (!keepHostAndEnvironment(host, mHost, mEnvironment, kSourceFile, kHostStorageLine, status))
        return;
    open(status);
}

tCalPWMRuntimeManager::~tCalPWMRuntimeManager() {
    nQSTAT100::tStatus2 dropped;
    close(dropped);
}

void tCalPWMRuntimeManager::open(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr || mModel->calibration == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    // If this close reports an error, create below refuses to run and the open ends there.
    if (mRuntime.holdsRuntime()) close(status);
    if (!mRuntime.create(mHost, status)) return;
    if (!identifyPart(mSettings.identifier, mDevice, tPrimitiveType::kCalibrationPWM, status))
        return;
    mPrimitiveID = mRuntime.addPart(mSettings, mModel->calibration->calibrationPWMSupervisor,
                                    mEnvironment, status);
    // No check is needed after addPart, since start does nothing once the status holds an error.
    mRuntime.start(status);
    if (status.code >= 0) mOpen = 1;
}

void tCalPWMRuntimeManager::setValue(uint32_t value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Checked here because control on a missing runtime returns silently and the caller would take
    // the value as set.
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNotSupported, kSourceFile, kNoRuntimeLine);
        return;
    }
    mRuntime.controlWithWords({mPrimitiveID, kSetValueControl}, {value}, kSourceFile,
                              kNoRuntimeLine, status);
}

void tCalPWMRuntimeManager::close(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime.holdsRuntime()) return;
    if (mOpen != 0) {
        // A status of its own lets the switch-off outcome be merged without deciding whether the
        // teardown below runs.
        nQSTAT100::tStatus2 off;
        setValue(0, off);
        mergeStatus(status, off);
        mOpen = 0;
    }
    static constexpr tCalibrationRuntime::tClosingReports kReports = {
        kSourceFile, kUncommitLine, kUnreserveLine, kDestroyRuntimeLine};
    mRuntime.closeReporting(std::span<const uint32_t>(&mPrimitiveID, 1), kReports, status);
    // Forgotten so that a later open starts without the id of the ended runtime.
    mPrimitiveID = kNoPrimitiveID;
}

}  // namespace nQVELR100
