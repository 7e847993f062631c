/*
 * Adjusts a board against an external reference, self-calibrates it, restores its calibration, and
 * keeps the matching dates, temperatures, password and information text in its EEPROM.
 * setUpCalibration builds or reopens the runtime managers on demand, and closeRuntimeManagers
 * closes them without destroying them, so operations can follow one another. An external
 * adjustment runs through openSession, adjustToReference and closeSession; mAdjusted and
 * mResultValid carry its outcome to storeCalibrationResults, which selfCalibrate uses too. An open
 * session keeps the EEPROM storage open, while outside a session an operation opens and closes it
 * itself. Closing steps run under a status of their own, so an earlier failure does not skip them.
 */
#include "qmior/zora/ostrel/tOstrelCalibrationManager.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/tDS1620CalibrationTemperature.h"
#include "qmior/cal/tLM50CalibrationTemperature.h"
#include "qmior/driverControls.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qmior/isLocalHost.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using M = tOstrelCalibrationManager;
using S = tMIOEEPROMRuntimeManager;
namespace T = nQVELRLP100;

constexpr uint32_t kSelfArea = S::kSelfCalibrationArea;
constexpr uint32_t kExternalArea = S::kExternalCalibrationArea;
constexpr uint32_t kWordBytes = 4;
// Passed to _endStorageUse it means that no area is selected before the storage closes; inside a
// session the remembered area is put back regardless.
constexpr uint32_t kNoArea = 0;  // none selected at the end of a use outside a session
constexpr double kLM50VoltsAtZero = 0.5;
constexpr double kLM50DegreesPerVolt = 100.0;

// Runs a closing step under a scratch status merged into the caller's.
template <class tStep>
void closing(nQSTAT100::tStatus2& status, tStep&& step) {
    // The scratch status starts as success, so the step runs even when the caller's status already
    // holds an error that would make status-checking calls return at once.
    nQSTAT100::tStatus2 scratch;
    step(scratch);
    mergeStatus(status, scratch);
}

// Returns true once the object exists, even if its constructor left an error in a status passed
// among args. Callers that hand the status to the constructor must therefore test it again
// afterwards. On an incoming error or a failed allocation the slot keeps what it held.
template <class tObject, class... tArgs>
bool create(std::unique_ptr<tObject>& slot, nQSTAT100::tStatus2& status, tArgs&&... args) {
    if (status.code < 0) return false;
    try {
        slot = std::make_unique<tObject>(std::forward<tArgs>(args)...);
        return true;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, M::kSourceFile, M::kSetUpStorageLine);
        return false;
    }
}

// Assembles the stored date with the lowest byte first, whatever the host's byte order: bytes
// 0x10, 0x27 and then zeros give 0x2710, which is 10000 seconds. The buffer must hold at least
// kDateBytes bytes.
int64_t secondsOf(const uint8_t* bytes) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < M::kDateBytes; ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return static_cast<int64_t>(value);
}

// Copies four bytes in the host's own byte order; memcpy avoids an unaligned read from the byte
// buffer.
uint32_t wordOf(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, kWordBytes);
    return value;
}

// The boards whose EEPROM layout is marked with every stored calibration: the " yld" lines
// (PCI-Z820, PCI-Z822) and the " ylp" lines (PCI-Z840, PXI-Z840, PCI-Z850, PXI-Z850).
bool marksLayout(const T::tDeviceModelRecord* model) {
    // Without a model record the answer is false, so storeCalibrationResults leaves the layout
    // bytes alone.
    return model != nullptr && (model->generationTag == T::kGenerationTagYld ||
                                model->generationTag == T::kGenerationTagYlp);
}

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tOstrelCalibrationManager, tBaseMIOCalibrationManager)

tOstrelCalibrationManager::tOstrelCalibrationManager() : mSession(kSourceFile) {}

tOstrelCalibrationManager::~tOstrelCalibrationManager() {
    // The session ends first, so that its storage closes with the others.
    mSession.drop();
    // A destructor has no caller to report to, so failures while closing are collected here and
    // dropped.
    nQSTAT100::tStatus2 dropped;
    closeRuntimeManagers(dropped);
    // A bracket still held would lock the board for every later manager: it ends with its
    // token while the handle lives, its outcome dropped; nothing is stored.
    if (mBracketOpen != 0 && mDriver != nullptr) {
        nQSTAT100::tStatus2 bracket;
        endCalibrationWithToken(*mDriver, mBracketToken, bracket);
    }
    // mAI and mStorage were given the raw pointer held by mDriver, so they are destroyed before
    // the handle.
    mAI.reset();
    mStorage.reset();
    mAO.reset();
    mCaldacs.reset();
    mPWM.reset();
    mDriver.reset();
    mDacCalibrator.reset();
    mLibrary.reset();
    mCalibrator.reset();
}

// ---- set-up ----------------------------------------------------------------------------------

void tOstrelCalibrationManager::initializeManager(const nQOBJ100::tGUID& device,
                                                  const nQVELRLP100::tDeviceModelRecord* model,
                                                  nQRTL120::iDriverHandle& driver,
                                                  nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mModel = model;
    mDevice = device;
    // The manager keeps its own clone, so the caller's handle need not outlive this call. The
    // runtime managers receive raw pointers to the clone.
    mDriver.reset(driver.clone(status));
    if (status.code < 0) return;
    if (mDriver == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoDriverLine);
        return;
    }
    std::string host = mDriver->getHostName(status);
    if (status.code < 0) return;
    try {
        mHost = std::move(host);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
        return;
    }
    // The managers of a previous device are discarded; setUpCalibration makes new ones for the new
    // host, device and model on the next operation. Only the storage is made at once, because
    // password and query methods use it without that set-up.
    mAI.reset();
    mAO.reset();
    mCaldacs.reset();
    mPWM.reset();
    if (create(mStorage, status)) mStorage->attach(mDriver.get(), status);
}

// The pointers are borrowed and stay owned by this manager; an entry is null while its manager has
// not been created.
tCalibrationRuntimeManagers tOstrelCalibrationManager::getRuntimeManagers() const {
    return {mAI.get(), mAO.get(), mCaldacs.get(), mStorage.get(), mPWM.get()};
}

// Must run after a manager is replaced and before the old object is destroyed, since the library
// and the calibrator keep the pointers they were given.
void tOstrelCalibrationManager::_shareRuntimeManagers() {
    if (mLibrary != nullptr) mLibrary->setRuntimeManagers(getRuntimeManagers());
    if (mCalibrator != nullptr) mCalibrator->setRuntimeManagers(getRuntimeManagers());
}

// Each part is made only if it is missing, so every operation can call this first. The order
// matters: the DAC calibrator takes the pointer to mCaldacs, and the board calibrator comes last
// because it is opened with all the others. A failure part way leaves the finished parts in place
// for the next call.
void tOstrelCalibrationManager::setUpCalibration(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    if (mDriver == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoDriverLine);
        return;
    }
    if (mStorage == nullptr) {
        if (!create(mStorage, status)) return;
        mStorage->attach(mDriver.get(), status);
        if (status.code < 0) return;
    }
    if (mAI == nullptr) {
        if (!create(mAI, status, mDriver.get(), mModel, status)) return;
        const T::tModelAIRecord* ai = mModel != nullptr ? mModel->analogInput : nullptr;
        // An ADC of more than 16 bits needs the wider data width: 18 bits gives 4, while 16 bits
        // gives 2. A model lacking any record on the way to the ADC also gets 2.
        const bool wide = ai != nullptr && ai->frontEnd != nullptr &&
                          ai->frontEnd->adc != nullptr && ai->frontEnd->adc->resolution > 16;
        mAI->setDataWidth(wide ? 4 : 2, status);
        if (status.code < 0) return;
    }
    // A closed AO manager cannot open again: a fresh one takes its place in the list. The old
    // one goes only once the library and the calibrator no longer hold it, and stays when no
    // fresh one could be made.
    if (mAO == nullptr || !mAO->holdsRuntime()) {
        std::unique_ptr<tAORefactorRuntimeManager> fresh;
        if (!create(fresh, status, mHost, mDevice, mModel, status)) return;
        // After the swap the new manager is in mAO and fresh holds the old one, which
        // fresh.reset() destroys once the new pointers have been handed out. The status is tested
        // only after that, so an error from the constructor cannot leave the exchange half done.
        mAO.swap(fresh);
        _shareRuntimeManagers();
        fresh.reset();
        if (status.code < 0) return;
    }
    if (mPWM == nullptr) {
        if (!create(mPWM, status, mHost, mDevice, mModel, status)) return;
    } else if (!mPWM->holdsRuntime()) {
        // Unlike the AO manager, a closed PWM manager is opened again in place, so the pointers
        // held elsewhere stay valid.
        mPWM->open(status);
    }
    if (status.code < 0) return;
    if (mLibrary == nullptr && !create(mLibrary, status)) return;
    if (mCaldacs == nullptr && !create(mCaldacs, status, mHost, mDevice, mModel, status)) return;
    if (mDacCalibrator == nullptr &&
        !create(mDacCalibrator, status, mCaldacs.get(), kDacSettleMilliseconds))
        return;
    // Covers the managers made above after the AO exchange, and a library that has just been
    // created and holds no pointers yet.
    _shareRuntimeManagers();
    // A calibrator from an earlier call has just received the current pointers, so its runtimes
    // are not opened a second time.
    if (mCalibrator != nullptr || status.code < 0) return;
    const T::tModelCalibrationRecord* record = _calibrationRecord();
    mCalibrator = createBoardCalibrator<tOstrelBoardCalibrator>(
        record != nullptr ? record->boardCalibrator : nullptr, status);
    if (mCalibrator == nullptr) return;
    mCalibrator->openRuntimes(getRuntimeManagers(), mDacCalibrator.get(), mLibrary.get(), mModel,
                              status);
}

void tOstrelCalibrationManager::closeRuntimeManagers(nQSTAT100::tStatus2& status) {
    // An open session goes on using the storage, so it is left open here. closeSession ends the
    // session before it stores, which lets the same call close the storage then.
    if (mStorage != nullptr && !mSession.isOpen())
        closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->close(s); });
    if (mCaldacs != nullptr) closing(status, [&](nQSTAT100::tStatus2& s) { mCaldacs->close(s); });
    if (mAI != nullptr) closing(status, [&](nQSTAT100::tStatus2& s) { mAI->close(s); });
    // One already closed has nothing to close.
    if (mAO != nullptr && mAO->holdsRuntime())
        closing(status, [&](nQSTAT100::tStatus2& s) { mAO->close(s); });
    if (mPWM != nullptr) closing(status, [&](nQSTAT100::tStatus2& s) { mPWM->close(s); });
}

// ---- storage use -----------------------------------------------------------------------------

bool tOstrelCalibrationManager::_hasStorage(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mStorage != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kStorageLine);
    return false;
}

// Inside a session the storage is already open and only its selected area is remembered; outside
// one it is opened here. Pair it with _endStorageUse, which needs the returned record to undo the
// right thing.
tOstrelCalibrationManager::tStorageUse tOstrelCalibrationManager::_beginStorageUse(
    nQSTAT100::tStatus2& status) {
    tStorageUse use;
    if (!_hasStorage(status)) return use;
    use.inSession = mSession.isOpen();
    if (use.inSession)
        use.area = mStorage->getArea(status);
    else
        mStorage->open(status);
    return use;
}

void tOstrelCalibrationManager::_endStorageUse(const tStorageUse& use, uint32_t area,
                                               nQSTAT100::tStatus2& status) {
    if (mStorage == nullptr) return;
    // Inside a session the remembered area wins over the argument: if the external area was
    // selected and a query read the self area, the external one is selected again. Outside a
    // session the caller's area is selected before the close, unless it is kNoArea.
    if (use.inSession || area != kNoArea)
        closing(status, [&](nQSTAT100::tStatus2& s) {
            mStorage->setArea(use.inSession ? use.area : area, s);
        });
    if (!use.inSession) closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->close(s); });
}

bool tOstrelCalibrationManager::checkPassword(const tString& entered, nQSTAT100::tStatus2& status) {
    if (!_hasStorage(status)) return false;
    if (!mSession.isOpen()) return checkStoredPassword(*mStorage, entered, kSelfArea, status);
    // An open session's storage is used as it stands.
    mStorage->setArea(kSelfArea, status);
    return compareStoredPassword(*mStorage, entered, status);
}

// ---- sessions --------------------------------------------------------------------------------

void tOstrelCalibrationManager::openSession(const tString& password, uint32_t& token,
                                            nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    // Read before anything else happens, because a refused password must close the managers only
    // when no session is using them.
    const bool open = mSession.isOpen();
    // The open session's adjustment stays to be stored at its close.
    if (!open) mAdjusted = 0;
    setUpCalibration(status);
    if (status.code < 0) return;
    const bool accepted = checkPassword(password, status);
    if (status.code < 0) return;
    if (accepted) {
        // With a session open: -224628, that session and its set-up untouched.
        mSession.open(*this, token, status);
        return;
    }
    // Undoes the set-up made above for this attempt. With a session already open the managers
    // belong to that session and stay as they are.
    if (!open) closeRuntimeManagers(status);
    setError(status, kErrWrongCalibrationPassword, kSourceFile, kWrongPasswordLine);
}

void tOstrelCalibrationManager::closeSession(uint32_t action, uint32_t& token,
                                             nQSTAT100::tStatus2& status) {
    // A token that the session does not accept ends the call here, with nothing stored and the
    // bracket still held.
    if (!_isReady(status) || !mSession.close(token, status)) return;
    // Action 0 stores the results and any other value discards them. The call is made in both
    // cases, because it also turns caldac loading back on and closes the managers.
    closing(status, [&](nQSTAT100::tStatus2& s) { storeCalibrationResults(action, 1, s); });
    if (mBracketOpen == 0 || mDriver == nullptr) return;
    // The bracket is ended under a fresh status, so a failure to store cannot keep the board
    // locked. mBracketOpen is cleared only on success, which leaves the token for the destructor
    // to try again.
    nQSTAT100::tStatus2 bracket;
    endCalibrationWithToken(*mDriver, mBracketToken, bracket);
    if (bracket.code >= 0) mBracketOpen = 0;
    mergeStatus(status, bracket);
}

// ---- calibrations ----------------------------------------------------------------------------

void tOstrelCalibrationManager::adjustToReference(double reference, nQSTAT100::tStatus2& status) {
    // Both flags change before any check. An attempt that fails, even for a reference out of
    // range, still counts as an adjustment without a valid result, so closing the session then
    // writes neither values nor a date.
    mAdjusted = 1;
    mResultValid = 0;
    if (!_isReady(status) || !checkReferenceRange(mModel, reference, status)) return;
    setUpCalibration(status);
    if (status.code < 0) return;
    // The first adjustment of a session opens the bracket; its token closes it at the end.
    if (mBracketOpen == 0) {
        const int32_t token = beginCalibrationWithToken(*mDriver, status);
        if (status.code < 0) return;
        mBracketOpen = 1;
        mBracketToken = token;
    }
    mCaldacs->open(status);
    // Loading stays disabled after this method returns, across further adjustments, until
    // storeCalibrationResults enables it at the session's close.
    mCaldacs->disableLoading(status);
    if (status.code >= 0) mCalibrator->adjustToReference(reference, status);
    mapCalibratorFailure(kErrAdjustmentFailed, status);
    if (status.code >= 0) mResultValid = 1;
}

void tOstrelCalibrationManager::selfCalibrate(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    if (!isLocalHost(mHost, status)) {
        setError(status, kErrNotSupported, kSourceFile, kNotLocalLine);
        return;
    }
    setUpCalibration(status);
    if (status.code < 0) return;
    const tStorageUse use = _beginStorageUse(status);
    if (status.code < 0) return;
    mCaldacs->open(status);
    mCaldacs->disableLoading(status);
    const int32_t token = beginCalibrationWithToken(*mDriver, status);
    // Remembers that the bracket was really opened. The status may turn to an error later, yet the
    // token must still be ended in that case.
    const bool bracket = status.code >= 0;
    if (status.code >= 0) mCalibrator->selfCalibrate(status);
    mapCalibratorFailure(kErrSelfCalibrationFailed, status);
    if (status.code >= 0) mResultValid = 1;
    // Failures of storing and of closing the bracket are reported, the first one first.
    closing(status, [&](nQSTAT100::tStatus2& s) { storeCalibrationResults(0, 0, s); });
    // There is no _endStorageUse here: outside a session storeCalibrationResults has already
    // closed the storage. Inside one the storage is still open, and only the session's area has to
    // be put back.
    if (use.inSession)
        closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->setArea(use.area, s); });
    if (!bracket) return;
    nQSTAT100::tStatus2 closed;
    endCalibrationWithToken(*mDriver, token, closed);
    // A bracket that would not close stays the manager's, to be closed by closeSession or at
    // the manager's end, unless it holds an adjustment's already.
    if (closed.code < 0 && mBracketOpen == 0) {
        mBracketOpen = 1;
        mBracketToken = token;
    }
    mergeStatus(status, closed);
}

// ---- results ---------------------------------------------------------------------------------

uint32_t tOstrelCalibrationManager::_sensorKind() const {
    const T::tModelCalibrationRecord* record = _calibrationRecord();
    return record != nullptr ? record->temperatureSensorKind : 0;
}

// Every kind other than the DS1620 is read as an LM50, so callers must rule out kind 0 first. The
// LM50 path samples through mAI, so it has to run before the managers are closed.
int32_t tOstrelCalibrationManager::_readRawTemperature(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (_sensorKind() == T::kTemperatureSensorDS1620) {
        tDS1620CalibrationTemperature sensor(mHost, mDevice, mModel, 0, status);
        return static_cast<int32_t>(sensor.readRawTemperature(status));
    }
    if (mScalar == nullptr && !create(mScalar, status, mModel)) return 0;
    tLM50CalibrationTemperature sensor(*mDriver, mModel, mScalar.get(), 0, status);
    sensor.setAIRuntimeManager(mAI.get());
    const double mean = sensor.readRawTemperature(status);
    // The sensor only borrows mAI, so the pointer is taken back before the sensor goes out of
    // scope.
    sensor.setAIRuntimeManager(nullptr);
    if (status.code < 0) return 0;
    // Rounds the mean to the nearest count, with halves going up: 1234.5 becomes 1235 and -2.5
    // becomes -2.
    return static_cast<int32_t>(std::floor(mean + 0.5));
}

// Chooses among three outcomes. A non-zero action writes nothing. Action 0 at the close of a
// session without an adjustment writes the date alone. Otherwise a valid result is stored with
// date and temperature, and copyToSelfArea 1 also carries these into the self area. In all three
// cases caldac loading is enabled and the managers are closed at the end.
void tOstrelCalibrationManager::storeCalibrationResults(uint32_t action, uint32_t copyToSelfArea,
                                                        nQSTAT100::tStatus2& status) {
    if (mStorage == nullptr) return;
    tMIOEEPROMRuntimeManager& storage = *mStorage;
    const int64_t now = status.code < 0 ? 0 : getCurrentCalibrationTime(status);
    if (action != 0) {
        // Nothing kept.
    } else if (copyToSelfArea == 1 && mAdjusted == 0) {
        // A session without adjustment: its date only, into the external area.
        if (storage.getArea(status) != kExternalArea) storage.setArea(kExternalArea, status);
        storage.beginWrite(status);
        writeCalibrationDateField(storage, now, status, kDateBytes);
        // The write access is released even when the date could not be written, and only then is
        // the self area selected again.
        closing(status, [&](nQSTAT100::tStatus2& s) { storage.endAccess(s); });
        closing(status, [&](nQSTAT100::tStatus2& s) { storage.setArea(kSelfArea, s); });
    } else if (mResultValid != 0) {
        // Into the image ahead of the write bracket; the commit below takes them to the part.
        if (marksLayout(mModel)) {
            setEEPROMByte(storage, kLayoutByteAddress, 0, status);
            setEEPROMByte(storage, kLayoutMarkAddress, kLayoutMark, status);
        }
        // Into the area the calibrator selected.
        if (_sensorKind() != 0) {
            const int32_t raw = _readRawTemperature(status);
            writeCalibrationTemperatureField2(storage, kCalibrationTemperatureField, raw, status);
        }
        storage.beginWrite(status);
        writeCalibrationDateField2(storage, kCalibrationDateField, now, status, kDateBytes);
        // The commit comes before the copy below, which reads the date and temperature back from
        // the external area instead of reusing now and the raw reading.
        storage.commitWrites(status);
        if (copyToSelfArea == 1) {
            storage.restore(status);
            storage.setArea(kExternalArea, status);
            // Zeroed so that a failed read leaves no undefined bytes for secondsOf and wordOf,
            // which run before the status is looked at again.
            uint8_t date[8] = {};
            uint8_t temperature[kWordBytes] = {};
            readCalibrationDateField2(storage, date, status, kDateBytes);
            readCalibrationTemperatureField2(storage, temperature, status);
            storage.setArea(kSelfArea, status);
            writeCalibrationDateField(storage, secondsOf(date), status, kDateBytes);
            writeCalibrationTemperatureField(storage, kCalibrationTemperatureField,
                                             static_cast<int32_t>(wordOf(temperature)), status);
        }
        closing(status, [&](nQSTAT100::tStatus2& s) { storage.endAccess(s); });
    }
    if (mCaldacs != nullptr)
        closing(status, [&](nQSTAT100::tStatus2& s) { mCaldacs->enableLoading(s); });
    // Comes last because the steps above still need the storage and the caldacs open. The managers
    // remain allocated for the next setUpCalibration.
    closing(status, [&](nQSTAT100::tStatus2& s) { closeRuntimeManagers(s); });
}

// After the storage's restore, the external area's date and temperature are copied into the self
// area, so that they match the restored calibration. Caldac loading is disabled throughout, and
// the closing steps run even if a read or write fails.
void tOstrelCalibrationManager::restoreCalibration(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    setUpCalibration(status);
    if (status.code < 0) return;
    mCaldacs->open(status);
    mCaldacs->disableLoading(status);
    const tStorageUse use = _beginStorageUse(status);
    tMIOEEPROMRuntimeManager& storage = *mStorage;
    storage.beginWrite(status);
    storage.restore(status);
    // The storage has one selected area at a time, so both fields are read into local buffers
    // before the self area is selected for writing.
    storage.setArea(kExternalArea, status);
    uint8_t date[8] = {};
    uint8_t temperature[kWordBytes] = {};
    readCalibrationDateField(storage, date, status, kDateBytes);
    readCalibrationTemperatureField(storage, temperature, status);
    storage.setArea(kSelfArea, status);
    writeCalibrationDateField(storage, secondsOf(date), status, kDateBytes);
    writeCalibrationTemperatureField(storage, kCalibrationTemperatureField,
                                     static_cast<int32_t>(wordOf(temperature)), status);
    closing(status, [&](nQSTAT100::tStatus2& s) { storage.endAccess(s); });
    // kNoArea because the self area is already selected; inside a session the area that was
    // selected before the restore comes back.
    _endStorageUse(use, kNoArea, status);
    closing(status, [&](nQSTAT100::tStatus2& s) { mCaldacs->enableLoading(s); });
    closing(status, [&](nQSTAT100::tStatus2& s) { closeRuntimeManagers(s); });
}

// ---- queries ---------------------------------------------------------------------------------

uint64_t tOstrelCalibrationManager::_readStoredValue(uint32_t which, const int32_t (&noneCodes)[2],
                                                     uint32_t line, bool date,
                                                     nQSTAT100::tStatus2& status) {
    const tStorageUse use = _beginStorageUse(status);
    uint64_t value = 0;
    if (which == kSelfCalibration || which == kExternalCalibration) {
        mStorage->setArea(which == kSelfCalibration ? kSelfArea : kExternalArea, status);
        uint8_t bytes[8] = {};
        if (date)
            readCalibrationDateField2(*mStorage, bytes, status, kDateBytes);
        else
            readCalibrationTemperatureField2(*mStorage, bytes, status);
        // A date takes up to eight bytes and a temperature four, so the result is 64 bits wide;
        // the temperature caller narrows it again without loss.
        value = status.code < 0 ? 0
                : date          ? static_cast<uint64_t>(secondsOf(bytes))
                                : wordOf(bytes);
        // 0 is what a board without a stored value holds.
        if (value == 0) setError(status, noneCodes[which], kSourceFile, line);
    } else {
        setError(status, kErrWrongWhich, kSourceFile, kWhichLine);
    }
    _endStorageUse(use, kSelfArea, status);
    return status.code < 0 ? 0 : value;
}

nQCAL100::tCalibrationDate tOstrelCalibrationManager::getCalibrationDate(
    uint32_t which, nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || !_hasStorage(status)) return {};
    static constexpr int32_t kNone[2] = {kErrNoSelfDate, kErrNoExternalDate};
    const uint64_t seconds = _readStoredValue(which, kNone, kNoDateLine, true, status);
    if (status.code < 0) return {};
    return {0, static_cast<int64_t>(seconds)};
}

// Turns the stored raw reading into degrees by the sensor's kind. For the DS1620 only the low nine
// bits count, the width of its reading. For the LM50 the model's scaling gives volts: 0.75 V is
// (0.75 - 0.5) * 100 = 25 degrees.
double tOstrelCalibrationManager::_degreesOf(uint32_t raw, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0.0;
    if (_sensorKind() == T::kTemperatureSensorDS1620)
        return static_cast<int32_t>(tDS1620CalibrationTemperature::countOf(raw & 0x1FF)) *
               tDS1620CalibrationTemperature::kDegreesPerCount;
    tZ88xCalibrationTemperatureDataScalar scalar(mModel);
    const double volts = scalar.scale(static_cast<int32_t>(raw), status);
    return (volts - kLM50VoltsAtZero) * kLM50DegreesPerVolt;
}

double tOstrelCalibrationManager::getCalibrationTemperature(uint32_t which,
                                                            nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return 0.0;
    // Checked before the storage is touched, so a board without a sensor gets its own error and
    // not the one for a missing stored value.
    if (_sensorKind() == 0) {
        setError(status, kErrNoTemperatureSensor, kSourceFile, kNoSensorLine);
        return 0.0;
    }
    if (!_hasStorage(status)) return 0.0;
    static constexpr int32_t kNone[2] = {kErrNoSelfTemperature, kErrNoExternalTemperature};
    const auto raw =
        static_cast<uint32_t>(_readStoredValue(which, kNone, kNoTemperatureLine, false, status));
    const double degrees = _degreesOf(raw, status);
    return status.code < 0 ? 0.0 : degrees;
}

void tOstrelCalibrationManager::changePassword(const tString& current, const tString& next,
                                               nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || !_hasStorage(status)) return;
    const tStorageUse use = _beginStorageUse(status);
    mStorage->setArea(kExternalArea, status);
    // The length is checked before the current password, so a new password that is too long is
    // refused without a comparison or a write.
    if (status.code >= 0 && next.size() > kPasswordMaxLength) {
        setError(status, kErrNewPasswordTooLong, kSourceFile, kPasswordTooLongLine);
        if (!use.inSession) closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->close(s); });
        return;
    }
    const bool accepted = checkPassword(current, status);
    if (accepted) {
        mStorage->beginWrite(status);
        // The exception is caught inside the write access, so that endAccess below still releases
        // it when memory runs out.
        try {
            mStorage->writeStringField(kPasswordField, next.str(), status);
        } catch (const std::bad_alloc&) {
            setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
        }
        closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->endAccess(s); });
    } else {
        setError(status, kErrWrongCalibrationPassword, kSourceFile, kWrongPasswordLine);
    }
    _endStorageUse(use, kSelfArea, status);
}

// No area is selected here, so the text is read with the storage as it stands. Inside a session
// the storage is neither opened nor closed.
nQCAL100::iCalibrationManager::tString tOstrelCalibrationManager::getInfoString(
    nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || !_hasStorage(status)) return {};
    const bool inSession = mSession.isOpen();
    if (!inSession) mStorage->open(status);
    std::u16string text =
        mStorage->readStringField2(kInformationStringField, kInfoStringMaxLength, status);
    if (!inSession) closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->close(s); });
    if (status.code < 0) return {};
    // The field's text ends at its first NUL.
    const size_t end = text.find(u'\0');
    // Cuts off the unused rest of the field: four characters followed by NULs become a string of
    // length 4. A text that fills the field has no NUL and is kept whole.
    if (end != std::u16string::npos) text.resize(end);
    return tString(std::move(text));
}

void tOstrelCalibrationManager::setInfoString(const tString& info, nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || !_hasStorage(status)) return;
    const bool inSession = mSession.isOpen();
    if (!inSession) mStorage->open(status);
    mStorage->beginWrite(status);
    try {
        mStorage->writeStringField(kInformationStringField, info.str(), status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
    }
    closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->endAccess(s); });
    if (!inSession) closing(status, [&](nQSTAT100::tStatus2& s) { mStorage->close(s); });
    // Text over the limit earns a warning, where changePassword refuses an overlong password with
    // an error. It is set only on a status of exactly 0, so an earlier error or warning is kept.
    if (info.size() > kInfoStringMaxLength && status.code == 0)
        setWarning(status, kWarnInfoStringCut, kSourceFile, kInfoCutLine);
}

uint32_t tOstrelCalibrationManager::getInfoStringMaxLength(nQSTAT100::tStatus2& status) {
    // Also 0 when the manager is not ready, so callers should look at the status before using the
    // length.
    return _isReady(status) ? kInfoStringMaxLength : 0;
}

bool tOstrelCalibrationManager::isSelfCalibrationSupported(nQSTAT100::tStatus2& status) {
    // Tells only that the manager is ready. selfCalibrate can still refuse, as it does when the
    // board's host is not the local one.
    return _isReady(status);
}

uint32_t tOstrelCalibrationManager::getCalibrationRecordValue(nQSTAT100::tStatus2& status) {
    const T::tModelCalibrationRecord* record = _calibrationRecord();
    // A model without a calibration record gives 0 and sets no error here.
    if (!_isReady(status) || record == nullptr) return 0;
    return record->recordValue;
}

}  // namespace nQVELR100
