// The simulated parts of an analog input acquisition: the board's ten AI parts, the buffer
// library's streams, DMA tap and transfer coordinator, and the network proxy pair of a stream
// read on another machine. The parts of one acquisition share a chain: the scanning front end
// gives it the scan list, the user-mode stream the scans and the bytes per scan, the stream
// and the subsystem their running state; the stream's reader (or its proxy's) samples every
// entry of every scan from the test's signal model.
#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "qexp/calibrationStreams.h"
#include "qexp/testing.h"
#include "qrtl/hostedPart.h"

namespace nQEXP200::testing {

namespace {

using nQOBJ100::tStreamValue;
using nQOBJ100::tStreamValueKind;
using nQRTL100::detail::tHostedPart;
using nQSTAT100::tStatus2;

// Names of the parts as the board models and the buffer library give them (both lie above
// this library).
constexpr const char* kFrontEnd = "nQVELR100::tBaseAIScanningFrontEndSupervisor";
constexpr const char* kSubsystem = "nQVELR100::tBaseAISubsystemSupervisor";
constexpr const char* kUserModeStream = "nQBUFR100::tBufferInputStreamUserModeSupervisor";
constexpr const char* kPlainParts[] = {
    "nQVELR100::tBaseAITimingControllerSupervisor",
    "nQVELR100::tBaseAIADCSupervisor",
    "nQVELR100::tBaseAIDeviceFIFOSupervisor",
    "nQVELR100::tBaseAIInterruptTapSupervisor",
    "nQVELR100::tBaseAIDMATapSupervisor",
    "nQBUFR100::tBufferInputStreamKernelModeSupervisor",
    "nQBUFD100::tDMATapPrimitiveSupervisor",
    "nQBUFD100::tDMATransferCoordinatorPrimitiveSupervisor",
};
constexpr uint32_t kStart = 2;
constexpr uint32_t kStop = 3;

struct tEntry {
    int32_t positiveInput = 0;
    int32_t negativeInput = 0;
    int32_t couplingCode = 0;
    uint32_t channelIndex = 0;
    uint32_t filterIndex = 0;
    double rangeMinimum = 0.0;
    double rangeMaximum = 0.0;
};

// What the parts of one acquisition share.
struct tChain {
    nQOBJ100::tGUID device;
    std::vector<tEntry> entries;
    uint64_t scans = 0;
    uint32_t bytesPerScan = 0;
    bool streamRunning = false;
    bool subsystemRunning = false;
    uint64_t position = 0;  // scans read since the stream started
};

struct tChainState {
    std::weak_ptr<tChain> current;  // the chain the parts made now join
    std::vector<tAIRead> reads;
    std::map<uint64_t, tAIReadScript> scripts;  // by read number
    uint64_t readCount = 0;
};

tChainState& state() {
    static tChainState instance;
    return instance;
}

// A front end starts a new chain; other parts join the current one, or start one of their own.
std::shared_ptr<tChain> chainFor(bool fresh) {
    std::shared_ptr<tChain> chain = fresh ? nullptr : state().current.lock();
    if (!chain) {
        chain = std::make_shared<tChain>();
        state().current = chain;
    }
    return chain;
}

// Reads a settings tape value by value; past its end every value is 0.
class tTapeCursor {
  public:
    explicit tTapeCursor(const nQOBJ100::tTape& tape) : mTape(tape) {}
    bool ok() const { return mOk; }
    uint64_t bits() {
        if (mAt >= mTape.size()) {
            mOk = false;
            return 0;
        }
        return mTape[mAt++].bits;
    }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(bits())); }
    int16_t i16() { return static_cast<int16_t>(static_cast<uint16_t>(bits())); }
    void skip(size_t n) {
        for (size_t i = 0; i < n; ++i) bits();
    }
    // A scaled value (i32 mantissa, i16 exponent, i16 unit) in its unit.
    double scaled() {
        const double mantissa = i32();
        const int exponent = i16();
        i16();
        double value = mantissa;
        for (int e = 0; e < exponent; ++e) value *= 10.0;
        for (int e = 0; e > exponent; --e) value /= 10.0;
        return value;
    }
    // A u32 count, then that many values; the count is bounded by the tape.
    void skipList() {
        const uint64_t n = bits();
        skip(static_cast<size_t>(std::min<uint64_t>(n, mTape.size())));
    }
    nQOBJ100::tGUID guid() {
        uint8_t bytes[16] = {};
        for (int word = 0; word < 4; ++word) {
            const auto value = static_cast<uint32_t>(bits());
            for (int i = 0; i < 4; ++i) bytes[word * 4 + i] = static_cast<uint8_t>(value >> 8 * i);
        }
        return nQOBJ100::tGUID(bytes);
    }

  private:
    const nQOBJ100::tTape& mTape;
    size_t mAt = 0;
    bool mOk = true;
};

void journalRead(const tAIRead& read) {
    try {
        state().reads.push_back(read);
    } catch (const std::bad_alloc&) {
    }
}

// The reader of the stream: every entry of every scan, sampled from the signal model.
class tStreamSupervisor final : public nQMRT100::iBufferInputStreamPrimitiveSupervisor,
                                private nQMRT100::iBufferInputStreamReader {
  public:
    explicit tStreamSupervisor(std::shared_ptr<tChain> chain) : mChain(std::move(chain)) {}

    nQMRT100::iBufferInputStreamReader* getReader(tStatus2& status) override {
        return status.code < 0 ? nullptr : this;
    }

  private:
    uint64_t read(uint32_t aggregates, uint32_t timeLimitMs, nQSER100::tArrayWriter2& writer,
                  tStatus2& status) override {
        if (status.code < 0) return 0;
        tChain& chain = *mChain;
        tAIRead record;
        record.device = chain.device;
        record.aggregates = aggregates;
        record.timeLimitMs = timeLimitMs;
        record.capacity = writer.getCapacity();
        const auto channels = static_cast<uint32_t>(chain.entries.size());
        const uint32_t width =
            channels != 0 && chain.bytesPerScan % channels == 0 ? chain.bytesPerScan / channels : 2;
        record.bytesPerSample = width;
        tAIReadScript script;
        const auto found = state().scripts.find(++state().readCount);
        if (found != state().scripts.end()) script = found->second;
        if (!chain.streamRunning || !chain.subsystemRunning) {
            nQRTL100::detail::fail(status, kAIChainNotRunning);
            record.code = status.code;
            journalRead(record);
            return 0;
        }
        const uint64_t left = chain.scans > chain.position ? chain.scans - chain.position : 0;
        const uint64_t scans = std::min<uint64_t>({aggregates, left, script.scans});
        const tAISignalModel& model = aiSignalModel();
        // A signal model may need storage (a board model copies the journals it reads); when it
        // cannot be had the read fails with -50352 and the stream stays where it was.
        try {
            _sample(chain, model, scans, width, writer, status);
        } catch (const std::bad_alloc&) {
            nQRTL100::detail::fail(status, -50352);
            record.code = status.code;
            journalRead(record);
            return 0;
        }
        chain.position += scans;
        if (script.code < 0)
            nQRTL100::detail::fail(status, script.code);
        else if (script.code > 0 && status.code == 0)
            status._allocateImplementationObject(script.code, "qexp", "qexp/aiCalibrationParts", 0,
                                                 nullptr);
        record.scansAnswered = scans;
        record.code = status.code;
        journalRead(record);
        return scans;
    }

    // Every entry of the scans from the signal model into the writer, by runs where the model
    // answers them.
    static void _sample(const tChain& chain, const tAISignalModel& model, uint64_t scans,
                        uint32_t width, nQSER100::tArrayWriter2& writer, tStatus2& status) {
        if (model && model.run() && _readRuns(chain, model.run(), scans, width, writer, status))
            return;
        const auto channels = static_cast<uint32_t>(chain.entries.size());
        for (uint64_t k = 0; k < scans; ++k) {
            for (uint32_t p = 0; p < channels; ++p) {
                const tAISampleRequest request = _request(chain, p, chain.position + k, width);
                const auto code = static_cast<uint64_t>(model ? model(request) : 0);
                uint8_t bytes[8] = {};
                for (uint32_t i = 0; i < width && i < 8; ++i)
                    bytes[i] = static_cast<uint8_t>(code >> 8 * i);
                writer.write(bytes, std::min<uint32_t>(width, 8), status);
            }
        }
    }

    static tAISampleRequest _request(const tChain& chain, uint32_t p, uint64_t scan,
                                     uint32_t width) {
        const tEntry& entry = chain.entries[p];
        tAISampleRequest request;
        request.device = chain.device;
        request.position = p;
        request.scan = static_cast<uint32_t>(scan);
        request.positiveInput = entry.positiveInput;
        request.negativeInput = entry.negativeInput;
        request.couplingCode = entry.couplingCode;
        request.channelIndex = entry.channelIndex;
        request.filterIndex = entry.filterIndex;
        request.rangeMinimum = entry.rangeMinimum;
        request.rangeMaximum = entry.rangeMaximum;
        request.bytesPerSample = width;
        request.isSigned = entry.rangeMinimum < 0.0;
        return request;
    }

    // The same bytes as sample by sample, a block of scans at a time: each entry's run, laid
    // out as the scans interleave it. False, having written nothing, unless the samples are the
    // 16-bit ones of every board, a scan fits the block and the scans keep to the 32-bit scan
    // numbers of the requests.
    static bool _readRuns(const tChain& chain, const tAIRunModel& run, uint64_t scans,
                          uint32_t width, nQSER100::tArrayWriter2& writer, tStatus2& status) {
        constexpr uint32_t kRunScans = 512;
        constexpr uint32_t kBlockBytes = 16384;
        const auto channels = static_cast<uint32_t>(chain.entries.size());
        const uint64_t scanBytes = uint64_t{channels} * 2;
        if (width != 2 || scanBytes > kBlockBytes ||
            chain.position + scans > uint64_t{UINT32_MAX} + 1)
            return false;
        if (scanBytes == 0) return true;
        const auto blockScans =
            static_cast<uint32_t>(std::min<uint64_t>(kRunScans, kBlockBytes / scanBytes));
        int64_t codes[kRunScans];
        uint8_t block[kBlockBytes];
        for (uint64_t k = 0; k < scans; k += blockScans) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(blockScans, scans - k));
            for (uint32_t p = 0; p < channels; ++p) {
                run(_request(chain, p, chain.position + k, width), n, codes);
                uint8_t* at = block + 2 * p;
                for (uint32_t i = 0; i < n; ++i, at += scanBytes) {
                    const auto code = static_cast<uint64_t>(codes[i]);
                    at[0] = static_cast<uint8_t>(code);
                    at[1] = static_cast<uint8_t>(code >> 8);
                }
            }
            writer.write(block, static_cast<uint32_t>(n * scanBytes), status);
        }
        return true;
    }

    std::shared_ptr<tChain> mChain;
};

enum class tRole { kPlain, kFrontEnd, kSubsystem, kUserModeStream, kStreamProxy };

class tAIChainPart final : public tHostedPart {
  public:
    tAIChainPart(tRole role, std::shared_ptr<tChain> chain)
        : mRole(role), mChain(std::move(chain)), mStream(mChain) {}

    void initialize(const nQRTL100::tSettingsSnapshot& settings, tStatus2& status) override {
        _take(settings, status);
    }
    void applySettings(const nQRTL100::tSettingsSnapshot& settings, tStatus2& status) override {
        _take(settings, status);
    }
    // Every control is the supervisors' own business; starts and stops mark the chain.
    void control(uint32_t code, const std::vector<uint8_t>&, uint32_t, std::vector<uint8_t>&,
                 tStatus2&) override {
        if (code != kStart && code != kStop) return;
        if (mRole == tRole::kUserModeStream) {
            mChain->streamRunning = code == kStart;
            if (code == kStart) mChain->position = 0;
        } else if (mRole == tRole::kSubsystem) {
            mChain->subsystemRunning = code == kStart;
        }
    }
    nQOBJ100::tObject* supervisor() override {
        if (mRole == tRole::kUserModeStream || mRole == tRole::kStreamProxy) return &mStream;
        return this;
    }

  private:
    void _take(const nQRTL100::tSettingsSnapshot& settings, tStatus2& status) {
        if (mRole == tRole::kFrontEnd) _takeScanList(settings.tape, status);
        if (mRole == tRole::kUserModeStream) _takeStream(settings.tape, status);
    }

    void _takeScanList(const nQOBJ100::tTape& tape, tStatus2& status) {
        tTapeCursor in(tape);
        const uint64_t count = in.bits();
        std::vector<tEntry> entries;
        try {
            for (uint64_t i = 0; i < count && in.ok(); ++i) {
                tEntry entry;
                in.skip(3);
                entry.rangeMinimum = in.scaled();
                entry.rangeMaximum = in.scaled();
                entry.negativeInput = in.i32();
                entry.positiveInput = in.i32();
                entry.couplingCode = in.i32();
                entry.channelIndex = static_cast<uint32_t>(in.bits());
                entry.filterIndex = static_cast<uint32_t>(in.bits());
                in.skip(6);
                in.scaled();
                in.skip(2);
                in.skipList();
                entries.push_back(entry);
            }
            in.skip(1);
            const nQOBJ100::tGUID device = in.guid();
            if (!in.ok()) {
                nQRTL100::detail::fail(status, nQRTL100::detail::kBadPrimitiveControl);
                return;
            }
            mChain->entries = std::move(entries);
            mChain->device = device;
        } catch (const std::bad_alloc&) {
            nQRTL100::detail::fail(status, -50352);
        }
    }

    // Base part, kernel id, continuous flag, total (u64), rate, dispatcher name, behavior,
    // sleep time, main and mirror buffer sizes, sample aggregate size, ...
    void _takeStream(const nQOBJ100::tTape& tape, tStatus2& status) {
        tTapeCursor in(tape);
        in.skip(3);
        const uint64_t total = in.bits();
        in.skip(6);
        const auto bytesPerScan = static_cast<uint32_t>(in.bits());
        if (!in.ok()) {
            nQRTL100::detail::fail(status, nQRTL100::detail::kBadPrimitiveControl);
            return;
        }
        mChain->scans = total;
        mChain->bytesPerScan = bytesPerScan;
    }

    tRole mRole;
    std::shared_ptr<tChain> mChain;
    tStreamSupervisor mStream;
};

std::unique_ptr<tHostedPart> makeAIPart(const std::string& supervisor) {
    using N = nQMRT100::tNetworkProxyPrimitiveSettings;
    tRole role = tRole::kPlain;
    if (supervisor == kFrontEnd)
        role = tRole::kFrontEnd;
    else if (supervisor == kSubsystem)
        role = tRole::kSubsystem;
    else if (supervisor == kUserModeStream)
        role = tRole::kUserModeStream;
    else if (supervisor == N::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName())
        role = tRole::kStreamProxy;
    else if (supervisor != N::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName() &&
             std::find(std::begin(kPlainParts), std::end(kPlainParts), supervisor) ==
                 std::end(kPlainParts))
        return nullptr;
    return std::make_unique<tAIChainPart>(role, chainFor(role == tRole::kFrontEnd));
}

const bool gAdded = (nQRTL100::detail::addSimulatedPartMaker(&makeAIPart), true);

}  // namespace

const std::vector<tAIRead>& aiReads() { return state().reads; }

void scriptNthAIRead(uint64_t n, tAIReadScript script) {
    if (n == 0) return;
    state().scripts[state().readCount + n] = script;
}

void resetAIChain() {
    tChainState& s = state();
    s.current.reset();
    s.reads.clear();
    s.scripts.clear();
    s.readCount = 0;
}

}  // namespace nQEXP200::testing
