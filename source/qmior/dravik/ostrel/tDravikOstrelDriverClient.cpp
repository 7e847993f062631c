/*
 * Supplies what the shared driver-client frame asks of a Dravik board: its temperature parts, the
 * name of the power-up expert, and the board's self-test. The power-up interface and the expert's
 * name hinge on one capability check, so a board refused the one gets nothing from the other. The
 * self-test makes the child-device disabler on first use and keeps it for later runs. It nests its
 * EEPROM read inside disabling, calibration and access steps, which are undone in reverse order.
 */
#include "qmior/dravik/ostrel/tDravikOstrelDriverClient.h"

#include <new>

#include "qmior/cal/tAD7814CalibrationTemperature.h"
#include "qmior/cal/tDravikCalibrationTemperatureDataScalar.h"
#include "qmior/driverControls.h"
#include "qmior/isLocalHost.h"
#include "qmior/runtimeOwners.h"
#include "qmior/tChildDeviceDisabler.h"
#include "qmior/tRemoteChildDeviceDisabler.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikOstrelDriverClient, tDriverClientFrame, nQRTL120::iDriverClient,
                          nQRTL100::iDriverClientCompatibilityAdapter,
                          nQCAL100::iCalibrationManagerBroker,
                          nQEXP200::iDigitalPowerupStatesAccessor)

tDravikOstrelDriverClient::~tDravikOstrelDriverClient() { mDisabler.reset(); }

std::unique_ptr<iCalibrationTemperatureDataScalar>
tDravikOstrelDriverClient::_makeTemperatureDataScalar() {
    return std::make_unique<tDravikCalibrationTemperatureDataScalar>(_handle(), getModel());
}

uint32_t tDravikOstrelDriverClient::_digitalSensorKind() const {
    return nQVELRLP100::kTemperatureSensorAD7814;
}

std::unique_ptr<nQCAL100::iCalibrationTemperature>
tDravikOstrelDriverClient::_makeDigitalTemperature(const std::string& host,
                                                   nQSTAT100::tStatus2& status) {
    // The simulation answer is folded to 0 or 1, so a value such as 2 is passed on as 1.
    return std::make_unique<tAD7814CalibrationTemperature>(host, getDeviceGUID(), getModel(),
                                                           getSimulated() != 0 ? 1 : 0, status);
}

// A missing model record or a missing static DIO part counts as no support, as does a capability
// outside 1 to 3, such as 0 or 4.
bool tDravikOstrelDriverClient::_offersPowerupStates() const {
    const auto* model = getModel();
    if (model == nullptr || model->staticDIO == nullptr) return false;
    const uint32_t capability = model->staticDIO->powerUpStateCapability;
    return capability >= 1 && capability <= 3;
}

// The flag tells two null answers apart: it is left untouched for a class not handled here, and
// set to true with null when this board has no power-up states.
nQOBJ100::tObject* tDravikOstrelDriverClient::_queryOwnInterface(const nQOBJ100::tClass& requested,
                                                                 bool& answered) {
    if (requested.getClassIDWord() != &nQEXP200::iDigitalPowerupStatesAccessor::kClassIDWord)
        return nullptr;
    answered = true;
    nQOBJ100::tObject* self = this;
    return _offersPowerupStates() ? self : nullptr;
}

void tDravikOstrelDriverClient::getPowerupDeviceExpertClassName(std::string& className,
                                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !_offersPowerupStates()) return;
    // The assignment may need heap storage for the name; a failure becomes a status and does not
    // leave as an exception.
    try {
        className = kPowerupDeviceExpertClassName;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kClassNameStorageLine);
    }
}

void tDravikOstrelDriverClient::_makeDisabler(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mDisabler != nullptr) return;
    // The handle is dereferenced without a test, so callers must have passed _checkHandle first,
    // as selfTest does.
    nQRTL120::iDriverHandle& handle = *_handle();
    const std::string host = _hostName(status);
    const bool local = isLocalHost(host, status);
    // A failed host lookup must stop here, or the choice between the local and the remote disabler
    // would rest on a meaningless answer.
    if (status.code < 0) return;
    try {
        std::unique_ptr<iChildDeviceDisabler> made;
        if (local)
            made = std::make_unique<tChildDeviceDisabler>(handle, status);
        else
            made = std::make_unique<tRemoteChildDeviceDisabler>(handle, status);
        // Made once: only one that came up whole is kept.
        if (status.code >= 0) mDisabler = std::move(made);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
    }
}

void tDravikOstrelDriverClient::selfTest(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || getSimulated() != 0) return;
    if (!_checkHandle(status)) return;
    nQRTL120::iDriverHandle& handle = *_handle();
    tMIOEEPROMRuntimeManager storage;
    _openStorage(storage, status);
    // Outside a write bracket this changes only the primitive's image: the read below sees
    // the word as the part holds it.
    writeIdentityWord(storage, 0, status);
    _makeDisabler(status);
    // After a failure mDisabler may still be null, so this return has to come before the first use
    // of the pointer.
    if (status.code < 0) return;
    mDisabler->disableChildren(status);
    beginCalibration(handle, status);
    beginEEPROMAccess(handle, status);
    storage.beginRead(status);
    uint16_t identity = 0;
    readIdentityWord(storage, identity, status);
    // The closing steps take a status of their own, since the shared one may already hold an error
    // from the read.
    separateStep(status, [&](auto& own) { storage.endAccess(own); });
    endEEPROMAccess(handle, status);
    endCalibration(handle, status);
    separateStep(status, [&](auto& own) { mDisabler->enableChildren(own); });
    separateStep(status, [&](auto& own) { storage.close(own); });
    const auto* model = getModel();
    // The part holds 16 bits, so only the low half of the product id is compared: 0x12345 matches
    // a stored 0x2345. A board without a model record counts as a mismatch.
    if (model == nullptr || identity != (model->productId & 0xFFFF))
        setError(status, kErrForeignIdentity, kSourceFile, kForeignIdentityLine);
}

}  // namespace nQVELR100
