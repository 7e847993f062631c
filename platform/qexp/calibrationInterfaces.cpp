// Class-id words, casts and interface classes of the calibration interfaces; the calibration
// context and the token manager.
#include <map>
#include <mutex>
#include <new>

#include "qexp/iCalibrationDataCollector.h"
#include "qexp/iCalibrationManager.h"
#include "qexp/iCalibrationManagerBroker.h"
#include "qexp/iCalibrationStorage.h"
#include "qexp/iCalibrationTemperature.h"
#include "qexp/tCalibrationContext.h"
#include "qexp/tTokenManager.h"
#include "qexp/testing.h"

namespace nQCAL100 {

// Supplies the run-time identity of the calibration interfaces and the two small stores that
// calibration code works with. One store maps attribute ids to value pointers inside a context
// object. The other is process-wide and turns object pointers into non-zero 32-bit tokens under a
// mutex, with the testing functions reading and resetting that same table. Both report lack of
// memory through their return value instead of letting the exception out.
QOBJ_DEFINE_INTERFACE(iCalibrationManager, "nQCAL100::iCalibrationManager")
QOBJ_DEFINE_INTERFACE(iCalibrationManagerBroker, "nQCAL100::iCalibrationManagerBroker")
QOBJ_DEFINE_INTERFACE(iCalibrationTemperature, "nQCAL100::iCalibrationTemperature")

}  // namespace nQCAL100

namespace nQCAL110 {

// The word holds its own address, which is unique in the process, so comparing class ids needs no
// strings.
nQOBJ100::tClassIDWord iCalibrationManager::kClassIDWord = &iCalibrationManager::kClassIDWord;
void* iCalibrationManager::___CPPKRLDynamicCast(const void* classID) {
    // Written out by hand because this interface derives from the nQCAL100 one of the same name,
    // and a cast must be able to reach that base too.
    return nQOBJ100::castThroughBases<iCalibrationManager, nQCAL100::iCalibrationManager>(this,
                                                                                          classID);
}
const nQOBJ100::tClass& iCalibrationManager::getInterfaceClass() {
    // Built on the first call; C++ makes that initialization happen once even when threads race.
    static nQOBJ100::tClassImplementation implementation(
        "nQCAL110::iCalibrationManager", nullptr, nullptr, &kClassIDWord,
        nQOBJ100::tClassImplementation::kByClassIDOnly);
    return *implementation.getClass();
}

QOBJ_DEFINE_INTERFACE(iCalibrationDataCollector, "nQCAL110::iCalibrationDataCollector")
QOBJ_DEFINE_INTERFACE(iCalibrationStorage, "nQCAL110::iCalibrationStorage")

bool tCalibrationContext::set(uint32_t attributeID, nQVAL100::iValue* value) noexcept {
    try {
        // Setting an id again replaces its pointer. Only the pointer is stored, so the value must
        // outlive its use through this context.
        mValues[attributeID] = value;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

nQVAL100::iValue* tCalibrationContext::find(uint32_t attributeID) const noexcept {
    // Null is the answer both for an id never set and for one set to null.
    auto found = mValues.find(attributeID);
    return found == mValues.end() ? nullptr : found->second;
}

}  // namespace nQCAL110

namespace {

struct tTokens {
    std::mutex guard;
    std::map<uint32_t, void*> live;
    uint32_t next = 1;
};

// A function-local static, so the table exists before its first use, even from another file's
// static initializer.
tTokens& tokens() {
    static tTokens instance;
    return instance;
}

}  // namespace

namespace nQMAI100 {

uint32_t tTokenManager::addPointer(void* object) {
    tTokens& t = tokens();
    std::lock_guard lock(t.guard);
    try {
        // After token 4294967295 the counter wraps to 0, which is the failure answer, so numbering
        // resumes at 1.
        if (t.next == 0) t.next = 1;
        // The insertion comes before the increment: if it throws, the counter has not moved and
        // the number goes to the next caller.
        t.live[t.next] = object;
        return t.next++;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void tTokenManager::deleteToken(uint32_t token) {
    tTokens& t = tokens();
    std::lock_guard lock(t.guard);
    // Erasing an unknown token does nothing. The object itself is not deleted.
    t.live.erase(token);
}

}  // namespace nQMAI100

namespace nQEXP200::testing {

// Returns a copy made under the lock, so the caller can walk it while other threads add or delete
// tokens.
std::map<uint32_t, void*> liveTokens() {
    std::lock_guard lock(tokens().guard);
    return tokens().live;
}

void resetTokens() {
    std::lock_guard lock(tokens().guard);
    tokens().live.clear();
    tokens().next = 1;
}

}  // namespace nQEXP200::testing
