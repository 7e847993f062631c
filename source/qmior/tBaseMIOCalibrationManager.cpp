/*
 * Gives calibration managers their shared groundwork: a guarded start-up, a collector that turns a
 * calibration context into an adjustment, and helpers for time, passwords, reference limits,
 * EEPROM fields and session tokens. Start-up looks up the device's model record, keeps it, and
 * hands over to the derived manager; collect later compares the context with that record before it
 * calls the derived adjustToReference. Nearly everything reports through a status passed by
 * reference, where a negative code is an error, and many steps do nothing once one is held, so
 * calls can be chained and checked at the end. The EEPROM helpers turn values into little-endian
 * bytes before one field primitive sends them.
 */
#include "qmior/tBaseMIOCalibrationManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "qexp/tTokenManager.h"
#include "qexp/tValue.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/driverControls.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using B = tBaseMIOCalibrationManager;
using tWide = __int128;

// The fraction counts in units of 2^-64 second, so a full second is one more than 64 bits can hold
// and needs the wide type.
constexpr tWide kOneSecond = static_cast<tWide>(1) << 64;
constexpr tWide kHalfSecond = kOneSecond >> 1;
// A string field holds at most this many UTF-16 units.
constexpr uint32_t kStringFieldUnits = tMIOEEPROMRuntimeManager::kStringFieldUnits;
constexpr uint32_t kDateBytes = 8;
constexpr uint32_t kWordBytes = 4;

// Seconds and fraction as one signed number. Both extremes just fit: INT64_MIN seconds gives
// -2^127, and INT64_MAX seconds with a full fraction gives 2^127 - 1.
tWide wideOf(const tQFWTimeAbsolute& time) {
    return static_cast<tWide>(time.secondsSince1904) * kOneSecond + time.fraction;
}

int sign(tWide value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Shifting rather than copying memory fixes the order as least significant byte first on any host:
// 0x01020304 is stored as 04 03 02 01.
void putWord(uint8_t* bytes, uint32_t value) {
    for (uint32_t i = 0; i < kWordBytes; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Doubles as the gate for readDate and writeDate: false means either an error was already held or
// the length is over 8, and nothing may be sent in either case. A length of 0 passes.
bool checkDateLength(uint32_t length, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (length <= kDateBytes) return true;
    setError(status, kErrNotSupported, B::kSourceFile, B::kDateLengthLine);
    return false;
}

void readDate(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint8_t* buffer, uint32_t length,
              nQSTAT100::tStatus2& status) {
    // The caller's buffer must have room for length bytes; only the upper bound of 8 is checked
    // here.
    if (!checkDateLength(length, status)) return;
    readEEPROMField(storage, code, kCalibrationDateField, buffer, length, status);
}

void writeDate(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field, int64_t seconds,
               uint32_t length, nQSTAT100::tStatus2& status) {
    if (!checkDateLength(length, status)) return;
    uint8_t bytes[kDateBytes];
    // Unsigned bits keep the shifts well defined for times before 1904, which are negative.
    const auto bits = static_cast<uint64_t>(seconds);
    for (uint32_t i = 0; i < kDateBytes; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    // A shorter length keeps the low bytes and drops the high ones: 258 seconds (0x102) with
    // length 2 is stored as 02 01.
    writeEEPROMField(storage, code, field, bytes, length, status);
}

void writeWord(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field, uint32_t word,
               nQSTAT100::tStatus2& status) {
    uint8_t bytes[kWordBytes];
    putWord(bytes, word);
    writeEEPROMField(storage, code, field, bytes, kWordBytes, status);
}

// A context value of type T; a missing one is -50150 and answers the fallback.
template <class T>
T readContextValue(const nQCAL110::tCalibrationContext& context, uint32_t attribute, T fallback,
                   nQSTAT100::tStatus2& status) {
    // An earlier error ends the read at once, so in a run of reads the first failure is the one
    // that stays in the status.
    if (status.code < 0) return fallback;
    const nQVAL100::iValue* held = context.find(attribute);
    if (held == nullptr) {
        setError(status, kErrNotSupported, B::kSourceFile, B::kMissingContextValueLine);
        return fallback;
    }
    nQVAL100::tValue<T> value;
    value.assign(*held, status);
    // After a failed conversion the fallback is returned, not whatever the value object holds.
    return status.code < 0 ? fallback : value.getValue();
}

}  // namespace

// ---- Calibration time ------------------------------------------------------------------------

void roundFixedPointTime(const tQFWTimeAbsolute& maximum, const tQFWTimeAbsolute& minimum,
                         tQFWTimeAbsolute& time, nQSTAT100::tStatus2& status) {
    // The status is not looked at on entry, so the time is rounded even while an error is held.
    const tWide whole = time.secondsSince1904;
    const bool negative = whole < 0;
    // Toward zero first, keeping what was removed.
    tWide truncated = whole;
    tWide removed = time.fraction;
    // The fraction always counts upward from the whole seconds, so a negative time with a fraction
    // lies above its whole part. -1.25 is held as -2 and 0.75: truncating toward zero gives -1,
    // and the removed part is 1 - 0.75 = 0.25.
    if (negative) {
        removed = time.fraction == 0 ? 0 : kOneSecond - time.fraction;
        if (time.fraction != 0) truncated += 1;
    }
    tWide rounded = truncated;
    // Working on the magnitude makes both signs round alike. A tie moves away from zero only when
    // the truncated value is odd: 2.5 stays 2, 3.5 becomes 4, and -1.5 (held as -2 and 0.5)
    // becomes -2.
    if (removed > kHalfSecond || (removed == kHalfSecond && (truncated & 1) != 0))
        rounded += negative ? -1 : 1;
    // Whole seconds against the limits, which may carry a fraction.
    const bool aboveMaximum = rounded > maximum.secondsSince1904;
    // With a minimum of -4.5, held as -5 and 0.5, a result of -5 equals the whole part yet lies
    // below the limit, hence the extra test. The maximum needs none, because a whole number above
    // its whole part is also above the limit itself.
    const bool belowMinimum = rounded < minimum.secondsSince1904 ||
                              (rounded == minimum.secondsSince1904 && minimum.fraction != 0);
    const int inputSign = sign(wideOf(time));
    const int resultSign = sign(rounded);
    // A result of zero has no sign, so -0.25 rounding to 0 is accepted.
    const bool signChanged = inputSign != 0 && resultSign != 0 && inputSign != resultSign;
    if (signChanged || aboveMaximum || belowMinimum) {
        setError(status, kErrTimeOutOfRange, B::kSourceFile, B::kTimeOutOfRangeLine);
        return;
    }
    // The fraction is the first member, the seconds the second.
    time = {0, static_cast<int64_t>(rounded)};
}

int64_t roundTimeToSeconds(const tQFWTimeAbsolute& time) {
    constexpr tQFWTimeAbsolute kMaximum{0, INT64_MAX};
    constexpr tQFWTimeAbsolute kMinimum{0, INT64_MIN};
    tQFWTimeAbsolute rounded = time;
    nQSTAT100::tStatus2 dropped;
    // On failure the copy stays unrounded, so its whole seconds are returned: INT64_MAX seconds
    // with a fraction of 0.5 would round past the limit and answers INT64_MAX.
    roundFixedPointTime(kMaximum, kMinimum, rounded, dropped);
    return rounded.secondsSince1904;
}

int64_t tBaseMIOCalibrationManager::getCurrentCalibrationTime(nQSTAT100::tStatus2&) {
    return roundTimeToSeconds(tHOXSysInfo::getTime());
}

// ---- Password check --------------------------------------------------------------------------

namespace {
// A text whose storage failed is -50352.
bool isUsableText(const nQCAL100::iCalibrationManager::tString& text, nQSTAT100::tStatus2& status) {
    if (!text.isAllocationFailed()) return true;
    setError(status, kErrAllocationFailed, B::kSourceFile, B::kPasswordStorageLine);
    return false;
}
}  // namespace

bool matchesStoredPassword(std::u16string& entered, const std::u16string& stored) {
    // Growing the text can throw std::bad_alloc, which compareStoredPassword catches.
    entered.resize(stored.size(), u'\0');
    return entered == stored;
}

bool checkStoredPassword(tMIOEEPROMRuntimeManager& storage,
                         const nQCAL100::iCalibrationManager::tString& entered, uint32_t area,
                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // Tested before the storage is opened, so an unusable text causes no device access.
    if (!isUsableText(entered, status)) return false;
    // The order matters: the area is selected on the open storage, and the comparison reads from
    // whichever area is selected. An error from either step makes compareStoredPassword return
    // false before it reads.
    storage.open(status);
    storage.setArea(area, status);
    return compareStoredPassword(storage, entered, status);
}

bool compareStoredPassword(tMIOEEPROMRuntimeManager& storage,
                           const nQCAL100::iCalibrationManager::tString& entered,
                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // Repeated here because this function can also be called directly, on storage that is already
    // open.
    if (!isUsableText(entered, status)) return false;
    try {
        // A working copy, because matchesStoredPassword changes the length of its argument.
        std::u16string copy = entered.str();
        for (uint32_t field : {kPasswordField, kSecondPasswordField}) {
            const std::u16string stored =
                storage.readStringField2(field, kStringFieldUnits, status);
            // Leaves before the comparison, so text from a failed read is never matched.
            if (status.code < 0) return false;
            if (matchesStoredPassword(copy, stored)) return true;
        }
        // A mismatch adds no error to the status. The caller has to tell it from a failed read by
        // the status code and report the wrong password itself.
        return false;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, B::kSourceFile, B::kPasswordStorageLine);
        return false;
    }
}

// ---- Reference range -------------------------------------------------------------------------

bool checkReferenceRange(const nQVELRLP100::tDeviceModelRecord* model, double reference,
                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    const nQVELRLP100::tModelReferenceLimits* limits = nullptr;
    // Each link of the chain may be null, and so may the first entry; all of these end in the same
    // error below.
    if (model != nullptr && model->calibration != nullptr &&
        model->calibration->externalReferenceLimits != nullptr)
        limits = model->calibration->externalReferenceLimits[0];
    if (limits == nullptr) {
        setError(status, kErrNullPointer, B::kSourceFile, B::kNoReferenceRangeLine);
        return false;
    }
    // Written so that NaN fails: it lies within no range.
    if (reference >= limits->minimum && reference <= limits->maximum) return true;
    // The report carries the two limits but not the rejected reference.
    nQGLORN_1_0::tGenericStatusDescription description;
    description.addDoubleReportItem(kItemReferenceMinimum, limits->minimum);
    description.addDoubleReportItem(kItemReferenceMaximum, limits->maximum);
    // Merges whatever building the report left in the description's own status before the range
    // error is set.
    mergeStatus(status, description.getOwnStatus());
    setError(status, kErrReferenceOutOfRange, B::kSourceFile, B::kReferenceOutOfRangeLine,
             &description);
    return false;
}

// ---- Calibrator failure ----------------------------------------------------------------------

void mapCalibratorFailure(int32_t replacement, nQSTAT100::tStatus2& status) {
    if (status.code != kErrCalibratorMissedTarget) return;
    // setError does not replace an error already held, so without this clear the old code would
    // stay and the replacement would be lost.
    status.clear();
    setError(status, replacement, B::kSourceFile, B::kCalibratorMissedLine);
}

// ---- EEPROM field functions ------------------------------------------------------------------

void readCalibrationDateField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                              nQSTAT100::tStatus2& status, uint32_t length) {
    // The two date readers differ only in the control code they send; the field is the same.
    readDate(storage, kEEPROMReadField, buffer, length, status);
}

void readCalibrationDateField2(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                               nQSTAT100::tStatus2& status, uint32_t length) {
    readDate(storage, kEEPROMReadField2, buffer, length, status);
}

void writeCalibrationDateField(tMIOEEPROMRuntimeManager& storage, int64_t seconds,
                               nQSTAT100::tStatus2& status, uint32_t length) {
    // Fixed to the calibration date field, whereas writeCalibrationDateField2 lets the caller name
    // the field.
    writeDate(storage, kEEPROMWriteField, kCalibrationDateField, seconds, length, status);
}

void writeCalibrationDateField2(tMIOEEPROMRuntimeManager& storage, uint32_t field, int64_t seconds,
                                nQSTAT100::tStatus2& status, uint32_t length) {
    writeDate(storage, kEEPROMWriteField2, field, seconds, length, status);
}

void readCalibrationTemperatureField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                                     nQSTAT100::tStatus2& status) {
    // Hands back four raw bytes, least significant first as written by writeWord; the caller puts
    // the number together. The buffer must hold all four.
    readEEPROMField(storage, kEEPROMReadField, kCalibrationTemperatureField, buffer, kWordBytes,
                    status);
}

void readCalibrationTemperatureField2(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer,
                                      nQSTAT100::tStatus2& status) {
    readEEPROMField(storage, kEEPROMReadField2, kCalibrationTemperatureField, buffer, kWordBytes,
                    status);
}

void writeCalibrationTemperatureField(tMIOEEPROMRuntimeManager& storage, uint32_t field,
                                      int32_t value, nQSTAT100::tStatus2& status) {
    // The cast keeps the two's complement bits, so -1 is stored as FF FF FF FF and 25 as 19 00 00
    // 00.
    writeWord(storage, kEEPROMWriteField, field, static_cast<uint32_t>(value), status);
}

void writeCalibrationTemperatureField2(tMIOEEPROMRuntimeManager& storage, uint32_t field,
                                       int32_t value, nQSTAT100::tStatus2& status) {
    writeWord(storage, kEEPROMWriteField2, field, static_cast<uint32_t>(value), status);
}

void readSingleField(tMIOEEPROMRuntimeManager& storage, uint8_t* buffer, uint32_t field,
                     nQSTAT100::tStatus2& status) {
    readEEPROMField(storage, kEEPROMReadField2, field, buffer, kWordBytes, status);
}

void writeSingleField(tMIOEEPROMRuntimeManager& storage, uint32_t field, float value,
                      nQSTAT100::tStatus2& status) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // Copies the bit pattern; a cast would convert the number and lose its fraction. With IEEE
    // floats, 1.0 is 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    writeWord(storage, kEEPROMWriteField2, field, bits, status);
}

// ---- Session token ---------------------------------------------------------------------------

bool tSessionToken::open(nQCAL100::iCalibrationManager& manager, uint32_t& token,
                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mToken != 0) {
        setError(status, kErrSessionAlreadyOpen, mSourceFile, kAlreadyOpenLine);
        return false;
    }
    const uint32_t added = nQMAI100::tTokenManager::addPointer(&manager);
    // Zero also marks a closed session in mToken, so it can never serve as a token.
    if (added == 0) {
        setError(status, kErrAllocationFailed, mSourceFile, kNoTokenLine);
        return false;
    }
    // Both copies are written only on success; on every failure the caller's token keeps its
    // value.
    mToken = token = added;
    return true;
}

bool tSessionToken::close(uint32_t& token, nQSTAT100::tStatus2& status) {
    // With an error already held nothing is closed, and the session stays open until a later close
    // or drop.
    if (status.code < 0) return false;
    // The zero test is needed on its own: with no session open, a caller's token of 0 would
    // otherwise equal mToken and pass.
    if (mToken == 0 || token != mToken) {
        setError(status, kErrWrongSessionToken, mSourceFile, kWrongTokenLine);
        return false;
    }
    nQMAI100::tTokenManager::deleteToken(mToken);
    mToken = token = 0;
    return true;
}

// Takes no status, so it works while an error is held, and a second call does nothing. The
// destructor relies on both. The caller's copy of the token is not reset.
void tSessionToken::drop() {
    if (mToken == 0) return;
    nQMAI100::tTokenManager::deleteToken(mToken);
    mToken = 0;
}

// ---- The base ------------------------------------------------------------------------------

QVELRU_DEFINE_CLASS_FRAME(tBaseMIOCalibrationManager, nQCAL110::iCalibrationManager,
                          nQCAL110::iCalibrationDataCollector)

tBaseMIOCalibrationManager::~tBaseMIOCalibrationManager() = default;

void tBaseMIOCalibrationManager::initialize(nQRTL120::iDriverHandle& device,
                                            nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    // Stands before the steps that can fail, so that it spans every return below.
    nQVELX100::tInitializationScope scope(mInit, status);
    const nQVELRLP100::tDeviceModelRecord* model = getDeviceModel(device, status);
    if (status.code < 0) return;
    // Kept before initializeManager runs, so the derived manager can already use getModelRecord
    // and _calibrationRecord there.
    mModel = model;
    const nQOBJ100::tGUID guid = device.getDeviceGUID(status);
    if (status.code < 0) return;
    initializeManager(guid, mModel, device, status);
}

nQOBJ100::tObject* tBaseMIOCalibrationManager::queryInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return nullptr;
    // Classes are told apart by the address of their id word, not by its value. A different class
    // answers null without adding an error.
    if (interfaceClass.getClassIDWord() != &nQCAL110::iCalibrationDataCollector::kClassIDWord)
        return nullptr;
    return static_cast<nQOBJ100::tObject*>(this);
}

void tBaseMIOCalibrationManager::collect(nQCAL110::tCalibrationContext& context,
                                         nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    // If a value is missing, -1 cannot match the adjustment step, so control reaches the setError
    // at the end; that call leaves the missing-value error in place.
    const int32_t kind = readContextValue<int32_t>(context, kContextKindAttribute, -1, status);
    const int32_t step = readContextValue<int32_t>(context, kContextStepAttribute, -1, status);
    const nQVELRLP100::tModelCalibrationRecord* calibration = _calibrationRecord();
    if (calibration != nullptr && kind == static_cast<int32_t>(calibration->contextKind) &&
        step == kAdjustmentStep) {
        const double reference =
            readContextValue<double>(context, kReferenceAttribute, 0.0, status);
        // A failed read of the reference arrives here as 0.0 with the error in the status, so an
        // override has to check the status before it uses the number.
        adjustToReference(reference, status);
        return;
    }
    setError(status, kErrNotOfferedByModel, kSourceFile, kWrongContextLine);
}

// Shared so that the six operations below answer with the same code and report line.
void tBaseMIOCalibrationManager::_unsupported(nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupported, kSourceFile, kUnsupportedOperationLine);
}

void tBaseMIOCalibrationManager::unsupportedOperation1(uint64_t, nQSTAT100::tStatus2& status) {
    _unsupported(status);
}
void tBaseMIOCalibrationManager::unsupportedOperation3(uint64_t, nQSTAT100::tStatus2& status) {
    _unsupported(status);
}
void tBaseMIOCalibrationManager::unsupportedOperation4(uint64_t, nQSTAT100::tStatus2& status) {
    _unsupported(status);
}
void tBaseMIOCalibrationManager::unsupportedOperation6(nQSTAT100::tStatus2& status) {
    _unsupported(status);
}
void tBaseMIOCalibrationManager::unsupportedOperation7(uint64_t, nQSTAT100::tStatus2& status) {
    _unsupported(status);
}
void tBaseMIOCalibrationManager::unsupportedOperation8(uint64_t, nQSTAT100::tStatus2& status) {
    _unsupported(status);
}

// Null has two causes, no model yet or a model without a calibration record, so callers must test
// the result even after initialize.
const nQVELRLP100::tModelCalibrationRecord* tBaseMIOCalibrationManager::_calibrationRecord() const {
    return mModel != nullptr ? mModel->calibration : nullptr;
}

const nQOBJ100::tClass* tBaseMIOCalibrationManager::_findCalibratorClass(
    const char* className, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    int32_t code = 0;
    nQOBJ100::tClass* cls = nullptr;
    try {
        // A null name is looked up as an empty one, so forName is never handed a null pointer.
        cls = nQOBJ100::tClass::forName(className != nullptr ? className : "", code);
    } catch (const std::bad_alloc&) {
        code = kErrAllocationFailed;
    }
    // A null class always leaves an error: when the lookup gave no negative code, kErrWrongClass
    // takes its place. createBoardCalibrator can then return empty without reporting anything
    // itself.
    if (cls == nullptr) _reportCalibratorCode(code < 0 ? code : kErrWrongClass, status);
    return cls;
}

void tBaseMIOCalibrationManager::_reportCalibratorCode(int32_t code, nQSTAT100::tStatus2& status) {
    // createBoardCalibrator calls this after every creation, successful or not, so codes of zero
    // and above are passed over.
    if (code < 0) setError(status, code, kSourceFile, kCalibratorClassLine);
}

}  // namespace nQVELR100
