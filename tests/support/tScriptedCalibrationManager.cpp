/*
 * Implements a manager whose operations all pass through _call, which journals the call and
 * decides whether it succeeds. On success an operation answers from the script; otherwise it
 * returns a zero or empty value. Script and journal are static because the instances are made by
 * class name, out of the test's reach. The registration resets both, so a test fills in its script
 * after creating the registration.
 */
#include "support/tScriptedCalibrationManager.h"

#include <utility>

namespace nQVELRU_TEST {

namespace {

// The factory and its counterpart below follow the status convention of doing nothing when an
// error is already pending.
nQOBJ100::tObject* createManager(int32_t& status) {
    if (status < 0) return nullptr;
    return new tScriptedCalibrationManager;
}
void destroyManager(nQOBJ100::tObject* object, int32_t& status) {
    if (status < 0) return;
    delete object;
}

// Used for journal text only; the script keeps the full UTF-16 string.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tScriptedCalibrationManager, nQCAL110::iCalibrationManager)

tScriptedCalibrationManager::tScript& tScriptedCalibrationManager::script() {
    static tScript instance;
    return instance;
}

tScriptedCalibrationManager::tScript tScriptedCalibrationManager::everyAnswer() {
    tScript answers;
    // The two halves of each value differ, 0x11111111 over 0x22222222 and 3 over 0x33333333, so a
    // lost or swapped half shows in a comparison.
    answers.date = {0x1111111122222222ull, 0x0000000333333333ll};
    answers.temperature = 23.25;
    answers.info = u"Lab 4";
    // Exactly the length of "Lab 4", so the text just fits.
    answers.infoMaxLength = 5;
    answers.selfCalibrationSupported = true;
    answers.recordValue = 12;
    return answers;
}

tScriptedCalibrationManager::tJournal& tScriptedCalibrationManager::journal() {
    static tJournal instance;
    return instance;
}

// The count lives in the journal, which a new registration sets back to zero. A manager still
// alive at that moment would take it to -1 when destroyed.
tScriptedCalibrationManager::tScriptedCalibrationManager() { ++journal().live; }
tScriptedCalibrationManager::~tScriptedCalibrationManager() { --journal().live; }

bool tScriptedCalibrationManager::_call(const std::string& name, const std::string& argument,
                                        nQSTAT100::tStatus2& status) {
    // Journaled before the status check, so a call arriving with an error is still seen. Date
    // request 1 is entered as "getCalibrationDate 1".
    journal().calls.push_back(argument.empty() ? name : name + " " + argument);
    if (status.code < 0) return false;
    // Looked up by name without the argument: a failure set for "getCalibrationDate" applies to
    // every value of which.
    auto failure = script().failures.find(name);
    if (failure == script().failures.end()) return true;
    status._allocateImplementationObject(failure->second, "test", "tScriptedCalibrationManager", 1,
                                         nullptr);
    return false;
}

void tScriptedCalibrationManager::openSession(const tString&, uint32_t&,
                                              nQSTAT100::tStatus2& status) {
    _call("openSession", "", status);
}
void tScriptedCalibrationManager::closeSession(uint32_t, uint32_t&, nQSTAT100::tStatus2& status) {
    _call("closeSession", "", status);
}
nQCAL100::tCalibrationDate tScriptedCalibrationManager::getCalibrationDate(
    uint32_t which, nQSTAT100::tStatus2& status) {
    return _call("getCalibrationDate", std::to_string(which), status)
               ? script().date
               : nQCAL100::tCalibrationDate{};
}
double tScriptedCalibrationManager::getCalibrationTemperature(uint32_t which,
                                                              nQSTAT100::tStatus2& status) {
    return _call("getCalibrationTemperature", std::to_string(which), status) ? script().temperature
                                                                             : 0.0;
}
void tScriptedCalibrationManager::changePassword(const tString&, const tString&,
                                                 nQSTAT100::tStatus2& status) {
    _call("changePassword", "", status);
}
nQCAL100::iCalibrationManager::tString tScriptedCalibrationManager::getInfoString(
    nQSTAT100::tStatus2& status) {
    return _call("getInfoString", "", status) ? tString(script().info) : tString();
}
void tScriptedCalibrationManager::setInfoString(const tString& info, nQSTAT100::tStatus2& status) {
    // A successful set changes the script itself, so the next getInfoString returns the new text;
    // a failed one leaves the old.
    if (_call("setInfoString", narrow(info.str()), status)) script().info = info.str();
}
uint32_t tScriptedCalibrationManager::getInfoStringMaxLength(nQSTAT100::tStatus2& status) {
    return _call("getInfoStringMaxLength", "", status) ? script().infoMaxLength : 0;
}
bool tScriptedCalibrationManager::isSelfCalibrationSupported(nQSTAT100::tStatus2& status) {
    // _call stands first so that the question is journaled even when the scripted answer is false.
    return _call("isSelfCalibrationSupported", "", status) && script().selfCalibrationSupported;
}
void tScriptedCalibrationManager::selfCalibrate(nQSTAT100::tStatus2& status) {
    _call("selfCalibrate", "", status);
}
uint32_t tScriptedCalibrationManager::getCalibrationRecordValue(nQSTAT100::tStatus2& status) {
    return _call("getCalibrationRecordValue", "", status) ? script().recordValue : 0;
}
void tScriptedCalibrationManager::restoreCalibration(nQSTAT100::tStatus2& status) {
    _call("restoreCalibration", "", status);
}
void tScriptedCalibrationManager::initialize(nQRTL120::iDriverHandle& device,
                                             nQSTAT100::tStatus2& status) {
    // The handle is read before _call, so device and host are recorded even when initialize is
    // scripted to fail. An error from either read stays in status and makes _call return early.
    journal().device = device.getDeviceGUID(status);
    journal().host = device.getHostName(status);
    _call("initialize", "", status);
}

tScriptedManagerRegistration::tScriptedManagerRegistration()
    : mRegistration(tScriptedCalibrationManager::kClassName, &createManager, &destroyManager,
                    &tScriptedCalibrationManager::kClassIDWord) {
    tScriptedCalibrationManager::script() = {};
    tScriptedCalibrationManager::journal() = {};
}

tScriptedManagerRegistration::~tScriptedManagerRegistration() = default;

// The board must have a calibration record, since it is copied here. Both records are copies, so
// the table's own entries stay unchanged.
tModelNamingManager::tModelNamingManager(const nQVELRLP100::tDeviceModelRecord& board,
                                         const char* managerClass)
    : mCalibration(*board.calibration), mRecord(board), mRecords{&mRecord} {
    mCalibration.calibrationManager = managerClass;
    // The copied record still points at the board's calibration; without this line the new manager
    // name would never be found through it.
    mRecord.calibration = &mCalibration;
    // The list is a member because the search may read it until the destructor withdraws it.
    nQVELRLP100::setDeviceModelRecordsForTests(mRecords, 1);
}

tModelNamingManager::~tModelNamingManager() {
    // Sets an empty list instead of restoring an earlier one, so two of these should not overlap.
    nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
}

}  // namespace nQVELRU_TEST
