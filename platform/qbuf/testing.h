// Test controls of the buffer library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/iOutputDMADataTransferExpert.h"

namespace nQBUFX100::testing {

// One operation of a DMA expert: its slot and the value it was given (integers in `value`,
// the rate in `rate`; the slot alone for the others).
struct tDMACall {
    uint32_t slot = 0;
    uint64_t value = 0;
    double rate = 0.0;
};

// What a DMA input expert was asked, in order: by name ("setUp", "getStreamPrimitiveID", ...)
// and by slot with the value, and its scripted answers at slots 4, 18, 42 and 43.
struct tDMAExpertRecord {
    uint32_t allocationFlags = 0;
    std::vector<std::string> calls;
    std::vector<tDMACall> operations;
    const nQEXP200::iTaskFacade* facade = nullptr;  // the last setUp's
    nQBUFD100::tDMAConfigParamBlock configuration;  // the last one set
    uint32_t streamPrimitiveID = 0xFFFFFFFF;        // scripted answers
    uint32_t chosenBufferSize = 0;
    uint32_t transferPrimitiveID0 = 0xFFFFFFFF;
    uint32_t transferPrimitiveID1 = 0xFFFFFFFF;
    std::vector<uint32_t> slots() const;
};

// The record of an expert the factory made; null for anything else.
tDMAExpertRecord* recordOf(iInputDMADataTransferExpert* expert);
// The experts made since the last reset, alive or not: their allocation flags.
std::vector<uint32_t> createdInputExperts();
int64_t liveInputExperts();
// The n-th creation from now on (1 = the next) fails with the code.
void failNthInputExpert(uint64_t n, int32_t code);

// ---- DMA output experts ----------------------------------------------------------------------

using tOutputDMACall = tDMACall;
// The slots of the calls, in order.
std::vector<uint32_t> slotsOf(const std::vector<tDMACall>& calls);

// What a DMA output expert was asked, in order, and its scripted answers at slots 4, 42, 43.
struct tOutputDMAExpertRecord {
    std::vector<tOutputDMACall> calls;
    const nQEXP200::iTaskFacade* facade = nullptr;  // the last setUp's
    nQBUFD100::tDMAConfigParamBlock configuration;  // the last one set
    uint32_t streamPrimitiveID = 0xFFFFFFFF;
    uint32_t transferPrimitiveID0 = 0xFFFFFFFF;
    uint32_t transferPrimitiveID1 = 0xFFFFFFFF;
    uint32_t finished = 0;  // finish calls, the factory's included
    std::vector<uint32_t> slots() const;
};

// The record of a DMA output expert the factory made; null for anything else.
tOutputDMAExpertRecord* recordOf(iOutputDMADataTransferExpert* expert);
// The DMA output experts made since the last reset, alive or not.
uint64_t createdOutputExperts();
int64_t liveOutputExperts();
// The n-th creation from now on (1 = the next) fails with the code.
void failNthOutputExpert(uint64_t n, int32_t code);
// The n-th creation from now on answers null and leaves the status as it was.
void nullNthOutputExpert(uint64_t n);
// The marker a list call of either DMA expert adds: {0xFFFFFFE0 + list, call number}; the
// terminal an output expert adds has this primitive id.
constexpr uint32_t kMarkerBase = 0xFFFFFFE0u;
constexpr uint32_t kOutputMarkerTerminalID = 0xFFFFFFD0u;

void reset();

}  // namespace nQBUFX100::testing
