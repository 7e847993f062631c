/*
 * Implements recording versions of the accessory sequence, scanning master and channel protocols:
 * setters store their arguments, queries return stored fields, and the sequence emits numbered
 * marker operations. Callers pass one status through a chain of calls, and once it is fatal the
 * later methods change nothing and queries give false or zero. The sequence and both protocols
 * report construction and destruction to a mutex-guarded process-wide state, which keeps the live
 * count and can make a chosen construction fail. The master stays outside that count. The testing
 * functions at the end read and arm the same state.
 */
#include <atomic>
#include <mutex>
#include <new>

#include "qobj/tClass.h"
#include "qsig/interfaces.h"
#include "qsig/tAccessoryControlOperationSequence.h"
#include "qsig/tSynchronousScanningMaster.h"
#include "qsig/testing.h"

namespace nQSIG100 {

QOBJ_DEFINE_INTERFACE(iAccessoryControlOperationSequence,
                      "nQSIG100::iAccessoryControlOperationSequence")
QOBJ_DEFINE_INTERFACE(iSynchronousScanningMaster, "nQSIG100::iSynchronousScanningMaster")
QOBJ_DEFINE_INTERFACE(iSynchronousScanningProtocol, "nQSIG100::iSynchronousScanningProtocol")
QOBJ_DEFINE_INTERFACE(iTrackHoldProtocol, "nQSIG100::iTrackHoldProtocol")

namespace {

// Shared by the three counted classes, so a countdown runs across their constructions in whatever
// order they happen. Hold guard for any access to the other fields.
struct tState {
    std::mutex guard;
    int64_t live = 0;
    // Constructions left until the scripted failure; zero means none is armed.
    uint64_t countdown = 0;
    int32_t code = 0;
};

// The local static is built on first use, so an object constructed during static initialisation
// elsewhere still finds a ready mutex.
tState& state() {
    static tState s;
    return s;
}

// Counts a construction; false (with the scripted code) when it is made to fail.
bool constructed(nQSTAT100::tStatus2& status) {
    std::lock_guard guard(state().guard);
    // Counted even when the construction is about to fail: the constructor still returns normally,
    // so the destructor will run and take this one off again.
    ++state().live;
    // The zero test comes first so that an unarmed countdown is not decremented and cannot wrap.
    // Armed with 2, the first construction leaves 1 and succeeds, the second reaches 0 and fails,
    // and later ones succeed because the countdown stays at 0.
    if (state().countdown != 0 && --state().countdown == 0) {
        // An error already in the status is kept rather than replaced, though this construction
        // has still used up the countdown.
        if (status.code >= 0)
            status._allocateImplementationObject(state().code, "qsig", "construction", 0, nullptr);
        return false;
    }
    return true;
}

void destroyed() {
    std::lock_guard guard(state().guard);
    --state().live;
}

}  // namespace

// ---- accessory sequence ---------------------------------------------------------------------

tAccessoryControlOperationSequence::tAccessoryControlOperationSequence(
    nQSTAT100::tStatus2& status) {
    // The result is dropped because the failure travels in the status. The object exists either
    // way, so a caller must check the status before relying on it.
    constructed(status);
}

tAccessoryControlOperationSequence::~tAccessoryControlOperationSequence() { destroyed(); }

// Restarts the numbering, so the next marker carries 1 again. Operations already handed to an
// adder are not touched.
void tAccessoryControlOperationSequence::clear(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mCalls = 0;
}

// Shared by the eight add methods, which differ only in the n they pass, from 0 for trigger
// routing commit to 7 for trigger routing uncommit.
void tAccessoryControlOperationSequence::_mark(uint32_t n, tAdder& adder,
                                               nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // The first value tells which method ran and the second in what order. If scanning start (n =
    // 3) is the second call since a clear, the operation is {0xFFFFFFF3, 2}. A call skipped on a
    // fatal status uses no number.
    adder.add(nQRTL100::tControlOperation{0xFFFFFFF0u + n, ++mCalls}, status);
}

void tAccessoryControlOperationSequence::addTriggerRoutingCommitOperations(
    tAdder& adder, nQSTAT100::tStatus2& status) {
    _mark(0, adder, status);
}
void tAccessoryControlOperationSequence::addScanningCommitOperations(tAdder& adder,
                                                                     nQSTAT100::tStatus2& status) {
    _mark(1, adder, status);
}
void tAccessoryControlOperationSequence::addPreScanningStartOperations(
    tAdder& adder, nQSTAT100::tStatus2& status) {
    _mark(2, adder, status);
}
void tAccessoryControlOperationSequence::addScanningStartOperations(tAdder& adder,
                                                                    nQSTAT100::tStatus2& status) {
    _mark(3, adder, status);
}
void tAccessoryControlOperationSequence::addScanningStopOperations(tAdder& adder,
                                                                   nQSTAT100::tStatus2& status) {
    _mark(4, adder, status);
}
void tAccessoryControlOperationSequence::addPostScanningStopOperations(
    tAdder& adder, nQSTAT100::tStatus2& status) {
    _mark(5, adder, status);
}
void tAccessoryControlOperationSequence::addScanningUncommitOperations(
    tAdder& adder, nQSTAT100::tStatus2& status) {
    _mark(6, adder, status);
}
void tAccessoryControlOperationSequence::addTriggerRoutingUncommitOperations(
    tAdder& adder, nQSTAT100::tStatus2& status) {
    _mark(7, adder, status);
}

// ---- scanning master ------------------------------------------------------------------------

tSynchronousScanningMaster::~tSynchronousScanningMaster() = default;

void tSynchronousScanningMaster::setDeviceGUID(const nQOBJ100::tGUID& device,
                                               nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mDevice = device;
}

void tSynchronousScanningMaster::setAdvanceOutputTerminalAttributeID(uint32_t id,
                                                                     nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mAdvanceOutputTerminalID = id;
}

void tSynchronousScanningMaster::setPulsePolarityAttributeID(uint32_t id,
                                                             nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mPulsePolarityID = id;
}

void tSynchronousScanningMaster::setCommunicationModePins(uint32_t mode,
                                                          const std::u16string& advance,
                                                          const std::u16string& sync,
                                                          const std::u16string& trackAndHold,
                                                          nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // mPins has three entries, so this check keeps the index in range; mode 3 gives -50150 and
    // leaves all pins as they were.
    if (mode > 2) {
        status._allocateImplementationObject(-50150, "qsig", "tSynchronousScanningMaster", 0,
                                             nullptr);
        return;
    }
    try {
        // Copying the strings may run out of memory, so it is done into a local first. The move
        // that follows does not allocate, so a mode holds either its old three pins or the new
        // three, not a mixture.
        tPins pins{advance, sync, trackAndHold};
        mPins[mode] = std::move(pins);
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(-50352, "qsig", "tSynchronousScanningMaster", 0,
                                             nullptr);
    }
}

void tSynchronousScanningMaster::setScanningProtocolPtrVtr(
    const std::vector<tSynchronousScanningProtocol*>& protocols, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    try {
        mProtocols = protocols;
        // Reached only after the copy succeeded, so the counter leaves out calls that failed or
        // were skipped. Setting an equal vector again still counts.
        ++mProtocolVectorsSet;
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(-50352, "qsig", "tSynchronousScanningMaster", 0,
                                             nullptr);
    }
}

// ---- protocols ------------------------------------------------------------------------------

tSynchronousScanningProtocol::tSynchronousScanningProtocol(nQSTAT100::tStatus2& status) {
    // Draws on the same live count and countdown as the other counted classes.
    constructed(status);
}

tSynchronousScanningProtocol::~tSynchronousScanningProtocol() { destroyed(); }

void tSynchronousScanningProtocol::setChannelName(const std::u16string& name,
                                                  nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    try {
        mChannelName = name;
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(-50352, "qsig", "tSynchronousScanningProtocol", 0,
                                             nullptr);
    }
}

void tSynchronousScanningProtocol::setProtocolValue(uint32_t value, nQSTAT100::tStatus2& status) {
    if (!status.isFatal()) mProtocolValue = value;
}

bool tSynchronousScanningProtocol::isShared(nQSTAT100::tStatus2& status) {
    // False also results from a fatal status, so the answer means "not shared" only while the
    // status is good.
    return !status.isFatal() && mShared;
}

bool tSynchronousScanningProtocol::forcesCode269(nQSTAT100::tStatus2& status) {
    return !status.isFatal() && mForces269;
}

void tSynchronousScanningProtocol::setByteOffset(uint32_t offset, nQSTAT100::tStatus2& status) {
    if (!status.isFatal()) mByteOffset = offset;
}

tTrackHoldProtocol::tTrackHoldProtocol(nQSTAT100::tStatus2& status) { constructed(status); }

tTrackHoldProtocol::~tTrackHoldProtocol() { destroyed(); }

double tTrackHoldProtocol::getScanTime(nQSTAT100::tStatus2& status) {
    // The stored time is returned whether or not the protocol is active; callers that care must
    // ask isActive as well.
    return status.isFatal() ? 0.0 : mScanTime;
}

bool tTrackHoldProtocol::isActive(nQSTAT100::tStatus2& status) {
    return !status.isFatal() && mActive;
}

// ---- test controls --------------------------------------------------------------------------

namespace testing {

int64_t liveObjects() {
    std::lock_guard guard(state().guard);
    return state().live;
}

// Replaces any countdown still running. With n = 0 nothing is armed and the code is not used.
void failNthConstruction(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().code = code;
}

// Disarms the scripted failure but leaves the live count alone, since objects still alive will
// decrement it when they are destroyed.
void reset() {
    std::lock_guard guard(state().guard);
    state().countdown = 0;
    state().code = 0;
}

}  // namespace testing
}  // namespace nQSIG100
