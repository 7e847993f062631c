/*
 * Answers the calibration calls from the model's table record, with the driver asked only for its
 * host name. initializeManager stores host, device and model and has to run first; the calibration
 * calls then pass through _isReady, and several also through _offers, which looks up a support
 * flag in the model's calibration record. The session token in mSession is the only state that
 * changes after that, on opening and closing. Failures travel in the status, beside neutral return
 * values.
 */
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"

#include <new>
#include <utility>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

using tCalibration = nQVELRLP100::tModelCalibrationRecord;

QVELRU_DEFINE_CLASS_FRAME(tSimulatedCalibrationManager, tBaseMIOCalibrationManager)

tSimulatedCalibrationManager::tSimulatedCalibrationManager() : mSession(kSourceFile) {}

tSimulatedCalibrationManager::~tSimulatedCalibrationManager() = default;

void tSimulatedCalibrationManager::initializeManager(const nQOBJ100::tGUID& device,
                                                     const nQVELRLP100::tDeviceModelRecord* model,
                                                     nQRTL120::iDriverHandle& driver,
                                                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::string host = driver.getHostName(status);
    if (status.code < 0) return;
    try {
        mHost = std::move(host);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostNameStorageLine);
        return;
    }
    // Reached only once the host name is stored, so a failure above leaves the previous device and
    // model in place.
    mDevice = device;
    mModel = model;
}

// The member pointer selects which flag of the calibration record to test, so one check serves
// both external and self-calibration. A missing model or record counts like a flag of 0: the
// status gets -200445 and the answer is false. A nonzero flag answers true and adds no report.
bool tSimulatedCalibrationManager::_offers(uint32_t tCalibration::*flag,
                                           nQSTAT100::tStatus2& status) const {
    if (!_isReady(status)) return false;
    if (mModel != nullptr && mModel->calibration != nullptr && mModel->calibration->*flag != 0)
        return true;
    setError(status, kErrNotOfferedByModel, kSourceFile, kNotOfferedLine);
    return false;
}

void tSimulatedCalibrationManager::openSession(const tString&, uint32_t& token,
                                               nQSTAT100::tStatus2& status) {
    if (!_offers(&tCalibration::externalCalibrationSupported, status)) return;
    mSession.open(*this, token, status);
}

void tSimulatedCalibrationManager::closeSession(uint32_t, uint32_t& token,
                                                nQSTAT100::tStatus2& status) {
    // The token is closed before the model is asked, so a session does not stay open merely
    // because the flag is 0; the report then follows the close.
    if (!_isReady(status) || !mSession.close(token, status)) return;
    _offers(&tCalibration::externalCalibrationSupported, status);
}

nQCAL100::tCalibrationDate tSimulatedCalibrationManager::getCalibrationDate(
    uint32_t, nQSTAT100::tStatus2& status) {
    // Called for its effect on the status; the empty date is returned either way.
    _isReady(status);
    return {};
}

double tSimulatedCalibrationManager::getCalibrationTemperature(uint32_t,
                                                               nQSTAT100::tStatus2& status) {
    _isReady(status);
    return 0.0;
}

void tSimulatedCalibrationManager::changePassword(const tString&, const tString& next,
                                                  nQSTAT100::tStatus2& status) {
    // The limit is inclusive: a new password of 5 characters passes, one of 6 is reported. Nothing
    // is stored and the current password is not compared.
    if (!_isReady(status) || next.size() <= kPasswordMaxLength) return;
    setError(status, kErrNewPasswordTooLong, kSourceFile, kPasswordTooLongLine);
}

nQCAL100::iCalibrationManager::tString tSimulatedCalibrationManager::getInfoString(
    nQSTAT100::tStatus2& status) {
    _isReady(status);
    return {};
}

void tSimulatedCalibrationManager::setInfoString(const tString&, nQSTAT100::tStatus2& status) {
    _isReady(status);
}

uint32_t tSimulatedCalibrationManager::getInfoStringMaxLength(nQSTAT100::tStatus2& status) {
    return _isReady(status) ? kInfoStringMaxLength : 0;
}

// A query, so a missing calibration record answers false without a report, where selfCalibrate
// would give -200445.
bool tSimulatedCalibrationManager::isSelfCalibrationSupported(nQSTAT100::tStatus2& status) {
    return _isReady(status) && mModel->calibration != nullptr &&
           mModel->calibration->selfCalibrationSupported != 0;
}

void tSimulatedCalibrationManager::selfCalibrate(nQSTAT100::tStatus2& status) {
    _offers(&tCalibration::selfCalibrationSupported, status);
}

uint32_t tSimulatedCalibrationManager::getCalibrationRecordValue(nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mModel->calibration == nullptr) return 0;
    return mModel->calibration->recordValue;
}

void tSimulatedCalibrationManager::restoreCalibration(nQSTAT100::tStatus2& status) {
    // Depends on the external calibration flag, as openSession does, not on the self-calibration
    // one.
    _offers(&tCalibration::externalCalibrationSupported, status);
}

void tSimulatedCalibrationManager::adjustToReference(double, nQSTAT100::tStatus2& status) {
    _offers(&tCalibration::externalCalibrationSupported, status);
}

}  // namespace nQVELR100
