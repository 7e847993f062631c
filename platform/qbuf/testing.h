// Test controls of the buffer library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qbuf/iInputDMADataTransferExpert.h"

namespace nQBUFX100::testing {

// What a DMA input expert was asked, in order ("setUp", "getStreamPrimitiveID", ...).
struct tDMAExpertRecord {
    uint32_t allocationFlags = 0;
    std::vector<std::string> calls;
    const nQEXP200::iTaskFacade* facade = nullptr;  // the last setUp's
    uint32_t streamPrimitiveID = 0xFFFFFFFF;        // scripted answers
    uint32_t transferPrimitiveID0 = 0xFFFFFFFF;
    uint32_t transferPrimitiveID1 = 0xFFFFFFFF;
};

// The record of an expert the factory made; null for anything else.
tDMAExpertRecord* recordOf(iInputDMADataTransferExpert* expert);
// The experts made since the last reset, alive or not: their allocation flags.
std::vector<uint32_t> createdInputExperts();
int64_t liveInputExperts();
// The n-th creation from now on (1 = the next) fails with the code.
void failNthInputExpert(uint64_t n, int32_t code);

void reset();

}  // namespace nQBUFX100::testing
