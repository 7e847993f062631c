/*
 * Builds the output-side test double of the DMA expert and the factory that hands it out. A call
 * on the expert goes through _call, which refuses a fatal status and otherwise appends slot and
 * value to the expert's record; tests reach that record through recordOf. The factory keeps its
 * counts and its planned failure in one shared state, which it changes under the state's guard
 * when it creates an expert. A planned failure has to be armed before the createOutputExpert call
 * it is meant to hit. The attribute map of tDMAConfigParamBlock is implemented here too.
 */
#include <mutex>
#include <new>

#include "qbuf/factoryBooks.h"
#include "qbuf/iOutputDMADataTransferExpert.h"
#include "qbuf/testing.h"
#include "qexp/iItemAdder.h"
#include "qexp/tTerminal.h"
#include "qrtl/tControlOperation.h"

namespace nQBUFD100 {

// Inserts or overwrites, so the last value set for a key wins. The function is noexcept, so a
// bad_alloc that left it would end the process; it is caught, and a new key is then simply absent
// for getU32Attribute.
void tDMAConfigParamBlock::setU32Attribute(uint32_t key, uint32_t value) noexcept {
    try {
        mAttributes[key] = value;
    } catch (const std::bad_alloc&) {
    }
}

// Uses find rather than operator[], which would insert a zero for a missing key and could not be
// called on a const map. When the key is missing, value is left untouched, so a caller can load it
// with a default first.
bool tDMAConfigParamBlock::getU32Attribute(uint32_t key, uint32_t& value) const {
    const auto found = mAttributes.find(key);
    if (found == mAttributes.end()) return false;
    value = found->second;
    return true;
}

}  // namespace nQBUFD100

namespace nQBUFX100 {

// The word holds its own address, which no other object in the process has, so the class gets a
// unique mark without a list of numbers to maintain.
nQOBJ100::tClassIDWord iOutputDMADataTransferExpert::kClassIDWord =
    &iOutputDMADataTransferExpert::kClassIDWord;
void* iOutputDMADataTransferExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iOutputDMADataTransferExpert,
                                      nQEXP200::iControlProviderExpert,
                                      nQMEX200::iTerminalProviderExpert>(this, classID);
}

namespace {

struct tState : detail::tFactoryBooks {
    uint64_t created = 0;
    // Chooses how a planned failure looks: false reports the code in the status, true returns null
    // and leaves the status as it was.
    bool answerNull = false;
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe, so callers do not depend on the initialization order of other files.
tState& state() {
    static tState s;
    return s;
}

// Journals every operation by slot; list calls add a marker entry, addTerminals a marker
// terminal.
class tRecordingOutputExpert final : public iOutputDMADataTransferExpert {
  public:
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark(0, adder, status);
    }
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark(1, adder, status);
    }
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark(2, adder, status);
    }
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        _mark(3, adder, status);
    }
    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override {
        // 1000 keeps this entry apart from the slot numbers journaled by the other methods. When
        // the call is refused, neither the adder nor provided is touched.
        if (!_call(1000, 0, status)) return;
        nQMEX200::tTerminal terminal;
        terminal.setPrimitiveID(testing::kOutputMarkerTerminalID);
        adder.add(terminal, status);
        provided = 1;
    }
    uint32_t getStreamPrimitiveID(nQSTAT100::tStatus2& status) override {
        // 0xFFFFFFFF is the answer when the call was not journaled, so a test can tell it from the
        // ID planted in the record. The two transfer ID getters work the same way.
        return _call(4, 0, status) ? record.streamPrimitiveID : 0xFFFFFFFF;
    }
    void setDeviceGUID(const nQOBJ100::tGUID&, nQSTAT100::tStatus2& status) override {
        _call(6, 0, status);
    }
    void setConfigParamBlock(const nQBUFD100::tDMAConfigParamBlock& block,
                             nQSTAT100::tStatus2& status) override {
        // The journal entry comes before the copy, so slot 8 shows up in the record even when
        // copying the block runs out of memory.
        if (!_call(8, 0, status)) return;
        try {
            record.configuration = block;
        } catch (const std::bad_alloc&) {
        }
    }
    void setSampleAggregateSize(uint32_t v, nQSTAT100::tStatus2& s) override { _call(10, v, s); }
    void setIsContinuous(uint32_t v, nQSTAT100::tStatus2& s) override { _call(12, v, s); }
    void setSamplesPerChannel(uint64_t v, nQSTAT100::tStatus2& s) override { _call(14, v, s); }
    void setSampleRate(double rate, nQSTAT100::tStatus2& status) override {
        // The journal's value field is an integer, so the rate goes into the separate rate field
        // of the entry that _call has just appended. Reading back() is valid only because _call
        // returned true.
        if (_call(16, 0, status)) record.calls.back().rate = rate;
    }
    void setBufferSize(uint32_t v, nQSTAT100::tStatus2& s) override { _call(17, v, s); }
    void setValue19(uint32_t v, nQSTAT100::tStatus2& s) override { _call(19, v, s); }
    void setBlockMultiple(uint32_t v, nQSTAT100::tStatus2& s) override { _call(22, v, s); }
    void setBlockMultipleEnabled(uint32_t v, nQSTAT100::tStatus2& s) override { _call(28, v, s); }
    void afterWriterID(uint32_t v, nQSTAT100::tStatus2& s) override { _call(41, v, s); }
    uint32_t getTransferPrimitiveID0(nQSTAT100::tStatus2& status) override {
        return _call(42, 0, status) ? record.transferPrimitiveID0 : 0xFFFFFFFF;
    }
    uint32_t getTransferPrimitiveID1(nQSTAT100::tStatus2& status) override {
        return _call(43, 0, status) ? record.transferPrimitiveID1 : 0xFFFFFFFF;
    }
    void setUp(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status) override {
        // Keeps the address and not a copy, so the pointer in the record is usable only as long as
        // the caller's facade lives.
        if (_call(44, 0, status)) record.facade = &facade;
    }
    void finish(nQSTAT100::tStatus2& status) override {
        if (_call(45, 0, status)) ++record.finished;
    }
    void release(nQSTAT100::tStatus2& status) override { _call(46, 0, status); }
    void setRegenerationAllowed(uint32_t v, nQSTAT100::tStatus2& s) override { _call(48, v, s); }
    void setTimingPrimitiveID(uint32_t v, nQSTAT100::tStatus2& s) override { _call(50, v, s); }
    void setProducedControlCode(uint32_t v, nQSTAT100::tStatus2& s) override { _call(52, v, s); }
    void setUseOnlyOnboardMemory(uint32_t v, nQSTAT100::tStatus2& s) override { _call(53, v, s); }
    void setValue55(uint32_t v, nQSTAT100::tStatus2& s) override { _call(55, v, s); }
    void setWaitBehavior(uint32_t v, nQSTAT100::tStatus2& s) override { _call(57, v, s); }
    void setSleepTimeMs(uint32_t v, nQSTAT100::tStatus2& s) override { _call(58, v, s); }
    void setValue60(uint32_t v, nQSTAT100::tStatus2& s) override { _call(60, v, s); }
    void setOnboardBytes(uint32_t v, nQSTAT100::tStatus2& s) override { _call(61, v, s); }
    void setAlignment(uint32_t v, nQSTAT100::tStatus2& s) override { _call(62, v, s); }

    testing::tOutputDMAExpertRecord record;

  private:
    // Returns true only when the entry was appended. A fatal status leaves no trace in the
    // journal, which lets a test see that a call was made with a good status.
    bool _call(uint32_t slot, uint64_t value, const nQSTAT100::tStatus2& status) {
        if (status.isFatal()) return false;
        try {
            record.calls.push_back({slot, value, 0.0});
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void _mark(uint32_t list, tAdder& adder, nQSTAT100::tStatus2& status) {
        if (!_call(list, 0, status)) return;
        // The marker encodes the list in its first value and the journal length in its second,
        // counted after the entry was added. If addStartOperations is the third journaled call,
        // the marker is kMarkerBase + 1 with 3, which ties the operation to its place in the call
        // order.
        adder.add(nQRTL100::tControlOperation{testing::kMarkerBase + list,
                                              static_cast<uint32_t>(record.calls.size())},
                  status);
    }
};

}  // namespace

iOutputDMADataTransferExpert* tDMAExpertFactory::createOutputExpert(nQSTAT100::tStatus2& status) {
    // A fatal status returns before failsNow is asked, so such a call does not use up a planned
    // failure.
    if (status.isFatal()) return nullptr;
    std::lock_guard guard(state().guard);
    if (state().failsNow()) {
        if (!state().answerNull) detail::reportFactoryFailure(state().code, status);
        return nullptr;
    }
    try {
        auto* expert = new tRecordingOutputExpert();
        // Counted only after new has succeeded, so an allocation failure changes neither count.
        // Unlike live, created is not lowered when an expert is destroyed.
        ++state().created;
        ++state().live;
        return expert;
    } catch (const std::bad_alloc&) {
        detail::reportFactoryFailure(-50352, status);
        return nullptr;
    }
}

void tDMAExpertFactory::destroyOutputExpert(iOutputDMADataTransferExpert* expert,
                                            nQSTAT100::tStatus2& status) {
    if (expert == nullptr) return;
    // finish gets a fresh status, because _call would skip it if the caller's status were already
    // fatal. The outcome in own is dropped and the caller's status stays unchanged.
    nQSTAT100::tStatus2 own;
    expert->finish(own);
    (void)status;
    delete expert;
    state().destroyed();
}

namespace testing {

std::vector<uint32_t> tOutputDMAExpertRecord::slots() const { return slotsOf(calls); }

// Gives null for a null pointer and for an expert of another class. The record is a member of the
// expert, so the pointer dies with destroyOutputExpert; read what is needed before that.
tOutputDMAExpertRecord* recordOf(iOutputDMADataTransferExpert* expert) {
    auto* recording = dynamic_cast<tRecordingOutputExpert*>(expert);
    return recording != nullptr ? &recording->record : nullptr;
}

uint64_t createdOutputExperts() {
    std::lock_guard guard(state().guard);
    return state().created;
}

int64_t liveOutputExperts() { return state().liveCount(); }

void failNthOutputExpert(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().code = code;
    // Cleared so that an earlier nullNthOutputExpert does not suppress the code set here.
    state().answerNull = false;
}

void nullNthOutputExpert(uint64_t n) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().answerNull = true;
}

// Forgets the created count and any planned failure but leaves live alone, because experts that
// still exist will be subtracted when they are destroyed.
void resetOutputDMAExperts() {
    std::lock_guard guard(state().guard);
    state().created = 0;
    state().countdown = 0;
    state().code = 0;
    state().answerNull = false;
}

}  // namespace testing
}  // namespace nQBUFX100
