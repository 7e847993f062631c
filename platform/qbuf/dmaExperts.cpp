/*
 * Makes input DMA experts that write down the calls they receive, and gives tests access to what
 * was written. The factory creates a tRecordingInputExpert, whose overrides pass through the _call
 * helpers into a public record that recordOf hands out. The factory and the testing functions
 * share one tState under its mutex: the flags of past creations, the number of live experts and a
 * countdown to a creation that is to fail. A call that arrives with a fatal status leaves no trace
 * in the record.
 */
#include <memory>
#include <mutex>
#include <new>

#include "qbuf/factoryBooks.h"
#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/testing.h"
#include "qrtl/tControlOperation.h"

namespace nQBUFX100 {

// The word is initialised with its own address, which gives the class a distinct value without a
// central list of numbers.
nQOBJ100::tClassIDWord iInputDMADataTransferExpert::kClassIDWord =
    &iInputDMADataTransferExpert::kClassIDWord;
void* iInputDMADataTransferExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iInputDMADataTransferExpert, nQEXP200::iControlProviderExpert,
                                      nQMEX200::iTerminalProviderExpert>(this, classID);
}

namespace {

// created keeps the flags of every successful creation in order, including those of experts since
// destroyed; only reset empties it.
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
        // On a fatal status the caller's count is left untouched.
        if (_call("addTerminals", status)) provided = 0;
    }
    uint32_t getStreamPrimitiveID(nQSTAT100::tStatus2& status) override {
        // The ID comes from the record, so a test can set it there beforehand. All ones is
        // returned when the call was not journalled.
        return _call("getStreamPrimitiveID", 4, 0, status) ? record.streamPrimitiveID : 0xFFFFFFFF;
    }
    void setDeviceGUID(const nQOBJ100::tGUID&, nQSTAT100::tStatus2& status) override {
        _call("setDeviceGUID", 6, 0, status);
    }
    void setConfigParamBlock(const nQBUFD100::tDMAConfigParamBlock& block,
                             nQSTAT100::tStatus2& status) override {
        if (!_call("setConfigParamBlock", 8, 0, status)) return;
        // The copy may run out of memory. That is caught here so the exception does not leave the
        // override; the call itself stays in the journal.
        try {
            record.configuration = block;
        } catch (const std::bad_alloc&) {
        }
    }
    void setSampleAggregateSize(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setSampleAggregateSize", 10, v, s);
    }
    void setIsContinuous(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setIsContinuous", 12, v, s);
    }
    void setSamplesPerChannel(uint64_t v, nQSTAT100::tStatus2& s) override {
        _call("setSamplesPerChannel", 14, v, s);
    }
    void setSampleRate(double rate, nQSTAT100::tStatus2& status) override {
        // back() is the entry _call has just added, because _call returns true only after the push
        // succeeded. The rate goes into the entry's own double and its integer value stays 0.
        if (_call("setSampleRate", 16, 0, status)) record.operations.back().rate = rate;
    }
    void setBufferSize(uint64_t v, nQSTAT100::tStatus2& s) override {
        _call("setBufferSize", 17, v, s);
    }
    uint32_t getChosenBufferSize(nQSTAT100::tStatus2& status) override {
        return _call("getChosenBufferSize", 18, 0, status) ? record.chosenBufferSize : 0;
    }
    void setBlockMultiple(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setBlockMultiple", 22, v, s);
    }
    void setBlockMultipleEnabled(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setBlockMultipleEnabled", 28, v, s);
    }
    void setConditionFlag(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setConditionFlag", 38, v, s);
    }
    uint32_t getTransferPrimitiveID0(nQSTAT100::tStatus2& status) override {
        return _call("getTransferPrimitiveID0", 42, 0, status) ? record.transferPrimitiveID0
                                                               : 0xFFFFFFFF;
    }
    uint32_t getTransferPrimitiveID1(nQSTAT100::tStatus2& status) override {
        return _call("getTransferPrimitiveID1", 43, 0, status) ? record.transferPrimitiveID1
                                                               : 0xFFFFFFFF;
    }
    void setUp(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status) override {
        // Only the address is kept, so the facade must still exist whenever it is reached through
        // the record.
        if (_call("setUp", 44, 0, status)) record.facade = &facade;
    }
    void finish(nQSTAT100::tStatus2& status) override { _call("finish", 45, 0, status); }
    void release(nQSTAT100::tStatus2& status) override { _call("release", 46, 0, status); }
    void setOverwriteAllowed(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setOverwriteAllowed", 48, v, s);
    }
    void setPretriggerSamples(uint64_t v, nQSTAT100::tStatus2& s) override {
        _call("setPretriggerSamples", 50, v, s);
    }
    // The mode comes in by reference but is only read; the caller's variable does not change.
    void setStreamMode(uint32_t& v, nQSTAT100::tStatus2& s) override {
        _call("setStreamMode", 52, v, s);
    }
    void setValue53(uint32_t v, nQSTAT100::tStatus2& s) override { _call("setValue53", 53, v, s); }
    void setWaitBehavior(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setWaitBehavior", 54, v, s);
    }
    void setSleepTimeMs(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setSleepTimeMs", 55, v, s);
    }
    void setCondition(uint32_t v, nQSTAT100::tStatus2& s) override {
        _call("setCondition", 57, v, s);
    }

    testing::tDMAExpertRecord record;

  private:
    // The result tells the override whether to carry on. Only a fatal status says no; failing to
    // store the name does not.
    bool _call(const char* name, const nQSTAT100::tStatus2& status) {
        if (status.isFatal()) return false;
        try {
            record.calls.emplace_back(name);
        } catch (const std::bad_alloc&) {
        }
        return true;
    }
    // The slot operations are journalled by slot and value too.
    bool _call(const char* name, uint32_t slot, uint64_t value, const nQSTAT100::tStatus2& status) {
        if (!_call(name, status)) return false;
        try {
            record.operations.push_back({slot, value, 0.0});
        } catch (const std::bad_alloc&) {
            // Returning false keeps setSampleRate from writing its rate into an earlier entry.
            return false;
        }
        return true;
    }
    void _mark(const char* name, uint32_t list, tAdder& adder, nQSTAT100::tStatus2& status) {
        if (!_call(name, status)) return;
        // The size is taken after the name was stored, so numbering starts at 1 and counts the
        // setters too. addStopOperations as the third call on an expert adds {0xFFFFFFE2, 3}.
        adder.add(nQRTL100::tControlOperation{0xFFFFFFE0u + list,
                                              static_cast<uint32_t>(record.calls.size())},
                  status);
    }
};

}  // namespace

iInputDMADataTransferExpert* tDMAExpertFactory::createInputExpert(uint32_t allocationFlags,
                                                                  nQSTAT100::tStatus2& status) {
    // Leaving before failsNow means that a call with a fatal status does not use up the countdown.
    if (status.isFatal()) return nullptr;
    std::lock_guard guard(state().guard);
    if (state().failsNow()) {
        detail::reportFactoryFailure(state().code, status);
        return nullptr;
    }
    try {
        // The unique_ptr owns the expert until the books are written, as push_back may throw.
        // Raising live after it means that only experts really handed out are counted.
        auto expert = std::make_unique<tRecordingInputExpert>(allocationFlags);
        state().created.push_back(allocationFlags);
        ++state().live;
        return expert.release();
    } catch (const std::bad_alloc&) {
        detail::reportFactoryFailure(-50352, status);
        return nullptr;
    }
}

// A null expert changes nothing, and the status is not looked at, so destruction goes ahead even
// after a fatal error. destroyed takes the guard itself, so it must not be held here.
void tDMAExpertFactory::destroyInputExpert(iInputDMADataTransferExpert* expert,
                                           nQSTAT100::tStatus2&) {
    if (expert == nullptr) return;
    delete expert;
    state().destroyed();
}

namespace testing {

// The output experts keep their books beside the input experts'.
void resetOutputDMAExperts();

std::vector<uint32_t> slotsOf(const std::vector<tDMACall>& calls) {
    std::vector<uint32_t> out;
    for (const auto& call : calls) out.push_back(call.slot);
    return out;
}

std::vector<uint32_t> tDMAExpertRecord::slots() const { return slotsOf(operations); }

tDMAExpertRecord* recordOf(iInputDMADataTransferExpert* expert) {
    // The cast gives null for a null pointer and for an expert of another class. The record is a
    // member of the expert, so the returned pointer is valid only until the expert is destroyed.
    auto* recording = dynamic_cast<tRecordingInputExpert*>(expert);
    return recording != nullptr ? &recording->record : nullptr;
}

std::vector<uint32_t> createdInputExperts() {
    std::lock_guard guard(state().guard);
    return state().created;
}

// liveCount locks the guard itself; locking it here as well would deadlock.
int64_t liveInputExperts() { return state().liveCount(); }

// Counts from the next creation and fires once. With n at 2 the first creation lowers it to 1 and
// succeeds, the second reaches 0 and fails with code, and later ones succeed. Zero arms nothing.
void failNthInputExpert(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().code = code;
}

// live is left alone, because experts still in use lower it when they are destroyed, and clearing
// it would then take it below zero.
void reset() {
    std::lock_guard guard(state().guard);
    state().created.clear();
    state().countdown = 0;
    state().code = 0;
    // Runs with the input guard held, so it must not call anything that locks that guard, such as
    // liveInputExperts.
    resetOutputDMAExperts();
}

}  // namespace testing
}  // namespace nQBUFX100
