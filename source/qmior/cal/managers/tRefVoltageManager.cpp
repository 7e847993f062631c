/*
 * Writes calibration DAC values through controller parts held in a runtime that this object owns.
 * open adds the parts the model has, starts the runtime and then the parts; close stops them, ends
 * the runtime and forgets their ids. An id of kNoPrimitiveID marks a controller as absent, and the
 * other methods go by that. setWriteParameters only stores the address, mode and bank, which apply
 * to each writeCaldac until they are set again.
 */
#include "qmior/cal/managers/tRefVoltageManager.h"

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

// The model may be null here; open is what checks it.
tRefVoltageManager::tRefVoltageManager(const std::string& host, const nQOBJ100::tGUID& device,
                                       const nQVELRLP100::tDeviceModelRecord* model,
                                       nQSTAT100::tStatus2& status)
    : mDevice(device), mModel(model) {
    keepHostAndEnvironment(host, mHost, mEnvironment, kSourceFile, kHostStorageLine, status);
}

tRefVoltageManager::~tRefVoltageManager() {
    nQSTAT100::tStatus2 dropped;
    close(dropped);
}

void tRefVoltageManager::_addController(bool present, tRefVoltageControllerSettings& settings,
                                        tPrimitiveType type, uint32_t& id,
                                        nQSTAT100::tStatus2& status) {
    // When the controller is absent or cannot be identified, the id is left untouched. The
    // calibration record is used below without a test, because open has already checked it.
    if (!present || !identifyPart(settings.identifier, mDevice, type, status)) return;
    id = mRuntime.addPart(settings, mModel->calibration->referenceVoltageSupervisor, mEnvironment,
                          status);
}

void tRefVoltageManager::open(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr || mModel->calibration == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    if (mRuntime.holdsRuntime()) close(status);
    if (!mRuntime.create(mHost, status)) return;
    // A model without the pair (the newer boards) has neither controller.
    const nQVELRLP100::tModelCalibrationLayout* pair = mModel->calibration->olderCalibrationLayout;
    // The pair is tested before its members are read. With neither controller present the ids stay
    // unallocated, the start controls are skipped, and a later writeCaldac reports
    // kErrNotSupported.
    _addController(pair != nullptr && pair->aiController != nullptr, mAISettings,
                   tPrimitiveType::kAIRefVoltageController, mAIControllerID, status);
    _addController(pair != nullptr && pair->aoController != nullptr, mAOSettings,
                   tPrimitiveType::kAORefVoltageController, mAOControllerID, status);
    mRuntime.start(status);
    // Controllers are started only after the runtime that carries them.
    _controlAllocated(mAIControllerID, kStartControl, status);
    _controlAllocated(mAOControllerID, kStartControl, status);
    // Stays 0 if any step left an error; close then ends the runtime without sending stop
    // controls.
    if (status.code >= 0) mOpen = 1;
}

void tRefVoltageManager::close(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime.holdsRuntime()) return;
    if (mOpen != 0) {
        // The stop controls need both the runtime and the ids, so they come before either is given
        // up.
        _controlAllocated(mAIControllerID, kStopControl, status);
        _controlAllocated(mAOControllerID, kStopControl, status);
        mOpen = 0;
    }
    // Both ids are passed, including one that was never allocated.
    const uint32_t ids[] = {mAIControllerID, mAOControllerID};
    mRuntime.close(ids, status);
    // Gone with the runtime: later controls find no controller.
    mAIControllerID = kNoPrimitiveID;
    mAOControllerID = kNoPrimitiveID;
}

void tRefVoltageManager::setWriteParameters(uint32_t address, nQSTAT100::tStatus2& status,
                                            uint32_t mode, uint32_t bank) {
    if (status.code < 0) return;
    // Nothing is sent here. The values also outlast close, so a reopened manager goes on with
    // them.
    mAddress = address;
    mMode = mode;
    mBank = bank;
}

void tRefVoltageManager::writeCaldac(uint32_t value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Before the first setWriteParameters the mode is 0, which selects the AO controller.
    const uint32_t id = mMode == kAIMode ? mAIControllerID : mAOControllerID;
    if (id == kNoPrimitiveID || !mRuntime.holdsRuntime()) {
        setError(status, kErrNotSupported, kSourceFile, kNoControllerLine);
        return;
    }
    // The last four bytes carry nothing.
    mRuntime.controlWithWords({id, kWriteCaldacControl}, {mAddress, mBank, value, 0}, kSourceFile,
                              kBlockLine, status);
}

// An absent controller is skipped and the status left alone, so callers can address both without
// asking which exist; writeCaldac instead treats absence as an error.
void tRefVoltageManager::_controlAllocated(uint32_t id, uint32_t code,
                                           nQSTAT100::tStatus2& status) {
    if (id == kNoPrimitiveID) return;
    mRuntime.control({id, code}, nullptr, nullptr, status);
}

// The second call is made without a check in between, under whatever status the first one left.
void tRefVoltageManager::disableLoading(nQSTAT100::tStatus2& status) {
    disableLoadingFirst(status);
    disableLoadingSecond(status);
}

void tRefVoltageManager::disableLoadingFirst(nQSTAT100::tStatus2& status) {
    _controlAllocated(mAIControllerID, kDisableLoadingControl, status);
}

void tRefVoltageManager::disableLoadingSecond(nQSTAT100::tStatus2& status) {
    _controlAllocated(mAOControllerID, kDisableLoadingControl, status);
}

// Not counted or remembered: no field here records whether loading is enabled, so each call sends
// its controls again.
void tRefVoltageManager::enableLoading(nQSTAT100::tStatus2& status) {
    enableLoadingFirst(status);
    enableLoadingSecond(status);
}

void tRefVoltageManager::enableLoadingFirst(nQSTAT100::tStatus2& status) {
    _controlAllocated(mAIControllerID, kEnableLoadingControl, status);
}

void tRefVoltageManager::enableLoadingSecond(nQSTAT100::tStatus2& status) {
    _controlAllocated(mAOControllerID, kEnableLoadingControl, status);
}

}  // namespace nQVELR100
