// Cost of a task the way the framework's host drives it (the plug-in loaded at run time, one
// simulated board brought up, the experts created by name, attributes set as the framework sets
// them): cold (create .. destroy) and warm (a rate change, verify and commit) on every board
// that has the task, and the warm analog input round against its channel count. Each figure is
// taken twice: with the stand-ins' bookkeeping that only tests read (journals, the runtime's
// checked read-back) and without it, which leaves the plug-in's own cost.
//
//   build/release/bin/taskRound_benchmark [--board=MODEL] [--bookkeeping=on|off]
//       [--memory-rounds=N] [--plugin=PATH] [Google Benchmark options]
//
// --memory-rounds=N runs N warm analog input rounds on every board instead (after 1000 that let
// bounded journals fill) and prints how far the heap in use grew over them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "host/host.h"
#include "hostAttributes.h"
#include "hostBoard.h"
#include "hostTask.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iItemAdder.h"
#include "qexp/iTimingExpert.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qhwc/testing.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "qrtx2/testing.h"
#include "qstat/testing.h"
#include "qvelrk/testing.h"
#include "win/testing.h"

// ---- operator new, counted -----------------------------------------------------------------

namespace {
std::atomic<uint64_t> gNewCalls{0};

void* countedNew(std::size_t size) {
    // Relaxed order is enough, since the counter is a plain total and no other data is published
    // through it.
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer a request for 0 bytes with null, which would be taken for exhaustion here,
    // so at least 1 byte is asked for.
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return countedNew(size); }
void* operator new[](std::size_t size) { return countedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
// Forwards to the single-object form, which does the counting, so one call adds one.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Each form of delete ends in free because each form of new above takes its block from malloc.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using namespace nQVELHOST;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

constexpr nQATTR100::tAttributeID kSampleClockRateID = 4932;
constexpr nQATTR100::tAttributeID kFrequencyID = 4472;

// The default comes from the build; --plugin replaces it before the plug-in is first loaded.
std::string gPlugin = QVELRU_PLUGIN_PATH;

// ---- the session: stand-ins fresh, the plug-in loaded, the board up -------------------------

// Standard output goes nowhere while it lives: the board's bring-up prints its steps.
class tQuiet {
  public:
    tQuiet() {
        // Text buffered so far belongs on the real output, so it is flushed before descriptor 1 is
        // redirected.
        std::fflush(stdout);
        mSaved = ::dup(1);
        const int sink = ::open("/dev/null", O_WRONLY);
        // If the sink cannot be opened, descriptor 1 stays as it is and the output simply remains
        // visible.
        if (sink >= 0) {
            ::dup2(sink, 1);
            ::close(sink);
        }
    }
    ~tQuiet() {
        // Flushed while descriptor 1 still leads to the sink; otherwise the buffered text would
        // appear after the restore.
        std::fflush(stdout);
        if (mSaved >= 0) {
            ::dup2(mSaved, 1);
            ::close(mSaved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    tQuiet(const tQuiet&) = delete;
    tQuiet& operator=(const tQuiet&) = delete;

  private:
    int mSaved = -1;
};

// The stand-ins this program links; the others go with the plug-in when it is unloaded.
void resetStandIns() {
    nQHOST::testing::reset();
    nQOBJ100::testing::reset();
    nQSTAT100::testing::reset();
    nQRTL100::testing::reset();
    nQRTX220::testing::reset();
    nQHOST::testing::resetSync();
    nWIN::testing::reset();
    nQEXP200::testing::reset();
    nCFGDB::testing::reset();
    nQHWC100::testing::reset();
    nQVELRK::testing::reset();
}

class tSession {
  public:
    tSession(const tModelRow& model, bool bookkeeping) {
        tQuiet quiet;
        resetStandIns();
        nQRTX220::testing::setBookkeeping(bookkeeping);
        useLocalStore();
        // The older boards' bring-up downloads their images from the install folder.
        mInstall.emplace();
        // On this early return the board and the attribute kinds stay unset and mUp stays false.
        if (!mInstall->isReady() || !mModule.load(gPlugin)) return;
        mBoard.emplace(model);
        // The channels are supplied only once the bring-up has succeeded, and the session counts
        // as up only if both did.
        mUp = mBoard->bringUp() && supplyChannels(mSupplied);
        mKinds.emplace(mModule);
    }
    ~tSession() {
        tQuiet quiet;
        // The board goes while the plug-in is still loaded, the reverse of the order in which they
        // were set up.
        mBoard.reset();
        if (mModule.isLoaded()) mModule.unload();
        // The switch is process-wide, so it is put back on for whatever runs after a session that
        // had it off.
        nQRTX220::testing::setBookkeeping(true);
    }
    tSession(const tSession&) = delete;
    tSession& operator=(const tSession&) = delete;

    bool up() const { return mUp; }
    // This and kinds() dereference optionals that an early return in the constructor leaves empty,
    // so call them only when up() is true.
    const tSimulatedBoard& board() const { return *mBoard; }
    const std::vector<nQHWC100::tPhysicalChannelInfo>& supplied() const { return mSupplied; }
    const tAttributeKinds& kinds() const { return *mKinds; }

  private:
    // Declared first and therefore destroyed last: the folder still exists while the board and the
    // module go.
    std::optional<tInstallFolder> mInstall;
    nHOST::tModule mModule;
    std::optional<tSimulatedBoard> mBoard;
    std::optional<tAttributeKinds> mKinds;
    std::vector<nQHWC100::tPhysicalChannelInfo> mSupplied;
    bool mUp = false;
};

// ---- the task --------------------------------------------------------------------------------

enum class tKind { kAI, kAO, kStaticDigital, kClockedDigital, kFrequencyOutput };

const char* kindName(tKind kind) {
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // new kind here. The "?" below is for a value outside the enumeration.
    switch (kind) {
        case tKind::kAI:
            return "AI";
        case tKind::kAO:
            return "AO";
        case tKind::kStaticDigital:
            return "StaticDIO";
        case tKind::kClockedDigital:
            return "ClockedDIO";
        case tKind::kFrequencyOutput:
            return "FreqOut";
    }
    return "?";
}

struct tShape {
    tKind kind = tKind::kAI;
    std::vector<std::string> channels;  // physical channels, "ai0" or "port0/line0:7"
    // The rate a warm round changes, between two values; none for static digital.
    nQATTR100::tAttributeID rateID = 0;
    std::string rates[2];
};

// Receives what an expert reports through an adder, appending a copy of each item in the order of
// the calls. It does not empty itself, so a caller that reuses it clears items first.
template <class T>
class tCollector : public nQEXP200::iItemAdder<T> {
  public:
    void add(const T& item, nQSTAT100::tStatus2&) override { items.push_back(item); }
    std::vector<T> items;
};

// Physical channel names match without regard to the case of ASCII letters.
bool sameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are moved, by 32, so 'A' (65) compares equal to 'a' (97); other characters
        // must match exactly.
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Returns a pointer into the session's own list, valid while the session lives, or null when no
// entry has both the name and an expert.
const nQHWC100::tPhysicalChannelInfo* findChannel(const tSession& session,
                                                  const std::string& channel) {
    // A range is looked up by its first line: "port0/line0:7" searches for "port0/line0". Without
    // a colon, find returns npos and substr keeps the whole name, as for "ai0".
    const std::u16string first = widen(channel.substr(0, channel.find(':')));
    for (const auto& info : session.supplied())
        if (sameName(info.getName().str(), first) && !info.getExpert().empty()) return &info;
    return nullptr;
}

// One task's experts, created as qvelhost --task creates them; a failure leaves a reason.
class tTask {
  public:
    // Keeps references to both arguments, so the session and the shape must outlive the task.
    tTask(tSession& session, const tShape& shape) : mSession(session), mShape(shape) {
        // Room for 64 operations up front keeps the commit list from reallocating in a timed round
        // until it exceeds that number.
        mCommit.items.reserve(64);
    }
    ~tTask() {
        nQSTAT100::tStatus2 status;
        // Disables the channels in the reverse of their creation order. The device is still alive
        // here because mObject is destroyed after this body, and a failure is ignored because
        // nobody is left to report it to.
        for (auto it = mChannelNames.rbegin(); it != mChannelNames.rend(); ++it)
            if (mDevice != nullptr) mDevice->disableChannel(*it, status);
    }
    tTask(const tTask&) = delete;
    tTask& operator=(const tTask&) = delete;

    bool create();
    bool round(const std::string* rate);
    const std::string& failure() const { return mFailure; }
    nQRTX220::testing::tRecordingSettingsManager& runtime() { return mFacade.runtime(); }

  private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool _fail(const std::string& what, const nQSTAT100::tStatus2& status) {
        mFailure = what + ": " + statusLine(status);
        return false;
    }

    tSession& mSession;
    const tShape& mShape;
    // The facade and the configurations are declared ahead of mObject and so outlive it: the
    // expert is initialised with the first, and its channels are created from the second.
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    std::vector<std::unique_ptr<nQEXP200::tPhysicalChannelConfiguration>> mConfigurations;
    tOwned mObject;
    // This and the other expert, channel and attribute pointers below are reached through mObject
    // and are not deleted here; they must not be used once it is gone.
    nQEXP200::iDeviceExpert* mDevice = nullptr;
    nQEXP200::iDeviceExpertAccessor* mAccessor = nullptr;
    nQEXP200::iTimingExpert* mTiming = nullptr;
    nQEXP200::iControlProviderExpert* mControls = nullptr;
    std::vector<tName> mChannelNames;
    std::vector<nQEXP200::iChannelExpert*> mChannels;
    std::vector<nQEXP200::iAttribute*> mRate;
    tCollector<nQRTL100::tControlOperation> mCommit;
    std::string mFailure;
};

// Goes from channel names to the expert's name, then to the expert, its channels and the
// attributes that hold the rate. Meant to be called once per task. A false return may leave the
// task half built, which the destructor copes with: it does nothing without a device and disables
// only channels that were really created.
bool tTask::create() {
    std::string expertName;
    for (const std::string& channel : mShape.channels) {
        const nQHWC100::tPhysicalChannelInfo* found = findChannel(mSession, channel);
        if (found == nullptr) {
            mFailure = "no physical channel " + channel;
            return false;
        }
        // Each channel must be found, but the last one's expert is the one created, so the
        // channels of a shape are expected to share an expert.
        expertName = found->getExpert();
    }
    mObject = newByName(expertName);
    mDevice = nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(mObject.get());
    mAccessor = accessorOf(mObject.get());
    if (mDevice == nullptr) {
        mFailure = "no device expert " + expertName;
        return false;
    }
    nQSTAT100::tStatus2 status;
    mDevice->initialize(
        mFacade,
        nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mSession.board().storeObject())),
        status);
    if (status.isFatal()) return _fail("initialize", status);
    if (mAccessor != nullptr) {
        mTiming = nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(
            mAccessor->queryExpertInterface(nQEXP200::iTimingExpert::getInterfaceClass(), status));
        mControls =
            nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(mAccessor->queryExpertInterface(
                nQEXP200::iControlProviderExpert::getInterfaceClass(), status));
    }
    // The device object itself may provide the controls when the accessor is absent or offers
    // none. If this yields null as well, round() leaves out the commit.
    if (mControls == nullptr)
        mControls = nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(mObject.get());
    // Analog channels are configured under the bare name, the other kinds under the full one:
    // "ai0" against "Dev1/port0/line0:7". The name given to createChannel has the "Dev1/" prefix
    // in both cases.
    const bool analog = mShape.kind == tKind::kAI || mShape.kind == tKind::kAO;
    for (const std::string& channel : mShape.channels) {
        const std::string name = "Dev1/" + channel;
        // Each configuration has its own heap block, so the address behind the iterator made from
        // it stays good when the vector grows for the next channel.
        mConfigurations.push_back(std::make_unique<nQEXP200::tPhysicalChannelConfiguration>(
            std::vector<tName>{tName(widen(analog ? channel : name))}, true, tName(),
            tSimulatedBoard::guid()));
        const nQEXP200::tPhysicalChannelConfigurationItr where(mConfigurations.back().get());
        mChannelNames.emplace_back(widen(name));
        nQEXP200::iChannelExpert* expert =
            mDevice->createChannel(mChannelNames.back(), where, status);
        if (expert == nullptr || status.isFatal()) {
            // The name was stored before the call, which takes it from the vector; removing it
            // again keeps the destructor from disabling a channel that was not created.
            mChannelNames.pop_back();
            return _fail("createChannel " + name, status);
        }
        mChannels.push_back(expert);
    }
    // The rate's attribute wherever the experts offer it, found once as the framework keeps it.
    if (mShape.rateID != 0) {
        auto keep = [&](nQEXP200::iAttribute* attribute) {
            if (attribute == nullptr) return;
            // Several of the queries below may lead to the same attribute; keeping it once means a
            // round sets it once.
            for (auto* known : mRate)
                if (known == attribute) return;
            mRate.push_back(attribute);
        };
        // An expert that does not offer the rate is no error here, so the queries use a status of
        // their own, renewed before each further query to keep one refusal from affecting the
        // next.
        nQSTAT100::tStatus2 query;
        if (mAccessor != nullptr) keep(mAccessor->queryDeviceAttributePtr(mShape.rateID, query));
        query = nQSTAT100::tStatus2();
        if (auto* provider = dynamic_cast<nQEXP200::iAttributeProvider*>(mObject.get()))
            keep(provider->getAttributePtr(mShape.rateID, query));
        query = nQSTAT100::tStatus2();
        if (mTiming != nullptr) keep(mTiming->queryTimingAttributePtr(mShape.rateID, query));
        for (auto* channel : mChannels) {
            query = nQSTAT100::tStatus2();
            keep(channel->queryChannelAttributePtr(mShape.rateID, query));
        }
        // One holder of the rate is enough, but with none a round would change nothing and still
        // report a time.
        if (mRate.empty()) {
            mFailure = "no attribute " + std::to_string(mShape.rateID);
            return false;
        }
    }
    return true;
}

// A change of the rate (when given), then verify and commit: the commit list sent through the
// task's runtime.
bool tTask::round(const std::string* rate) {
    nQSTAT100::tStatus2 status;
    if (rate != nullptr)
        for (auto* attribute : mRate) {
            // The view matches the attribute's value type, so one text such as "100000" can be set
            // whatever that type is. An attribute without a view fails the round.
            const auto view = mSession.kinds().viewOf(*attribute);
            if (!view || !view->setFromText(*rate, status) || status.isFatal())
                return _fail("rate " + *rate, status);
        }
    // Channels, then timing, then compile, each step run only if the one before left no fatal
    // status; a warning does not stop the sequence.
    mDevice->analyzeChannels(status);
    if (status.isNotFatal()) mDevice->analyzeTiming(status);
    if (status.isNotFatal()) mDevice->compile(status);
    if (status.isFatal()) return _fail("verify", status);
    if (mControls != nullptr) {
        // clear keeps the vector's capacity, so a repeated round refills the list without
        // allocating for it again.
        mCommit.items.clear();
        mControls->addCommitOperations(mCommit, status);
        for (const auto& operation : mCommit.items)
            mFacade.executeControl(operation, nullptr, nullptr, status);
        // The operations share one status, which is examined after the last of them has been sent.
        if (status.isFatal()) return _fail("commit", status);
    }
    return true;
}

// ---- the figures -------------------------------------------------------------------------

struct tCounters {
    // The initialisers read the counters at construction, so declaring a tCounters takes a
    // snapshot.
    uint64_t news = gNewCalls.load(std::memory_order_relaxed);
    uint64_t platform = nQHOST::testing::allocationCount();
};

void report(benchmark::State& state, const tCounters& start, uint64_t settingsBytes) {
    // Taken before the counters map is filled, whose own allocations would otherwise be added to
    // the result.
    const tCounters end;
    // The totals are divided by the number of iterations: 1000 calls over 10 rounds are shown as
    // 100.
    const auto perRound = benchmark::Counter::kAvgIterations;
    state.counters["new"] = benchmark::Counter(double(end.news - start.news), perRound);
    state.counters["platformAllocs"] =
        benchmark::Counter(double(end.platform - start.platform), perRound);
    state.counters["settingsBytes"] = benchmark::Counter(double(settingsBytes), perRound);
}

void warmRound(benchmark::State& state, const tModelRow& model, const tShape& shape,
               bool bookkeeping) {
    tSession session(model, bookkeeping);
    if (!session.up()) {
        state.SkipWithError("the board did not come up");
        return;
    }
    tTask task(session, shape);
    // The first round is not warm yet.
    const std::string* rates[2] = {shape.rateID != 0 ? &shape.rates[0] : nullptr,
                                   shape.rateID != 0 ? &shape.rates[1] : nullptr};
    // This untimed round uses the second rate because the timed loop begins with the first, so its
    // very first round is already a real change. For a shape without a rate both pointers are null
    // and the rounds only verify and commit.
    if (!task.create() || !task.round(rates[1])) {
        state.SkipWithError(task.failure().c_str());
        return;
    }
    // Creation and the untimed round have already written settings; their bytes are subtracted in
    // the report.
    const uint64_t bytes = task.runtime().settingsBytesWritten();
    const tCounters start;
    std::size_t turn = 0;
    // The low bit of turn alternates the two rates: for analog input 100000, 50000, 100000 and so
    // on.
    for (auto _ : state)
        if (!task.round(rates[turn++ & 1])) {
            state.SkipWithError(task.failure().c_str());
            break;
        }
    report(state, start, task.runtime().settingsBytesWritten() - bytes);
}

void coldRound(benchmark::State& state, const tModelRow& model, const tShape& shape,
               bool bookkeeping) {
    tSession session(model, bookkeeping);
    if (!session.up()) {
        state.SkipWithError("the board did not come up");
        return;
    }
    const std::string* rate = shape.rateID != 0 ? &shape.rates[0] : nullptr;
    uint64_t bytes = 0;
    const tCounters start;
    for (auto _ : state) {
        // The task lives inside the loop body, so disabling its channels and destroying its
        // experts are timed along with the creation.
        tTask task(session, shape);
        if (!task.create() || !task.round(rate)) {
            state.SkipWithError(task.failure().c_str());
            break;
        }
        // Each task has a runtime of its own, so its bytes are added up here before the runtime
        // goes with the task.
        bytes += task.runtime().settingsBytesWritten();
    }
    report(state, start, bytes);
}

// ---- which boards have which task ----------------------------------------------------------

std::vector<std::string> numbered(const std::string& prefix, uint32_t count) {
    // Counts from zero: the prefix "ai" with 3 gives ai0, ai1 and ai2, and a count of 0 gives an
    // empty list.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

tShape aiShape(uint32_t channels) {
    return {tKind::kAI, numbered("ai", channels), kSampleClockRateID, {"100000", "50000"}};
}

// Holds its own copy of the model row, because the list from readModels is gone after the probing
// loop while the registered benchmarks still point to the row.
struct tBoardTasks {
    tModelRow model;
    std::vector<tShape> shapes;  // the tasks the board has, analog input on all it takes
    uint32_t aiMaximum = 0;      // the most analog input channels one task takes
};

// What a task needs is found by trying it once on the board.
tBoardTasks probe(const tModelRow& model) {
    tBoardTasks tasks{model, {}, 0};
    tSession session(model, true);
    // The empty list of shapes returned here is what makes main stop with an error for this board.
    if (!session.up()) return tasks;
    auto works = [&](const tShape& shape) {
        // The task ends with each trial, so its channels are disabled before the next trial asks
        // for them.
        tTask task(session, shape);
        return task.create() && task.round(shape.rateID != 0 ? &shape.rates[0] : nullptr);
    };
    // Tries the largest count first and stops at the first that works: with 8 channels, if 8 and 7
    // fail and 6 works, the maximum is 6. A board without analog input skips the loop and keeps 0.
    for (uint32_t n = model.aiChannels; n >= 1 && tasks.aiMaximum == 0; --n)
        if (works(aiShape(n))) tasks.aiMaximum = n;
    if (tasks.aiMaximum != 0) tasks.shapes.push_back(aiShape(tasks.aiMaximum));
    if (model.aoChannels != 0) {
        const tShape ao{
            tKind::kAO, numbered("ao", model.aoChannels), kSampleClockRateID, {"100000", "50000"}};
        if (works(ao)) tasks.shapes.push_back(ao);
    }
    const tShape staticDigital{tKind::kStaticDigital, {"port0/line0:7"}, 0, {}};
    if (works(staticDigital)) tasks.shapes.push_back(staticDigital);
    const tShape clocked{
        tKind::kClockedDigital, {"port0/line0:7"}, kSampleClockRateID, {"100000", "50000"}};
    if (works(clocked)) tasks.shapes.push_back(clocked);
    const tShape frequency{
        tKind::kFrequencyOutput, {"freqout"}, kFrequencyID, {"500000", "250000"}};
    if (works(frequency)) tasks.shapes.push_back(frequency);
    return tasks;
}

std::vector<tModelRow> readModels() {
    tQuiet quiet;
    resetStandIns();
    nHOST::tModule module;
    // An empty result ends the program in main with the message that there is no board.
    if (!module.load(gPlugin)) return {};
    std::vector<tModelRow> models = readModelTable(module);
    module.unload();
    return models;
}

// Heap in use over `rounds` warm analog input rounds, after as many as bounded journals take to
// fill.
constexpr uint64_t kSettlingRounds = 1000;
// Returns how many boards failed to start or grew too much; boards without analog input are passed
// over and do not count.
int memoryRounds(const std::vector<tBoardTasks>& boards, uint64_t rounds, bool bookkeeping) {
    int failed = 0;
    for (const auto& tasks : boards) {
        if (tasks.aiMaximum == 0) continue;
        tSession session(tasks.model, bookkeeping);
        const tShape shape = aiShape(tasks.aiMaximum);
        tTask task(session, shape);
        // The order matters: a task may be created only in a session that is up. If the session is
        // not, the task has no reason to give and the printed text after the colon is empty.
        if (!session.up() || !task.create() || !task.round(&shape.rates[0])) {
            std::printf("%-10s failed: %s\n", tasks.model.model.c_str(), task.failure().c_str());
            ++failed;
            continue;
        }
        // Bounded journals fill first.
        for (uint64_t i = 1; i < kSettlingRounds; ++i) task.round(&shape.rates[i & 1]);
        malloc_trim(0);
        // Large blocks that malloc maps separately are not part of uordblks, so hblkhd is added to
        // take them in.
        const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        // The settling loop ends on an odd index and thus on the second rate, so starting from the
        // first again makes each measured round a change.
        for (uint64_t i = 0; i < rounds; ++i)
            if (!task.round(&shape.rates[i & 1])) break;
        malloc_trim(0);
        const std::size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        // Converted to double before subtracting, since a heap that shrank would wrap as an
        // unsigned difference; from 3 MiB to 1 MiB gives -2.
        const double grown = (double(after) - double(before)) / (1024.0 * 1024.0);
        std::printf("%-10s %2u channels, %llu rounds, bookkeeping %s: heap in use %+.3f MiB%s\n",
                    tasks.model.model.c_str(), tasks.aiMaximum,
                    static_cast<unsigned long long>(rounds), bookkeeping ? "on" : "off", grown,
                    grown > 1.0 ? "  (NOT flat)" : "");
        // The limit of 1 MiB applies to the whole run, whatever the number of rounds, so a longer
        // run detects a smaller growth per round.
        if (grown > 1.0) ++failed;
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string onlyBoard;
    std::vector<bool> modes = {true, false};
    uint64_t memory = 0;
    // Arguments not taken here are passed on to Google Benchmark, which expects the program name
    // in front.
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // rfind with position 0 can match only at the start, so this is a prefix test; the 8 below
        // is the length of "--board=".
        if (argument.rfind("--board=", 0) == 0) {
            onlyBoard = argument.substr(8);
        } else if (argument == "--bookkeeping=on") {
            modes = {true};
        } else if (argument == "--bookkeeping=off") {
            modes = {false};
        } else if (argument.rfind("--memory-rounds=", 0) == 0) {
            // Text that is not a number yields 0, which selects the normal figures instead of the
            // memory run.
            memory = std::strtoull(argument.c_str() + 16, nullptr, 10);
        } else if (argument.rfind("--plugin=", 0) == 0) {
            gPlugin = argument.substr(9);
        } else {
            rest.push_back(argv[i]);
        }
    }
    std::vector<tBoardTasks> boards;
    for (const tModelRow& model : readModels())
        if (onlyBoard.empty() || model.model == onlyBoard) boards.push_back(probe(model));
    if (boards.empty()) {
        std::fprintf(stderr, "taskRound_benchmark: no board (plug-in %s)\n", gPlugin.c_str());
        return 1;
    }
    // A board that did not come up would otherwise only be missing from the figures.
    for (const auto& tasks : boards)
        if (tasks.shapes.empty()) {
            std::fprintf(stderr, "taskRound_benchmark: %s did not come up or runs no task\n",
                         tasks.model.model.c_str());
            return 1;
        }
    if (memory != 0) {
        int failed = 0;
        for (bool bookkeeping : modes) failed += memoryRounds(boards, memory, bookkeeping);
        return failed == 0 ? 0 : 1;
    }

    for (bool bookkeeping : modes) {
        const std::string mode = bookkeeping ? "/bookkeeping" : "/own";
        for (const auto& tasks : boards) {
            // The benchmarks run after these loops and keep this pointer, so boards must not grow
            // or move from here on; it lives until main returns. The shape is captured by value.
            const tModelRow* model = &tasks.model;
            for (const tShape& shape : tasks.shapes) {
                // The number after "ch" counts list entries, not lines: "port0/line0:7" is one
                // entry, so the eight lines appear as ch1.
                const std::string name = std::string(kindName(shape.kind)) + "/" + model->model +
                                         "/ch" + std::to_string(shape.channels.size()) + mode;
                benchmark::RegisterBenchmark(("warm/" + name).c_str(), [model, shape, bookkeeping](
                                                                           benchmark::State& s) {
                    warmRound(s, *model, shape, bookkeeping);
                })->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("cold/" + name).c_str(), [model, shape, bookkeeping](
                                                                           benchmark::State& s) {
                    coldRound(s, *model, shape, bookkeeping);
                })->Unit(benchmark::kMicrosecond);
            }
        }
        // The warm analog input round against its channel count.
        for (const auto& tasks : boards)
            for (uint32_t n = 1; n <= tasks.aiMaximum; ++n) {
                const tModelRow* model = &tasks.model;
                const std::string name =
                    "warmByChannels/AI/" + model->model + "/ch" + std::to_string(n) + mode;
                benchmark::RegisterBenchmark(name.c_str(), [model, n,
                                                            bookkeeping](benchmark::State& s) {
                    // The shape is a temporary that lives until warmRound returns, which covers
                    // the task that refers to it.
                    warmRound(s, *model, aiShape(n), bookkeeping);
                })->Unit(benchmark::kMicrosecond);
            }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    // Initialize removes the options it knows and lowers count, so what is left is unknown to both
    // parsers and ends the program before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
