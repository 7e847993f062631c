/*
 * Runs calibrations of one board and keeps their results in its EEPROM. initializeManager comes
 * first: it clones the driver handle and attaches the storage, while setUpCalibration builds the
 * runtime managers, the library and the calibrator once a calibration needs them. openSession
 * checks the password and leaves the storage open on the external area, adjustToReference does the
 * work, and closeSession stores or drops the result. mResultValid and mAdjustedInSession carry the
 * outcome from the calibration to storeCalibrationResults. Outside a session, operations open and
 * close the storage around themselves.
 */
#include "qmior/dravik/cal/managers/tDravikCalibrationManager.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "qmior/cal/tAD7814CalibrationTemperature.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "qmior/driverControls.h"
#include "qmior/isLocalHost.h"
#include "qmior/runtimeOwners.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using M = tDravikCalibrationManager;
using S = tMIOEEPROMRuntimeManager;
using nQSTAT100::tStatus2;

constexpr uint32_t kSelfArea = S::kSelfCalibrationArea;
constexpr uint32_t kExternalArea = S::kExternalCalibrationArea;
// Converters above this many bits deliver 32-bit samples.
constexpr uint32_t kWideSampleResolution = 16;

// Runs the step while the status is clean; true when it left the status clean.
template <class tStep>
bool opened(tStatus2& status, tStep step) {
    // A step skipped over an earlier error answers false just like one that failed, so a flag set
    // from this answer marks exactly the steps that must be undone.
    if (status.code < 0) return false;
    step(status);
    return status.code >= 0;
}

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tDravikCalibrationManager, tBaseMIOCalibrationManager)

M::tDravikCalibrationManager() : mSession(kSourceFile) {}

M::~tDravikCalibrationManager() {
    // A bracket still held (an adjustment's session never closed, or a control 6 that failed)
    // would lock the board for every later manager: it ends here, while the handle lives. Its
    // outcome has no one to go to; nothing is stored.
    if (mBracketOpen != 0 && mHandle) {
        tStatus2 dropped;
        endCalibration(*mHandle, dropped);
    }
    // The calibrator watches the library, and the library points at the runtime managers.
    mCalibrator.reset();
    mLibrary.reset();
    mDisabler.reset();
    mHandle.reset();
    mAI.reset();
    mStorage.reset();
    mAO.reset();
    mPWM.reset();
    mSession.drop();
}

// Null both without a model and for a model without a calibration record, the two cases that
// initializeManager reports as kErrNotSupported.
const nQVELRLP100::tModelCalibrationRecord* M::_calibration() const {
    return mModel != nullptr ? mModel->calibration : nullptr;
}

// ---- initializeManager and the set-up ------------------------------------------------------

void M::initializeManager(const nQOBJ100::tGUID& device,
                          const nQVELRLP100::tDeviceModelRecord* model,
                          nQRTL120::iDriverHandle& driver, tStatus2& status) {
    if (status.code < 0) return;
    mModel = model;
    mDevice = device;
    mHandle.reset(driver.clone(status));
    if (status.code < 0) return;
    // A null clone under a clean status is turned into an error here, because the disabler just
    // below and nearly everything later dereferences mHandle.
    if (mHandle == nullptr) {
        setError(status, kErrAllocationFailed, kSourceFile, kNoHandleLine);
        return;
    }
    try {
        // The disabler keeps a further clone of the manager's handle.
        mDisabler = std::make_unique<tChildDeviceDisabler>(*mHandle, status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNoHandleLine);
        return;
    }
    if (status.code < 0) return;
    if (!_createStorage(status)) return;
    // Tested last, so the handle, the disabler and the storage already exist when a model without
    // calibration data is reported.
    if (model == nullptr || model->calibration == nullptr)
        setError(status, kErrNotSupported, kSourceFile, kNoModelLine);
}

bool M::_createStorage(tStatus2& status) {
    if (status.code < 0) return false;
    try {
        mStorage = std::make_unique<tMIOEEPROMRuntimeManager>();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
        return false;
    }
    mStorage->attach(mHandle.get(), status);
    return status.code >= 0;
}

// Builds only what is missing, so it can run before each calibration. The order matters: the
// calibrator is initialized with raw pointers to the storage, the three runtime managers and the
// library, so all of these must exist before it.
void M::setUpCalibration(tStatus2& status) {
    if (status.code < 0) return;
    if (!mStorage && !_createStorage(status)) return;
    try {
        if (!mAI) {
            const nQVELRLP100::tModelAIRecord* input =
                mModel != nullptr ? mModel->analogInput : nullptr;
            if (input == nullptr || input->frontEnd == nullptr || input->frontEnd->adc == nullptr) {
                setError(status, kErrNotSupported, kSourceFile, kNoFrontEndLine);
                return;
            }
            mAI = std::make_unique<tAIRuntimeManager>(mHandle.get(), mModel, status);
            // The width is in bytes per sample: a 16-bit converter gets 2, an 18-bit one gets 4.
            mAI->setDataWidth(input->frontEnd->adc->resolution > kWideSampleResolution ? 4 : 2,
                              status);
            if (status.code < 0) return;
        }
        // Storing closes the AO runtime manager for good: a closed one is replaced, and the
        // library is handed the new one before the old goes.
        if (!mAO || !mAO->holdsRuntime()) {
            const std::string host = mHandle->getHostName(status);
            if (status.code < 0) return;
            auto ao = std::make_unique<tAORefactorRuntimeManager>(host, mDevice, mModel, status);
            if (mLibrary) mLibrary->setAORuntimeManager(ao.get());
            mAO = std::move(ao);
            if (status.code < 0) return;
        }
        // Unlike the AO manager, a closed PWM manager is opened again in place, so the pointer
        // handed to the library at its initialization stays good.
        if (!mPWM) {
            const std::string host = mHandle->getHostName(status);
            if (status.code < 0) return;
            mPWM = std::make_unique<tCalPWMRuntimeManager>(host, mDevice, mModel, status);
            if (status.code < 0) return;
        } else if (!mPWM->isOpen()) {
            // Closed by an earlier store.
            mPWM->open(status);
            if (status.code < 0) return;
        }
        if (!mLibrary) mLibrary = std::make_unique<tDravikSWCalibrationLib>();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kSetUpStorageLine);
        return;
    }
    // An existing calibrator is kept even when the AO manager was replaced above: it works through
    // the library, which already has the new pointer.
    if (mCalibrator) return;
    const nQVELRLP100::tModelCalibrationRecord* calibration = _calibration();
    if (calibration == nullptr) {
        setError(status, kErrNotSupported, kSourceFile, kNoModelLine);
        return;
    }
    auto calibrator =
        createBoardCalibrator<tDravikBoardCalibrator>(calibration->boardCalibrator, status);
    if (status.code < 0 || !calibrator) return;
    calibrator->initialize(mStorage.get(), mAI.get(), mAO.get(), mPWM.get(), mLibrary.get(), mModel,
                           status);
    // A calibrator whose initialize failed is made again by the next set-up.
    if (status.code >= 0) mCalibrator = std::move(calibrator);
}

// ---- storage use -------------------------------------------------------------------------

bool M::_sessionHoldsStorage() const { return mSession.isOpen() && mStorage && mStorage->isOpen(); }

// The answer tells who owns the open and must be handed on to _endStorageUse. It is true even when
// the open failed, so a failed open is still followed by a close.
bool M::_beginStorageUse(tStatus2& status) {
    if (_sessionHoldsStorage()) return false;
    mStorage->open(status);
    return true;
}

void M::_endStorageUse(bool ownOpen, bool selectedOtherArea, bool reportClose, tStatus2& status) {
    if (ownOpen) {
        // A fresh status lets the close run after a failed operation too; reportClose then decides
        // whether its outcome reaches the caller.
        tStatus2 scratch;
        mStorage->close(scratch);
        if (reportClose) mergeStatus(status, scratch);
        return;
    }
    // storeCalibrationResults asks the storage for its selected area to decide what to write. Left
    // on the self-calibration area, the session's close would miss the date-only case and leave
    // out the reference value.
    if (selectedOtherArea && _sessionHoldsStorage())
        separateStep(status, [&](tStatus2& s) { mStorage->setArea(kExternalArea, s); });
}

// ---- password and session ------------------------------------------------------------------

bool M::checkPassword(const tString& entered, tStatus2& status) {
    if (status.code < 0) return false;
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return false;
    }
    if (_sessionHoldsStorage()) {
        mStorage->setArea(kExternalArea, status);
        return compareStoredPassword(*mStorage, entered, status);
    }
    const bool accepted = checkStoredPassword(*mStorage, entered, kExternalArea, status);
    separateStep(status, [&](tStatus2& s) { mStorage->close(s); });
    // A match counts only if reading and closing went well; otherwise the answer is false and the
    // status tells why.
    return accepted && status.code >= 0;
}

void M::openSession(const tString& password, uint32_t& token, tStatus2& status) {
    if (!_isReady(status)) return;
    // The password is checked before the session is asked for, so a wrong one changes neither the
    // token nor the flags of a session that is already open.
    const bool accepted = checkPassword(password, status);
    if (status.code < 0) return;
    if (!accepted) {
        setError(status, kErrWrongCalibrationPassword, kSourceFile, kWrongPasswordLine);
        return;
    }
    // A refused second open leaves the open session's results alone.
    if (!mSession.open(*this, token, status)) return;
    // Both flags outlive the previous session. Left set, they would make a session without any
    // adjustment look adjusted, and its close would store the old result again instead of just the
    // date.
    mResultValid = 0;
    mAdjustedInSession = 0;
    mStorage->open(status);
    mStorage->setArea(kExternalArea, status);
}

void M::closeSession(uint32_t action, uint32_t& token, tStatus2& status) {
    if (!_isReady(status) || !mSession.close(token, status)) return;
    // Storing comes before the two closings below. It needs the storage open on the external area,
    // and it opens no calibration bracket of its own, so the one left by adjustToReference must
    // still be held.
    storeCalibrationResults(action, status);
    if (mStorage) separateStep(status, [&](tStatus2& s) { mStorage->close(s); });
    if (mBracketOpen != 0) {
        tStatus2 scratch;
        endCalibration(*mHandle, scratch);
        // The flag stays set when ending the bracket fails, which makes the destructor try once
        // more.
        if (scratch.code >= 0) mBracketOpen = 0;
        mergeStatus(status, scratch);
    }
}

// ---- calibrations ------------------------------------------------------------------------

void M::adjustToReference(double reference, tStatus2& status) {
    // Set before any check, so a refused or failed attempt counts as an adjustment too. With
    // mResultValid at 0, the session's close then writes nothing, not even the date; a later
    // adjustment that succeeds makes the result storable again.
    mAdjustedInSession = 1;
    mResultValid = 0;
    if (!_isReady(status)) return;
    const nQVELRLP100::tModelCalibrationRecord* calibration = _calibration();
    if (calibration == nullptr || calibration->externalReferenceLimits == nullptr ||
        calibration->externalReferenceLimits[0] == nullptr) {
        setError(status, kErrNotSupported, kSourceFile, kNoReferenceRangeLine);
        return;
    }
    if (!checkReferenceRange(mModel, reference, status)) return;
    setUpCalibration(status);
    if (status.code < 0) return;
    // A second adjustment finds the bracket held and works inside it. It is not ended here,
    // because the results are still to be written when the session closes.
    if (mBracketOpen == 0 && opened(status, [&](tStatus2& s) { beginCalibration(*mHandle, s); }))
        mBracketOpen = 1;
    if (status.code < 0) return;
    mCalibrator->adjustToReference(reference, status);
    mapCalibratorFailure(kErrAdjustmentFailed, status);
    if (status.code >= 0) mResultValid = 1;
}

void M::selfCalibrate(tStatus2& status) {
    if (!_isReady(status)) return;
    const std::string host = mHandle->getHostName(status);
    if (!isLocalHost(host, status)) {
        setError(status, kErrNotSupported, kSourceFile, kNotLocalLine);
        return;
    }
    setUpCalibration(status);
    if (status.code < 0) return;
    if (mBracketOpen == 0 && opened(status, [&](tStatus2& s) { beginCalibration(*mHandle, s); }))
        mBracketOpen = 1;
    // From here on there is no early return: a failure travels along in the status, so the storage
    // close and the end of the bracket are still reached.
    const bool ownOpen = status.code >= 0 && _beginStorageUse(status);
    mStorage->setArea(kSelfArea, status);
    if (status.code >= 0) mCalibrator->selfCalibrate(status);
    if (status.code >= 0) mResultValid = 1;
    // With the self-calibration area selected, this writes the date and, if the model has a
    // sensor, the temperature, but no reference value. It must run before the bracket ends below,
    // since it opens none itself.
    storeCalibrationResults(0, status);
    // The close is not reported; a session's area is selected again.
    _endStorageUse(ownOpen, true, false, status);
    mapCalibratorFailure(kErrSelfCalibrationFailed, status);
    if (mBracketOpen != 0) {
        tStatus2 dropped;
        endCalibration(*mHandle, dropped);
        if (dropped.code >= 0) mBracketOpen = 0;
    }
}

// ---- storing -------------------------------------------------------------------------------

void M::_openWrite(tOpenedSteps& steps, bool calibration, bool children, tStatus2& status) {
    if (calibration)
        steps.calibration = opened(status, [&](tStatus2& s) { beginCalibration(*mHandle, s); });
    if (children)
        steps.children = opened(status, [&](tStatus2& s) { mDisabler->disableChildren(s); });
    steps.access = opened(status, [&](tStatus2& s) { beginEEPROMAccess(*mHandle, s); });
    steps.write = opened(status, [&](tStatus2& s) { mStorage->beginWrite(s); });
}

// Runs in the reverse order of _openWrite, so the children come back only after the EEPROM access
// has been ended.
void M::_closeWrite(const tOpenedSteps& steps, tStatus2& status) {
    if (steps.write) separateStep(status, [&](tStatus2& s) { mStorage->endAccess(s); });
    if (steps.access) endEEPROMAccess(*mHandle, status);
    if (steps.children) separateStep(status, [&](tStatus2& s) { mDisabler->enableChildren(s); });
    if (steps.calibration) endCalibration(*mHandle, status);
}

void M::_loadIntoStore(tStatus2& status) {
    const std::string host = mHandle->getHostName(status);
    if (status.code < 0) return;
    tDravikOstrelCalCFGDBLoader::loadCalibrationData(mDevice, host, *mStorage, status);
}

// Each close is a step of its own, so one failure does not leave the other managers open. The
// objects themselves stay; the next setUpCalibration reopens the PWM manager and replaces the AO
// one.
void M::_closeRuntimeManagers(tStatus2& status) {
    if (mPWM) separateStep(status, [&](tStatus2& s) { mPWM->close(s); });
    if (mAI) separateStep(status, [&](tStatus2& s) { mAI->close(s); });
    // Closing an AO runtime manager a second time would be refused.
    if (mAO && mAO->holdsRuntime()) separateStep(status, [&](tStatus2& s) { mAO->close(s); });
}

// An AD7814 is read through its own sensor object, another kind through the calibrator. Without a
// calibrator the answer is 0.0, the value that _readTemperature takes as none stored.
float M::_measureTemperature(tStatus2& status) {
    const nQVELRLP100::tModelCalibrationRecord* calibration = _calibration();
    if (calibration->temperatureSensorKind == nQVELRLP100::kTemperatureSensorAD7814) {
        const std::string host = mHandle->getHostName(status);
        tAD7814CalibrationTemperature sensor(host, mDevice, mModel, 0, status);
        return static_cast<float>(sensor.getTemperature(status));
    }
    return mCalibrator ? mCalibrator->measureTemperature(status) : 0.0f;
}

// Action 0 has three outcomes: the external area without an adjustment gets a new date, a valid
// result is written in full, and anything else, such as a failed adjustment, writes nothing. Other
// actions go straight to closing the runtime managers.
void M::storeCalibrationResults(uint32_t action, tStatus2& status) {
    if (status.code < 0) return;
    if (!mStorage) {
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kNoResultsStorageLine);
        return;
    }
    const int64_t now = getCurrentCalibrationTime(status);
    if (action == 0) {
        const uint32_t area = mStorage->getArea(status);
        if (status.code >= 0 && area == kExternalArea && mAdjustedInSession == 0) {
            // A session without adjustment: only its date.
            writeCalibrationDateField2(*mStorage, kCalibrationDateField, now, status);
            tOpenedSteps steps;
            // Neither a calibration bracket nor disabled children are asked for when the date
            // alone changes; a session without adjustment has not opened a bracket either. The
            // runtime managers are closed at the end of the method.
            _openWrite(steps, false, false, status);
            mStorage->commitWrites(status);
            _closeWrite(steps, status);
        } else if (status.code >= 0 && mResultValid != 0) {
            if (area == kExternalArea && mCalibrator)
                writeSingleField(*mStorage, kReferenceValueField, mCalibrator->getReferenceValue(),
                                 status);
            if (status.code >= 0 && _calibration()->temperatureSensorKind != 0) {
                // The temperature has to be taken before the runtime managers are closed below,
                // because the calibrator's library works through them.
                const float celsius = _measureTemperature(status);
                writeSingleField(*mStorage, kCalibrationTemperatureField, celsius, status);
            }
            writeCalibrationDateField2(*mStorage, kCalibrationDateField, now, status);
            // An error from these closes ends the store before the commit, so the fields prepared
            // above are not committed.
            _closeRuntimeManagers(status);
            if (status.code < 0) return;
            tOpenedSteps steps;
            // No calibration bracket is requested, because mResultValid is set only after
            // adjustToReference or selfCalibrate has made sure that one is held.
            _openWrite(steps, false, true, status);
            mStorage->commitWrites(status);
            // An external adjustment is followed by the same restore step that restoreCalibration
            // runs; a self-calibration goes without it.
            if (status.code >= 0 && mStorage->getArea(status) == kExternalArea)
                mStorage->restore(status);
            _closeWrite(steps, status);
            // The configuration store is refreshed only after the write bracket has closed without
            // error, so a failed write does not reach it. The return then skips the closing at the
            // end, which has already been done.
            if (status.code >= 0) _loadIntoStore(status);
            return;
        }
    }
    _closeRuntimeManagers(status);
}

void M::restoreCalibration(tStatus2& status) {
    if (!_isReady(status)) return;
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return;
    }
    const bool ownOpen = _beginStorageUse(status);
    tOpenedSteps steps;
    // A restore needs no calibration before it, so unlike the storing of results it asks for a
    // calibration bracket of its own.
    _openWrite(steps, true, true, status);
    mStorage->restore(status);
    _closeWrite(steps, status);
    // The loader selects the self-calibration area.
    if (status.code >= 0) _loadIntoStore(status);
    _endStorageUse(ownOpen, true, true, status);
}

// ---- the EEPROM write bracket ------------------------------------------------------------

void M::_writeStringInBracket(uint32_t area, uint32_t field, const tString& value, size_t maxUnits,
                              tStatus2& status) {
    if (value.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kTextStorageLine);
        return;
    }
    try {
        // The value is cut, not refused: with maxUnits 5, "ABCDEFG" is stored as "ABCDE". Copying
        // it before anything is opened means that running out of memory here leaves nothing to
        // undo.
        const std::u16string text = value.str().substr(0, maxUnits);
        const bool ownOpen = _beginStorageUse(status);
        // Area 0 keeps the current selection, which is what setInfoString wants.
        if (area != 0) mStorage->setArea(area, status);
        tOpenedSteps steps;
        _openWrite(steps, true, true, status);
        mStorage->writeStringField(field, text, status);
        _closeWrite(steps, status);
        // Passing false holds only while callers give area 0 or the external area. A caller
        // writing to the self-calibration area would have to ask for the reselection, or an open
        // session would go on with the wrong area.
        _endStorageUse(ownOpen, false, true, status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kTextStorageLine);
    }
}

void M::changePassword(const tString& current, const tString& next, tStatus2& status) {
    if (!_isReady(status)) return;
    // Refused rather than cut like the information string, so the caller is not left with a
    // password other than the one given. Four characters pass, five do not.
    if (next.size() > kPasswordMaxLength) {
        setError(status, kErrNewPasswordTooLong, kSourceFile, kPasswordTooLongLine);
        return;
    }
    // This call also reports missing storage, which is why the write below can use mStorage
    // without a test.
    const bool accepted = checkPassword(current, status);
    if (status.code < 0) return;
    if (!accepted) {
        setError(status, kErrWrongCalibrationPassword, kSourceFile, kWrongPasswordLine);
        return;
    }
    _writeStringInBracket(kExternalArea, kPasswordField, next, kPasswordMaxLength, status);
}

void M::setInfoString(const tString& info, tStatus2& status) {
    if (!_isReady(status)) return;
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return;
    }
    _writeStringInBracket(0, kInformationStringField, info, kInfoStringMaxLength, status);
    // _writeStringInBracket cuts without notice, so the length is compared here: 5 characters
    // pass, 6 are stored as 5 and give the warning.
    if (info.size() > kInfoStringMaxLength)
        setWarning(status, kWarnInfoStringCut, kSourceFile, kInfoStringCutLine);
}

nQCAL100::iCalibrationManager::tString M::getInfoString(tStatus2& status) {
    if (!_isReady(status)) return {};
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return {};
    }
    const bool ownOpen = _beginStorageUse(status);
    std::u16string text;
    try {
        text = mStorage->readStringField2(kInformationStringField, kInfoStringMaxLength, status);
        // The field's text ends at its first NUL.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kTextStorageLine);
    }
    // The storage is released before the status is judged, so a failed read does not leave it
    // open.
    _endStorageUse(ownOpen, false, true, status);
    if (status.code < 0) return {};
    tString answer(text);
    if (answer.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kTextStorageLine);
        return {};
    }
    return answer;
}

// ---- the getters -------------------------------------------------------------------------

int64_t M::_readDate(uint32_t area, int32_t noneCode, tStatus2& status) {
    mStorage->setArea(area, status);
    uint8_t bytes[8] = {};
    readCalibrationDateField2(*mStorage, bytes, status);
    if (status.code < 0) return 0;
    uint64_t bits = 0;
    // The lowest byte comes first whatever the host's byte order: 10 0E followed by six zero bytes
    // gives 0x0E10, that is 3600 seconds.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
    const auto seconds = static_cast<int64_t>(bits);
    // Zero seconds stands for no date stored, and noneCode lets the caller name the area that
    // lacks it.
    if (seconds == 0) setError(status, noneCode, kSourceFile, kNoDateLine);
    return seconds;
}

float M::_readTemperature(uint32_t area, int32_t noneCode, tStatus2& status) {
    mStorage->setArea(area, status);
    uint8_t bytes[4] = {};
    readSingleField(*mStorage, bytes, kCalibrationTemperatureField, status);
    if (status.code < 0) return 0.0f;
    float celsius = 0.0f;
    // The four bytes are taken in the host's own order, unlike the date: on a little-endian host
    // 00 00 C8 41 reads as 25.0.
    std::memcpy(&celsius, bytes, sizeof celsius);
    // Exactly 0.0 stands for none stored.
    if (celsius == 0.0f) setError(status, noneCode, kSourceFile, kNoTemperatureLine);
    return celsius;
}

nQCAL100::tCalibrationDate M::getCalibrationDate(uint32_t which, tStatus2& status) {
    if (!_isReady(status)) return {};
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return {};
    }
    const bool ownOpen = _beginStorageUse(status);
    int64_t seconds = 0;
    if (which == kSelfCalibration)
        seconds = _readDate(kSelfArea, kErrNoSelfCalibrationDate, status);
    else if (which == kExternalCalibration)
        seconds = _readDate(kExternalArea, kErrNoExternalCalibrationDate, status);
    else
        setError(status, kErrNotImplemented, kSourceFile, kWhichLine);
    // Only the self-calibration case moves away from the area an open session relies on, so only
    // it asks for the reselection.
    _endStorageUse(ownOpen, which == kSelfCalibration, true, status);
    return {0, seconds};
}

double M::getCalibrationTemperature(uint32_t which, tStatus2& status) {
    if (!_isReady(status)) return 0.0;
    if (_calibration()->temperatureSensorKind == 0) {
        setError(status, kErrNoTemperatureSensor, kSourceFile, kNoSensorLine);
        return 0.0;
    }
    if (!mStorage) {
        setError(status, kErrNullPointer, kSourceFile, kNoStorageLine);
        return 0.0;
    }
    const bool ownOpen = _beginStorageUse(status);
    float celsius = 0.0f;
    if (which == kSelfCalibration)
        celsius = _readTemperature(kSelfArea, kErrNoSelfCalibrationTemperature, status);
    else if (which == kExternalCalibration)
        celsius = _readTemperature(kExternalArea, kErrNoExternalCalibrationTemperature, status);
    else
        setError(status, kErrNotImplemented, kSourceFile, kWhichLine);
    _endStorageUse(ownOpen, which == kSelfCalibration, true, status);
    // An error from closing the storage also turns the answer into 0.0, even if the temperature
    // itself was read.
    return status.code < 0 ? 0.0 : static_cast<double>(celsius);
}

// ---- simple answers ----------------------------------------------------------------------

uint32_t M::getInfoStringMaxLength(tStatus2& status) {
    // Called just for the error it may leave in the status; the answer does not depend on it.
    _isReady(status);
    return kInfoStringMaxLength;
}

bool M::isSelfCalibrationSupported(tStatus2& status) {
    _isReady(status);
    return true;
}

uint32_t M::getCalibrationRecordValue(tStatus2& status) {
    if (!_isReady(status)) return 0;
    return _calibration()->recordValue;
}

}  // namespace nQVELR100
