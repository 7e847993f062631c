#include <memory>
#include <mutex>
#include <new>

#include "qbuf/factoryBooks.h"
#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/testing.h"
#include "qrtl/tControlOperation.h"

namespace nQBUFX100 {

nQOBJ100::tClassIDWord iInputDMADataTransferExpert::kClassIDWord =
    &iInputDMADataTransferExpert::kClassIDWord;
void* iInputDMADataTransferExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iInputDMADataTransferExpert, nQEXP200::iControlProviderExpert,
                                      nQMEX200::iTerminalProviderExpert>(this, classID);
}

namespace {

struct tState : detail::tFactoryBooks {
    std::vector<uint32_t> created;
};

tState& state() {
    static tState s;
    return s;
}

// Marks each list call with the entry {0xFFFFFFE0 + list, call number}.
class tRecordingInputExpert final : public iInputDMADataTransferExpert {
  public:
    explicit tRecordingInputExpert(uint32_t flags) { record.allocationFlags = flags; }

    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark("addCommitOperations", 0, adder, status);
    }
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark("addStartOperations", 1, adder, status);
    }
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark("addStopOperations", 2, adder, status);
    }
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark("addUncommitOperations", 3, adder, status);
    }
    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>&, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override {
        if (_call("addTerminals", status)) provided = 0;
    }
    uint32_t getStreamPrimitiveID(nQSTAT100::tStatus2& status) override {
        return _call("getStreamPrimitiveID", status) ? record.streamPrimitiveID : 0xFFFFFFFF;
    }
    void setDeviceGUID(const nQOBJ100::tGUID&, nQSTAT100::tStatus2& status) override {
        _operation("setDeviceGUID", 6, 0, status);
    }
    uint32_t getTransferPrimitiveID0(nQSTAT100::tStatus2& status) override {
        return _call("getTransferPrimitiveID0", status) ? record.transferPrimitiveID0 : 0xFFFFFFFF;
    }
    uint32_t getTransferPrimitiveID1(nQSTAT100::tStatus2& status) override {
        return _call("getTransferPrimitiveID1", status) ? record.transferPrimitiveID1 : 0xFFFFFFFF;
    }
    void setUp(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status) override {
        if (_call("setUp", status)) record.facade = &facade;
    }
    void finish(nQSTAT100::tStatus2& status) override { _call("finish", status); }
    void release(nQSTAT100::tStatus2& status) override { _call("release", status); }
    void setConfigParamBlock(const nQBUFD100::tDMAConfigParamBlock& block,
                             nQSTAT100::tStatus2& status) override {
        if (!_operation("setConfigParamBlock", 8, 0, status)) return;
        try {
            record.configuration = block;
        } catch (const std::bad_alloc&) {
        }
    }
    void setSampleAggregateSize(uint32_t bytes, nQSTAT100::tStatus2& status) override {
        _operation("setSampleAggregateSize", 10, bytes, status);
    }
    void setIsContinuous(uint32_t continuous, nQSTAT100::tStatus2& status) override {
        _operation("setIsContinuous", 12, continuous, status);
    }
    void setSamplesPerChannel(uint64_t samples, nQSTAT100::tStatus2& status) override {
        _operation("setSamplesPerChannel", 14, samples, status);
    }
    void setSampleRate(double rate, nQSTAT100::tStatus2& status) override {
        _operation("setSampleRate", 16, 0, status, rate);
    }
    void setBufferSize(uint64_t samples, nQSTAT100::tStatus2& status) override {
        _operation("setBufferSize", 17, samples, status);
    }
    void setBlockMultiple(uint32_t multiple, nQSTAT100::tStatus2& status) override {
        _operation("setBlockMultiple", 22, multiple, status);
    }
    void setBlockMultipleEnabled(uint32_t enabled, nQSTAT100::tStatus2& status) override {
        _operation("setBlockMultipleEnabled", 28, enabled, status);
    }
    void setOverwriteAllowed(uint32_t allowed, nQSTAT100::tStatus2& status) override {
        _operation("setOverwriteAllowed", 48, allowed, status);
    }
    void setPretriggerSamples(uint64_t samples, nQSTAT100::tStatus2& status) override {
        _operation("setPretriggerSamples", 50, samples, status);
    }
    void setWaitBehavior(uint32_t behavior, nQSTAT100::tStatus2& status) override {
        _operation("setWaitBehavior", 54, behavior, status);
    }
    void setSleepTimeMs(uint32_t milliseconds, nQSTAT100::tStatus2& status) override {
        _operation("setSleepTimeMs", 55, milliseconds, status);
    }

    testing::tDMAExpertRecord record;

  private:
    bool _call(const char* name, const nQSTAT100::tStatus2& status) {
        if (status.isFatal()) return false;
        try {
            record.calls.emplace_back(name);
        } catch (const std::bad_alloc&) {
        }
        return true;
    }
    bool _operation(const char* name, uint32_t slot, uint64_t value,
                    const nQSTAT100::tStatus2& status, double rate = 0.0) {
        if (!_call(name, status)) return false;
        try {
            record.operations.push_back({slot, value, rate});
        } catch (const std::bad_alloc&) {
        }
        return true;
    }
    void _mark(const char* name, uint32_t list, tAdder& adder, nQSTAT100::tStatus2& status) {
        if (!_call(name, status)) return;
        adder.add(nQRTL100::tControlOperation{0xFFFFFFE0u + list,
                                              static_cast<uint32_t>(record.calls.size())},
                  status);
    }
};

}  // namespace

iInputDMADataTransferExpert* tDMAExpertFactory::createInputExpert(uint32_t allocationFlags,
                                                                  nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    std::lock_guard guard(state().guard);
    if (state().failsNow()) {
        detail::reportFactoryFailure(state().code, status);
        return nullptr;
    }
    try {
        auto expert = std::make_unique<tRecordingInputExpert>(allocationFlags);
        state().created.push_back(allocationFlags);
        ++state().live;
        return expert.release();
    } catch (const std::bad_alloc&) {
        detail::reportFactoryFailure(-50352, status);
        return nullptr;
    }
}

void tDMAExpertFactory::destroyInputExpert(iInputDMADataTransferExpert* expert,
                                           nQSTAT100::tStatus2&) {
    if (expert == nullptr) return;
    delete expert;
    state().destroyed();
}

namespace testing {

// The output experts keep their books beside the input experts'.
void resetOutputDMAExperts();

tDMAExpertRecord* recordOf(iInputDMADataTransferExpert* expert) {
    auto* recording = dynamic_cast<tRecordingInputExpert*>(expert);
    return recording != nullptr ? &recording->record : nullptr;
}

std::vector<uint32_t> createdInputExperts() {
    std::lock_guard guard(state().guard);
    return state().created;
}

int64_t liveInputExperts() { return state().liveCount(); }

void failNthInputExpert(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().code = code;
}

void reset() {
    std::lock_guard guard(state().guard);
    state().created.clear();
    state().countdown = 0;
    state().code = 0;
    resetOutputDMAExperts();
}

}  // namespace testing
}  // namespace nQBUFX100
