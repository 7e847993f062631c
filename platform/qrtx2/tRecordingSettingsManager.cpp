/*
 * Plays the runtime that hands out primitive ids and keeps settings objects, and writes down the
 * calls so that a test can read back what was asked and in what order. An override opens a record
 * with _begin, notes its arguments, and stops on an error already in the status or on a scripted
 * one before mReserved or mAdded change. An id goes through reserve, add, any number of updates,
 * remove and release; a step on an id missing from the set it needs raises kBadPrimitiveID. The
 * class has no lock, so calls on one manager must not overlap.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "qhost/sequence.h"
#include "qrtx2/callJournal.h"
#include "qrtx2/testing.h"

namespace nQRTX220 {

// Holds its own address: no other object in the program shares it, so it identifies the class
// without a table of numbers.
nQOBJ100::tClassIDWord iPrimitiveSettingsManager::kClassIDWord =
    &iPrimitiveSettingsManager::kClassIDWord;

namespace testing {

namespace {
std::atomic<bool> gBookkeeping{true};

// Copies the host name and so may run out of memory; callers keep it inside a try block.
tEnvironment environmentOf(const nQRTL100::tEnvironmentID& environment) {
    return {environment.getKind(), environment.getNumber(), environment.getHostname()};
}

}  // namespace

// Not to be switched while a call runs: _recordSettings and its callers each read the flag, and
// must agree on whether the snapshot lies in the record or in mUnchecked.
void setBookkeeping(bool on) { gBookkeeping = on; }
bool bookkeeping() { return gBookkeeping; }

const char* callName(tCall call) {
    switch (call) {
        case tCall::kReserve:
            return "reservePrimitiveID";
        case tCall::kRelease:
            return "releasePrimitiveID";
        case tCall::kAdd:
            return "addSettings";
        case tCall::kRemove:
            return "removeSettings";
        case tCall::kUpdate:
            return "updateSettings";
        case tCall::kIsRemote:
            return "isRemoteRuntime";
        case tCall::kHostName:
            return "getRuntimeHostName";
        case tCall::kControl:
            return "control";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out a kind added without a name.
    return "?";
}

tRecordingSettingsManager::tRecordingSettingsManager() = default;

// Records the settings' primitive id and a snapshot of them (checked, with the bookkeeping on;
// else one write into storage kept between calls); false, with the failure on record, when the
// snapshot cannot be taken.
bool tRecordingSettingsManager::_recordSettings(nQRTL100::iPrimitiveSettings& settings,
                                                tCallRecord& record, nQSTAT100::tStatus2& status) {
    // A separate status, so that an error from asking for the id does not end up in the caller's.
    nQSTAT100::tStatus2 scratch;
    record.primitiveID = settings.getRuntimePrimitiveID(scratch);
    const bool taken = bookkeeping()
                           ? nQRTL100::takeCheckedSnapshot(settings, record.settings, status)
                           : nQRTL100::takeSnapshot(settings, mUncheckedWriter, mUnchecked, status);
    if (taken) return true;
    record.statusOnExit = status.code;
    return false;
}

tRecordingSettingsManager::~tRecordingSettingsManager() = default;

// A journal that cannot grow loses the entry, never the call: the call goes on with a record
// of its own that no one keeps.
tCallRecord& tRecordingSettingsManager::_begin(tCall call, const nQSTAT100::tStatus2& status) {
    // The reference returned from here points into mCalls or at mUnjournalled, and holds only
    // until the next _begin or clearCalls.
    tCallRecord* kept = &mUnjournalled;
    try {
        if (bookkeeping()) {
            nJournal::makeRoom(mCalls, kRuntimeJournalLimit);
            mCalls.emplace_back();
            kept = &mCalls.back();
        }
    } catch (const std::bad_alloc&) {
    }
    // Wiped before reuse, or fields of the previous unjournalled call, such as its supervisor or
    // input, would show up in this one.
    if (kept == &mUnjournalled) mUnjournalled = tCallRecord();
    tCallRecord& record = *kept;
    record.stamp = nQHOST::nextSequenceStamp();
    record.call = call;
    record.statusOnEntry = status.code;
    // Preset to the entry status, so a path that raises nothing need not write it again.
    record.statusOnExit = status.code;
    return record;
}

// The first error wins: with -5 already in the status, a later kBadPrimitiveID changes nothing and
// the record's exit status reads -5.
void tRecordingSettingsManager::_fail(tCallRecord& record, int32_t code,
                                      nQSTAT100::tStatus2& status) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qrtx2", "qrtx2", 0, nullptr);
    record.statusOnExit = status.code;
}

bool tRecordingSettingsManager::_outOfStorage(tCallRecord& record, nQSTAT100::tStatus2& status) {
    _fail(record, kStorageFailed, status);
    return false;
}

// A kind that fails every time is answered first, so its one-shot countdown stands still
// meanwhile. Callers test the entry status before asking, so a call that arrives with an error
// uses up no count either.
bool tRecordingSettingsManager::_injected(tCall call, tCallRecord& record,
                                          nQSTAT100::tStatus2& status) {
    auto every = mFailEvery.find(call);
    if (every != mFailEvery.end() && every->second != 0) {
        _fail(record, every->second, status);
        return true;
    }
    auto at = mFailAt.find(call);
    // Set to 2, the countdown goes to 1 on the first call, which passes, and to 0 on the second,
    // which fails. At 0 it is disarmed and is not decremented again, which would wrap the unsigned
    // value.
    if (at != mFailAt.end() && at->second != 0 && --at->second == 0) {
        _fail(record, mFailAtCode[call], status);
        return true;
    }
    return false;
}

uint32_t tRecordingSettingsManager::reservePrimitiveID(nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kReserve, status);
    if (status.code < 0 || _injected(tCall::kReserve, record, status)) return 0xFFFFFFFF;
    const uint32_t id = mNextID;
    try {
        // Inserted before mNextID moves on, so a failed insertion uses up no id and the next
        // reserve hands out the same number.
        mReserved.insert(id);
    } catch (const std::bad_alloc&) {
        _outOfStorage(record, status);
        return 0xFFFFFFFF;
    }
    ++mNextID;
    record.primitiveID = id;
    return id;
}

void tRecordingSettingsManager::releasePrimitiveID(uint32_t primitiveID,
                                                   nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kRelease, status);
    record.primitiveID = primitiveID;
    if (status.code < 0 || _injected(tCall::kRelease, record, status)) return;
    // Erasing doubles as the check: an id never reserved, or released before, erases nothing and
    // is an error.
    if (mReserved.erase(primitiveID) == 0) _fail(record, kBadPrimitiveID, status);
}

void tRecordingSettingsManager::addSettings(nQRTL100::iPrimitiveSettings& settings,
                                            const char* supervisorClassName,
                                            const nQRTL100::tEnvironmentID& environment,
                                            nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kAdd, status);
    try {
        // The arguments are noted before the entry status is looked at, so the journal shows them
        // even for a call that is refused. A null class name is stored as an empty string.
        record.supervisor = supervisorClassName != nullptr ? supervisorClassName : "";
        record.environment = environmentOf(environment);
        if (status.code < 0) return;
        if (!_recordSettings(settings, record, status)) return;
        if (_injected(tCall::kAdd, record, status)) return;
        // Each id needs a reservation and can be added once; changing settings already added goes
        // through updateSettings.
        if (mReserved.count(record.primitiveID) == 0 || mAdded.count(record.primitiveID) != 0) {
            _fail(record, kBadPrimitiveID, status);
            return;
        }
        tAddedSettings added{record.supervisor, record.environment,
                             bookkeeping() ? record.settings : mUnchecked};
        // Read before the move below empties the snapshot, and added to the total only after the
        // insertion, so a failed insertion counts no bytes.
        const std::size_t bytes = added.snapshot.bytes.size();
        mAdded.emplace(record.primitiveID, std::move(added));
        mSettingsBytes += bytes;
    } catch (const std::bad_alloc&) {
        _outOfStorage(record, status);
    }
}

void tRecordingSettingsManager::removeSettings(uint32_t primitiveID,
                                               const nQRTL100::tEnvironmentID& environment,
                                               nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kRemove, status);
    record.primitiveID = primitiveID;
    try {
        record.environment = environmentOf(environment);
    } catch (const std::bad_alloc&) {
        // Only the journal misses the host name.
    }
    if (status.code < 0 || _injected(tCall::kRemove, record, status)) return;
    // The reservation stays: after reserve, add and remove of id 1, it can be added again until it
    // is released.
    if (mAdded.erase(primitiveID) == 0) _fail(record, kBadPrimitiveID, status);
}

void tRecordingSettingsManager::updateSettings(nQRTL100::iPrimitiveSettings& settings,
                                               const nQRTL100::tEnvironmentID& environment,
                                               uint32_t linksModified,
                                               nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kUpdate, status);
    record.linksModified = linksModified;
    try {
        record.environment = environmentOf(environment);
        if (status.code < 0) return;
        if (!_recordSettings(settings, record, status)) return;
        if (_injected(tCall::kUpdate, record, status)) return;
        auto added = mAdded.find(record.primitiveID);
        if (added == mAdded.end()) {
            _fail(record, kBadPrimitiveID, status);
            return;
        }
        if (!bookkeeping()) {
            // In place, so that a warm update allocates nothing.
            nQRTL100::tSettingsSnapshot& kept = added->second.snapshot;
            kept.bytes.assign(mUnchecked.bytes.begin(), mUnchecked.bytes.end());
            // No tape is carried over from mUnchecked, so an older one must not stay beside the
            // new bytes.
            kept.tape.clear();
            kept.className.assign(mUnchecked.className);
            kept.primitiveID = mUnchecked.primitiveID;
            added->second.environment = record.environment;
            mSettingsBytes += kept.bytes.size();
            return;
        }
        // Both copies are made before the stored entry is touched. If one runs out of memory, the
        // entry still has its old environment and snapshot together.
        tEnvironment newEnvironment = record.environment;
        nQRTL100::tSettingsSnapshot newSnapshot = record.settings;
        added->second.environment = std::move(newEnvironment);
        added->second.snapshot = std::move(newSnapshot);
        // The total grows with each write instead of following the stored size: an add of 40 bytes
        // and an update of 40 make 80. It is read from the record because newSnapshot has been
        // moved from.
        mSettingsBytes += record.settings.bytes.size();
    } catch (const std::bad_alloc&) {
        _outOfStorage(record, status);
    }
}

// Also answers 0 on failure, so the status has to be read to tell that from a scripted 0.
uint32_t tRecordingSettingsManager::isRemoteRuntime(nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kIsRemote, status);
    if (status.code < 0 || _injected(tCall::kIsRemote, record, status)) return 0;
    return mRemote;
}

void tRecordingSettingsManager::getRuntimeHostName(std::u16string& host,
                                                   nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kHostName, status);
    if (status.code < 0 || _injected(tCall::kHostName, record, status)) return;
    try {
        // Written only on success; after an error the caller's string keeps its content.
        host = mHost;
    } catch (const std::bad_alloc&) {
        _outOfStorage(record, status);
    }
}

// The id is not compared with mReserved or mAdded: a control for an unknown id is journalled and
// succeeds, and its output block is written only if a script matches.
void tRecordingSettingsManager::control(const nQRTL100::tControlOperation& operation,
                                        nQRTL100::iControlParameterBlock* input,
                                        nQRTL100::iControlParameterBlock* output,
                                        nQSTAT100::tStatus2& status) {
    tCallRecord& record = _begin(tCall::kControl, status);
    record.primitiveID = operation.primitiveID;
    record.controlCode = operation.code;
    try {
        if (input != nullptr && input->getBufferPtr() != nullptr)
            record.input.assign(input->getBufferPtr(),
                                input->getBufferPtr() + input->getCapacity());
    } catch (const std::bad_alloc&) {
        // Only the journal misses the input block.
    }
    if (output != nullptr) record.outputCapacity = output->getCapacity();
    if (status.code < 0 || _injected(tCall::kControl, record, status)) return;
    auto scripted = mControlOutputs.find({operation.primitiveID, operation.code});
    // Copies the smaller of script and block: 8 scripted bytes into a block of 4 give the first 4,
    // while 4 into a block of 8 leave the last 4 as they were.
    if (scripted != mControlOutputs.end() && output != nullptr && output->getBufferPtr() != nullptr)
        std::memcpy(output->getBufferPtr(), scripted->second.data(),
                    std::min<std::size_t>(scripted->second.size(), output->getCapacity()));
}

std::vector<tCall> tRecordingSettingsManager::callKinds() const {
    std::vector<tCall> kinds;
    for (const auto& record : mCalls) kinds.push_back(record.call);
    return kinds;
}

// Counts from now and replaces an earlier script for the same kind; nth 0 disarms it.
void tRecordingSettingsManager::failCall(tCall call, uint64_t nth, int32_t code) {
    mFailAt[call] = nth;
    mFailAtCode[call] = code;
}

void tRecordingSettingsManager::failEveryCall(tCall call, int32_t code) { mFailEvery[call] = code; }

void tRecordingSettingsManager::setRemote(uint32_t answer, std::u16string host) {
    mRemote = answer;
    mHost = std::move(host);
}

// One answer per pair of id and code. It is not used up by a control, and a second script for the
// pair replaces it.
void tRecordingSettingsManager::setControlOutput(uint32_t primitiveID, uint32_t code,
                                                 std::vector<uint8_t> bytes) {
    mControlOutputs[{primitiveID, code}] = std::move(bytes);
}

}  // namespace testing
}  // namespace nQRTX220
