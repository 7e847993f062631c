// Runtimes and change lists: in-process objects that host simulated parts by supervisor class
// name, check every settings object they are handed by reading it back, and journal each call.
#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "qhost/sequence.h"
#include "qrtl/hostedPart.h"
#include "qrtl/iRuntime.h"

namespace nQRTL100::detail {

// Keeps the first error and ignores codes that are not negative, so callers can report a failure
// without looking at the status before.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code < 0 || code >= 0) return;
    status._allocateImplementationObject(code, "qrtl", "qrtl", 0, nullptr);
}

}  // namespace nQRTL100::detail

namespace {

using nQRTL100::detail::fail;
using nQRTL100::detail::kRuntimeMisused;
using nQRTL100::detail::kUnknownSupervisor;
namespace R = nQRTL100::testing;
using nQRTL100::testing::tRuntimeCall;
using nQRTL100::testing::tRuntimeCallRecord;
using nQSTAT100::tStatus2;

constexpr int32_t kAllocationFailed = -50352;

struct tFailure {
    uint64_t countdown = 0;
    int32_t error = 0;
};

class tRuntime;
class tChangeList;

// State shared by the runtimes, the change lists and the test hooks below. The two sets hold plain
// pointers and own nothing: constructors enter an object, destructors take it out, and
// destroyTracked accepts only what it finds here.
struct tRuntimes {
    std::set<tRuntime*> runtimes;
    std::set<tChangeList*> changeLists;
    uint32_t runtimeSerial = 0;
    uint32_t changeListSerial = 0;
    std::vector<tRuntimeCallRecord> calls;
    std::map<tRuntimeCall, tFailure> failures;
    std::map<std::pair<uint32_t, uint32_t>, tFailure> controlFailures;  // (primitive, code)
    // Keyed by control code alone, so an answer serves that code for parts of all runtimes.
    std::map<uint32_t, std::vector<uint8_t>> answers;
    bool allowGeneric = false;
};

tRuntimes& runtimes() {
    static tRuntimes instance;
    return instance;
}

// Counts one call and tells whether it is the one to fail. A countdown of 2 gives false and drops
// to 1, then gives true and drops to 0. Zero means disarmed, and testing for it first keeps the
// unsigned value from wrapping.
bool due(tFailure& failure) { return failure.countdown != 0 && --failure.countdown == 0; }

// Journals a call; the record is found again by index, as hosted parts may journal too.
class tJournalEntry {
  public:
    // The status is held by reference so that the destructor can record the code the call ends
    // with; it has to outlive the entry. When the journal cannot grow, mIndex stays SIZE_MAX and
    // the call goes on without a record.
    tJournalEntry(tRuntimeCall call, uint32_t runtime, uint32_t changeList, const tStatus2& status)
        : mStatus(status) {
        auto& calls = runtimes().calls;
        try {
            calls.emplace_back();
            mIndex = calls.size() - 1;
            tRuntimeCallRecord& r = calls.back();
            r.stamp = nQHOST::nextSequenceStamp();
            r.call = call;
            r.runtime = runtime;
            r.changeList = changeList;
            r.statusOnEntry = status.code;
        } catch (const std::bad_alloc&) {
        }
    }
    ~tJournalEntry() {
        if (tRuntimeCallRecord* r = get()) r->statusOnExit = mStatus.code;
    }
    tJournalEntry(const tJournalEntry&) = delete;
    tJournalEntry& operator=(const tJournalEntry&) = delete;

    // Null when the journal could not grow.
    tRuntimeCallRecord* get() {
        // Looked up afresh each time because a growing vector moves its records. Callers should
        // not keep the pointer across anything that may journal another call.
        auto& calls = runtimes().calls;
        return mIndex < calls.size() ? &calls[mIndex] : nullptr;
    }
    // False, with the failure in the status, when an injected failure of the call is due.
    bool proceed(tRuntimeCall call, tStatus2& status) {
        // A call that enters with an error is turned away before the countdown, so it does not use
        // up an injected failure meant for a later call.
        if (status.code < 0) return false;
        auto found = runtimes().failures.find(call);
        if (found != runtimes().failures.end() && due(found->second)) {
            fail(status, found->second.error);
            return false;
        }
        return true;
    }

  private:
    const tStatus2& mStatus;
    size_t mIndex = SIZE_MAX;
};

void noteEnvironment(tRuntimeCallRecord* r, const nQRTL100::tEnvironmentID& environment) {
    if (r == nullptr) return;
    r->environmentKind = environment.getKind();
    r->environmentNumber = environment.getNumber();
    r->environmentHost = environment.getHostname();
}

// One recorded change, applied later by tRuntime::_apply. Only an add fills the supervisor, and a
// removal leaves the settings empty and carries just the id.
struct tChange {
    enum class tKind { kAdd, kRemove, kUpdate } kind = tKind::kAdd;
    uint32_t primitiveID = 0xFFFFFFFF;
    std::string supervisor;
    nQRTL100::tSettingsSnapshot settings;
};

class tChangeList final : public nQRTL100::iRuntimeSpecificationChangeList {
  public:
    // The counter is raised before use, so serials start at 1 and a 0 in the journal means that no
    // list was involved.
    tChangeList() : mSerial(++runtimes().changeListSerial) { runtimes().changeLists.insert(this); }
    ~tChangeList() override { runtimes().changeLists.erase(this); }

    uint32_t serial() const { return mSerial; }
    const std::vector<tChange>& changes() const { return mChanges; }

    void addPrimitive(nQRTL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                      const nQRTL100::tEnvironmentID& environment, tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kAddPrimitive, 0, mSerial, status);
        noteEnvironment(entry.get(), environment);
        if (!entry.proceed(tRuntimeCall::kAddPrimitive, status)) return;
        try {
            tChange change;
            change.kind = tChange::tKind::kAdd;
            // A std::string cannot be built from null, so a null class name becomes an empty one.
            // Whether a supervisor of that name exists is found out only when the list is applied.
            change.supervisor = supervisorClassName != nullptr ? supervisorClassName : "";
            if (entry.get() != nullptr) entry.get()->supervisor = change.supervisor;
            _take(settings, change, entry, status);
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
        }
    }

    void removePrimitive(uint32_t primitiveID, const nQRTL100::tEnvironmentID& environment,
                         tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kRemovePrimitive, 0, mSerial, status);
        noteEnvironment(entry.get(), environment);
        if (entry.get() != nullptr) entry.get()->primitiveID = primitiveID;
        if (!entry.proceed(tRuntimeCall::kRemovePrimitive, status)) return;
        try {
            tChange change;
            change.kind = tChange::tKind::kRemove;
            // The id is not checked here; one that no part carries makes applyChanges fail.
            change.primitiveID = primitiveID;
            mChanges.push_back(std::move(change));
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
        }
    }

    void updatePrimitive(nQRTL100::iPrimitiveSettings& settings,
                         const nQRTL100::tEnvironmentID& environment, uint32_t linksModified,
                         tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kUpdatePrimitive, 0, mSerial, status);
        noteEnvironment(entry.get(), environment);
        // The value is only journaled; the stored change does not carry it.
        if (entry.get() != nullptr) entry.get()->linksModified = linksModified;
        if (!entry.proceed(tRuntimeCall::kUpdatePrimitive, status)) return;
        try {
            tChange change;
            change.kind = tChange::tKind::kUpdate;
            _take(settings, change, entry, status);
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
        }
    }

    void clear(tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kClear, 0, mSerial, status);
        if (!entry.proceed(tRuntimeCall::kClear, status)) return;
        // This is what empties a list. Applying it does not, so applying the same adds a second
        // time fails on ids that already have parts.
        mChanges.clear();
    }

  private:
    // The snapshot is taken at the call.
    void _take(nQRTL100::iPrimitiveSettings& settings, tChange& change, tJournalEntry& entry,
               tStatus2& status) {
        // Settings that fail the check leave no change in the list. The id is taken from the
        // snapshot rather than from the caller, and the record is filled before the move, which
        // gives the snapshot away.
        if (!nQRTL100::takeCheckedSnapshot(settings, change.settings, status)) return;
        change.primitiveID = change.settings.primitiveID;
        if (tRuntimeCallRecord* r = entry.get()) {
            r->primitiveID = change.primitiveID;
            r->settings = change.settings;
        }
        mChanges.push_back(std::move(change));
    }

    uint32_t mSerial;
    std::vector<tChange> mChanges;
};

class tRuntime final : public nQRTL110::iRuntime {
  public:
    explicit tRuntime(std::string host)
        : mSerial(++runtimes().runtimeSerial), mHost(std::move(host)) {
        runtimes().runtimes.insert(this);
    }
    // Finalizing has to happen here, while the parts still exist, since destroying mParts only
    // frees them. The parts are not taken through uncommit and unreserve first, whatever state the
    // runtime is in.
    ~tRuntime() override {
        // Parts end in reverse order of their adding.
        for (auto part = mParts.rbegin(); part != mParts.rend(); ++part) part->part->finalize();
        runtimes().runtimes.erase(this);
    }

    uint32_t serial() const { return mSerial; }
    // Sets the number alone and calls no part; setRuntimeStates uses it to put a runtime into a
    // chosen state.
    void setState(uint32_t state) { mState = state; }

    // The runtime keeps ownership. The object ends when its part is removed or the runtime is
    // destroyed, so the pointer must not be used after that.
    nQOBJ100::tObject* getPrimitiveSupervisor(uint32_t primitiveID, tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kGetPrimitiveSupervisor, mSerial, 0, status);
        if (entry.get() != nullptr) entry.get()->primitiveID = primitiveID;
        if (!entry.proceed(tRuntimeCall::kGetPrimitiveSupervisor, status)) return nullptr;
        tPart* part = _find(primitiveID);
        if (part == nullptr) {
            fail(status, kRuntimeMisused);
            return nullptr;
        }
        return part->part.get();
    }

    void applyChanges(nQRTL100::iRuntimeSpecificationChangeList& changes,
                      tStatus2& status) override {
        // Only lists of this implementation can be read. Another one is still journaled, with list
        // serial 0, and then refused.
        auto* list = dynamic_cast<tChangeList*>(&changes);
        tJournalEntry entry(tRuntimeCall::kApplyChanges, mSerial, list ? list->serial() : 0,
                            status);
        if (!entry.proceed(tRuntimeCall::kApplyChanges, status)) return;
        if (list == nullptr) {
            fail(status, kRuntimeMisused);
            return;
        }
        try {
            _apply(*list, status);
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
        }
    }

    void reserve(tStatus2& status) override {
        // Each part is prepared and reserved before the next one is touched: with two parts the
        // order is prepare 1, reserve 1, prepare 2, reserve 2.
        _step(tRuntimeCall::kReserve, kCreated, kReserved, status, [](auto& part, tStatus2& s) {
            part.prepare(s);
            part.reserve(s);
        });
    }
    void commit(tStatus2& status) override {
        _step(tRuntimeCall::kCommit, kReserved, kCommitted, status,
              [](auto& part, tStatus2& s) { part.commit(s); });
    }
    void uncommit(tStatus2& status) override {
        _step(tRuntimeCall::kUncommit, kCommitted, kReserved, status,
              [](auto& part, tStatus2& s) { part.uncommit(s); });
    }
    void unreserve(tStatus2& status) override {
        _step(tRuntimeCall::kUnreserve, kReserved, kCreated, status,
              [](auto& part, tStatus2& s) { part.unreserve(s); });
    }

    void control(const nQRTL100::tControlOperation& operation,
                 nQRTL100::iControlParameterBlock* input, nQRTL100::iControlParameterBlock* output,
                 tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kControl, mSerial, 0, status);
        try {
            std::vector<uint8_t> in;
            // The input counts up to its capacity, not up to its write position, so the part sees
            // the whole block. A null block or buffer becomes an empty input.
            if (input != nullptr && input->getBufferPtr() != nullptr)
                in.assign(input->getBufferPtr(), input->getBufferPtr() + input->getCapacity());
            // Filled in before the checks below, so refused and failing controls show up in the
            // journal with their code and input too.
            if (tRuntimeCallRecord* r = entry.get()) {
                r->primitiveID = operation.primitiveID;
                r->code = operation.code;
                r->input = in;
                r->outputCapacity = output != nullptr ? output->getCapacity() : 0;
            }
            if (!entry.proceed(tRuntimeCall::kControl, status)) return;
            tPart* part = _find(operation.primitiveID);
            if (part == nullptr) {
                fail(status, kRuntimeMisused);
                return;
            }
            // Asked before the part handles the control, so a control that changes the bracket is
            // journaled with the value from before it.
            if (tRuntimeCallRecord* r = entry.get()) r->bracket = part->part->bracket();
            // A failure armed for this part is looked at before one armed for any part, and firing
            // it returns before the other is counted. With 1 armed for part 5 and 2 for any part,
            // the first control to part 5 fails and the general countdown stays at 2.
            for (uint32_t primitive : {operation.primitiveID, R::kAnyPrimitive}) {
                auto failure = runtimes().controlFailures.find({primitive, operation.code});
                if (failure != runtimes().controlFailures.end() && due(failure->second)) {
                    fail(status, failure->second.error);
                    return;
                }
            }
            std::vector<uint8_t> answer;
            part->part->control(operation.code, in, output != nullptr ? output->getCapacity() : 0,
                                answer, status);
            if (status.code < 0) return;
            // A scripted answer replaces only the bytes. The part has already run by now, with its
            // effects, and an error from it has ended the call.
            auto scripted = runtimes().answers.find(operation.code);
            if (scripted != runtimes().answers.end()) answer = scripted->second;
            if (output == nullptr) return;
            // Rewinding makes the answer begin at the start of the block, and the write position
            // afterwards is its length.
            output->rewind();
            tStatus2 scratch;
            // An answer that is too long is cut without an error: 12 bytes for a block of 8 give 8
            // written and 8 journaled. The scratch status keeps the block's own reports out of the
            // caller's.
            const size_t written = std::min<size_t>(answer.size(), output->getCapacity());
            for (size_t i = 0; i < written; ++i) output->writeU8(answer[i], scratch);
            if (tRuntimeCallRecord* r = entry.get())
                r->answer.assign(answer.begin(), answer.begin() + written);
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
        }
    }

    uint32_t getState(tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kGetState, mSerial, 0, status);
        // 0 is none of the three states, so a failed query cannot be taken for a real one.
        if (!entry.proceed(tRuntimeCall::kGetState, status)) return 0;
        if (entry.get() != nullptr) entry.get()->state = mState;
        return mState;
    }

    void synchronize(tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kSynchronize, mSerial, 0, status);
        // There is nothing to wait for. The result can be dropped because proceed has already put
        // an injected failure into the status.
        entry.proceed(tRuntimeCall::kSynchronize, status);
    }

    uint32_t allocatePrimitiveID(tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kAllocatePrimitiveID, mSerial, 0, status);
        if (!entry.proceed(tRuntimeCall::kAllocatePrimitiveID, status)) return 0xFFFFFFFF;
        try {
            // The id is entered before the counter moves, so a failed allocation does not use up a
            // number. The counter only rises, so a released id is not handed out again.
            mIDs.insert(mNextID);
        } catch (const std::bad_alloc&) {
            fail(status, kAllocationFailed);
            return 0xFFFFFFFF;
        }
        if (entry.get() != nullptr) entry.get()->primitiveID = mNextID;
        return mNextID++;
    }

    void releasePrimitiveID(uint32_t primitiveID, tStatus2& status) override {
        tJournalEntry entry(tRuntimeCall::kReleasePrimitiveID, mSerial, 0, status);
        if (entry.get() != nullptr) entry.get()->primitiveID = primitiveID;
        if (!entry.proceed(tRuntimeCall::kReleasePrimitiveID, status)) return;
        // Erasing nothing means that the id was not handed out here or was released before. A part
        // that carries the id stays in place.
        if (mIDs.erase(primitiveID) == 0) fail(status, kRuntimeMisused);
    }

  private:
    // The part sits behind a unique_ptr, so its address, given out by getPrimitiveSupervisor,
    // survives when mParts grows or shifts.
    struct tPart {
        uint32_t primitiveID;
        std::string supervisor;
        std::unique_ptr<nQRTL100::detail::tHostedPart> part;
    };

    // The result points into mParts and holds only until a part is added or removed.
    tPart* _find(uint32_t primitiveID) {
        for (auto& part : mParts)
            if (part.primitiveID == primitiveID) return &part;
        return nullptr;
    }

    // A test can set a number outside these three through setRuntimeStates. The order check in
    // _step is then skipped: from state 7 a commit goes ahead and leaves the runtime at 4.
    static bool isKnownState(uint32_t state) {
        return state == kCreated || state == kReserved || state == kCommitted;
    }

    // Shared course of the four state changes: journal the call, check the state, run the step on
    // the parts, then take the new state.
    template <class tStepOfPart>
    void _step(tRuntimeCall call, uint32_t from, uint32_t to, tStatus2& status,
               tStepOfPart stepOfPart) {
        tJournalEntry entry(call, mSerial, 0, status);
        if (!entry.proceed(call, status)) return;
        if (isKnownState(mState) && mState != from) {
            fail(status, kRuntimeMisused);
            return;
        }
        // Reserving and committing go in add order, the way back in reverse.
        if (to > from) {
            // The direction follows from the numbers of the states: 1 to 2 and 2 to 4 rise, 4 to 2
            // and 2 to 1 fall. The loops do not stop at an error; the status goes on to the
            // remaining parts.
            for (auto& part : mParts) stepOfPart(*part.part, status);
        } else {
            for (auto part = mParts.rbegin(); part != mParts.rend(); ++part)
                stepOfPart(*part->part, status);
        }
        // The state moves only after a pass without error; otherwise the runtime still counts as
        // being in the state it came from.
        if (status.code < 0) return;
        mState = to;
        if (entry.get() != nullptr) entry.get()->state = mState;
    }

    // Applies the changes in list order and stops at the first failure. Parts that this call added
    // are then taken out again, while updates and removals already done stay in effect.
    void _apply(const tChangeList& list, tStatus2& status) {
        std::vector<uint32_t> added;
        for (const tChange& change : list.changes()) {
            switch (change.kind) {
                case tChange::tKind::kAdd: {
                    // An add needs an id that this runtime handed out and that no part carries
                    // yet. Ids taken from another runtime fail here unless this one has allocated
                    // the same number.
                    if (mIDs.count(change.primitiveID) == 0 || _find(change.primitiveID)) {
                        fail(status, kRuntimeMisused);
                        break;
                    }
                    // Sources are tried in order: a supervisor part, then a simulated one, then
                    // the recording part if generic supervisors are allowed. Null with a good
                    // status means trying the next source; an error ends the search.
                    auto part =
                        nQRTL100::detail::makeSupervisorPart(change.supervisor, mHost, status);
                    if (status.code < 0) break;
                    if (part == nullptr)
                        part = nQRTL100::detail::makeSimulatedPart(change.supervisor);
                    if (part == nullptr && runtimes().allowGeneric)
                        part = nQRTL100::detail::makeRecordingPart();
                    if (part == nullptr) {
                        fail(status, kUnknownSupervisor);
                        break;
                    }
                    // The part joins the list only after it has been initialized. One that fails
                    // here is freed without finalize and needs no undoing below.
                    part->initialize(change.settings, status);
                    if (status.code < 0) break;
                    mParts.push_back({change.primitiveID, change.supervisor, std::move(part)});
                    added.push_back(change.primitiveID);
                    break;
                }
                case tChange::tKind::kUpdate: {
                    tPart* part = _find(change.primitiveID);
                    if (part == nullptr)
                        fail(status, kRuntimeMisused);
                    else
                        part->part->applySettings(change.settings, status);
                    break;
                }
                case tChange::tKind::kRemove: {
                    // Searched by iterator instead of through _find, because erase needs one.
                    auto found = std::find_if(mParts.begin(), mParts.end(), [&](const tPart& part) {
                        return part.primitiveID == change.primitiveID;
                    });
                    if (found == mParts.end()) {
                        fail(status, kRuntimeMisused);
                        break;
                    }
                    // Finalize comes first, as erasing frees the part. The id stays allocated, so
                    // a later add may use it again until releasePrimitiveID is called.
                    found->part->finalize();
                    mParts.erase(found);
                    break;
                }
            }
            // The breaks inside the cases leave only the switch; this one ends the loop over the
            // changes.
            if (status.code < 0) break;
        }
        if (status.code >= 0) return;
        // Parts added by a failed apply go again.
        for (uint32_t id : added) {
            auto found = std::find_if(mParts.begin(), mParts.end(),
                                      [&](const tPart& part) { return part.primitiveID == id; });
            // A part that was added and then removed by a later change of the same list is already
            // gone.
            if (found == mParts.end()) continue;
            found->part->finalize();
            mParts.erase(found);
        }
    }

    uint32_t mSerial;
    std::string mHost;
    uint32_t mState = kCreated;
    uint32_t mNextID = 1;
    // Ids handed out and not yet released, whether or not a part uses them.
    std::set<uint32_t> mIDs;
    // Kept in add order, which the steps and the reverse teardown rely on.
    std::vector<tPart> mParts;
};

// Accepts every control, answers nothing.
class tRecordingPart final : public nQRTL100::detail::tHostedPart {
  public:
    void initialize(const nQRTL100::tSettingsSnapshot&, tStatus2&) override {}
    void control(uint32_t, const std::vector<uint8_t>&, uint32_t, std::vector<uint8_t>&,
                 tStatus2&) override {}
};

// Ends an object the factories made, whatever the status holds, and clears the pointer; an
// object they did not make is refused. An injected failure is reported, the object still ends.
template <class tOwn, class tInterface>
void destroyTracked(tRuntimeCall call, std::set<tOwn*>& live, tInterface*& object,
                    tStatus2& status) {
    auto* own = dynamic_cast<tOwn*>(object);
    const uint32_t serial = own != nullptr ? own->serial() : 0;
    const bool isRuntime = call == tRuntimeCall::kDestroyRuntime;
    // The serial goes into the runtime or the list column depending on the call; the other column
    // gets 0.
    tJournalEntry entry(call, isRuntime ? serial : 0, isRuntime ? 0 : serial, status);
    // A null pointer is journaled but leaves the status and any armed failure untouched.
    if (object == nullptr) return;
    if (own == nullptr || live.count(own) == 0) {
        fail(status, kRuntimeMisused);
        return;
    }
    // Does not go through proceed, which would stop at an error and leave the object alive. For
    // the same reason the countdown runs here even when the status is already bad.
    auto failure = runtimes().failures.find(call);
    if (failure != runtimes().failures.end() && due(failure->second))
        fail(status, failure->second.error);
    // The destructor takes the object out of the live set. A refused object is neither deleted nor
    // is its pointer cleared.
    delete own;
    object = nullptr;
}

}  // namespace

namespace nQRTL100::detail {

std::unique_ptr<tHostedPart> makeRecordingPart() { return std::make_unique<tRecordingPart>(); }

}  // namespace nQRTL100::detail

namespace nQRTL110 {

iRuntime* tRuntimeFactory::createRuntime(const std::string& host, nQSTAT100::tStatus2& status) {
    tJournalEntry entry(tRuntimeCall::kCreateRuntime, 0, 0, status);
    try {
        // Journaled as the caller gave it and before the call can be refused, so failed attempts
        // show their host as well.
        if (tRuntimeCallRecord* r = entry.get()) r->host = host;
        if (!entry.proceed(tRuntimeCall::kCreateRuntime, status)) return nullptr;
        // The three names for this machine are reduced to an empty host, which is what the parts'
        // makers receive; another name is passed on unchanged.
        const bool local = host.empty() || host == "localhost" || host == "127.0.0.1";
        auto* runtime = new tRuntime(local ? std::string() : host);
        if (tRuntimeCallRecord* r = entry.get()) r->runtime = runtime->serial();
        return runtime;
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return nullptr;
    }
}

void tRuntimeFactory::destroyRuntime(iRuntime*& runtime, nQSTAT100::tStatus2& status) {
    destroyTracked<tRuntime>(tRuntimeCall::kDestroyRuntime, runtimes().runtimes, runtime, status);
}

}  // namespace nQRTL110

namespace nQRTL100 {

iRuntimeSpecificationChangeList* tRuntimeSpecificationChangeListFactory::createChangeList(
    nQSTAT100::tStatus2& status) {
    tJournalEntry entry(tRuntimeCall::kCreateChangeList, 0, 0, status);
    if (!entry.proceed(tRuntimeCall::kCreateChangeList, status)) return nullptr;
    try {
        auto* list = new tChangeList();
        if (tRuntimeCallRecord* r = entry.get()) r->changeList = list->serial();
        return list;
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return nullptr;
    }
}

void tRuntimeSpecificationChangeListFactory::destroyChangeList(
    iRuntimeSpecificationChangeList*& list, nQSTAT100::tStatus2& status) {
    destroyTracked<tChangeList>(tRuntimeCall::kDestroyChangeList, runtimes().changeLists, list,
                                status);
}

}  // namespace nQRTL100

namespace nQRTL100::testing {

const char* runtimeCallName(tRuntimeCall call) {
    // Indexed by the value of the call, so the names have to stay in the order of tRuntimeCall. A
    // value past the end gives "?".
    static const char* const kNames[] = {
        "createRuntime",     "destroyRuntime", "createChangeList",
        "destroyChangeList", "addPrimitive",   "removePrimitive",
        "updatePrimitive",   "clear",          "getPrimitiveSupervisor",
        "applyChanges",      "reserve",        "commit",
        "uncommit",          "unreserve",      "control",
        "getState",          "synchronize",    "allocatePrimitiveID",
        "releasePrimitiveID"};
    const auto index = static_cast<size_t>(call);
    return index < std::size(kNames) ? kNames[index] : "?";
}

// Refers to the live journal: later calls appear in it, and growth invalidates references to
// single records. The overload below returns copies instead.
const std::vector<tRuntimeCallRecord>& runtimeCalls() { return runtimes().calls; }

std::vector<tRuntimeCallRecord> runtimeCalls(tRuntimeCall call) {
    std::vector<tRuntimeCallRecord> found;
    for (const auto& record : runtimes().calls)
        if (record.call == call) found.push_back(record);
    return found;
}

// Lists codes in call order, including those of controls that were refused or failed.
std::vector<uint32_t> primitiveControlCodes() {
    std::vector<uint32_t> codes;
    for (const auto& record : runtimes().calls)
        if (record.call == tRuntimeCall::kControl) codes.push_back(record.code);
    return codes;
}

void clearRuntimeCalls() { runtimes().calls.clear(); }

int64_t liveRuntimes() { return static_cast<int64_t>(runtimes().runtimes.size()); }
int64_t liveChangeLists() { return static_cast<int64_t>(runtimes().changeLists.size()); }

// Counts from the next call that enters without an error: nth 1 fails that one, 3 the third, and 0
// disarms. Arming a call again replaces its earlier countdown. A failure fires once.
void failRuntimeCall(tRuntimeCall call, uint64_t nth, int32_t error) {
    runtimes().failures[call] = {nth, error};
}

void failPrimitiveControl(uint32_t code, uint64_t nth, int32_t error, uint32_t primitiveID) {
    runtimes().controlFailures[{primitiveID, code}] = {nth, error};
}

// Stays in force for later controls with this code until it is replaced or reset. An empty answer
// counts as scripted too and silences the part's own.
void scriptPrimitiveAnswer(uint32_t code, std::vector<uint8_t> answer) {
    runtimes().answers[code] = std::move(answer);
}

// Reaches only runtimes alive now; those created later start as kCreated.
void setRuntimeStates(uint32_t state) {
    for (tRuntime* runtime : runtimes().runtimes) runtime->setState(state);
}

void allowGenericSupervisors(bool on) { runtimes().allowGeneric = on; }

// Brings the shared state back to its start, so the next serials begin at 1 again. A runtime or
// list that was forgotten here is no longer in the live sets, and the destroy functions refuse it
// from then on.
void resetRuntimes() {
    tRuntimes& r = runtimes();
    // Left alive by a failed test: forgotten, not deleted, as their parts may refer to boards
    // that are gone.
    r.runtimes.clear();
    r.changeLists.clear();
    r.runtimeSerial = 0;
    r.changeListSerial = 0;
    r.calls.clear();
    r.failures.clear();
    r.controlFailures.clear();
    r.answers.clear();
    r.allowGeneric = false;
    detail::resetSupervisorOverrides();
    detail::resetEEPROMPrimitives();
}

}  // namespace nQRTL100::testing
