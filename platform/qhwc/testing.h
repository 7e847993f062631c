// Test controls of the hardware configuration stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nQHWC100::testing {

struct tInitializeCall {
    bool hostGiven;
    std::u16string host;
    uint32_t flags;
    int32_t statusOnExit;
};
std::vector<tInitializeCall> initializeCalls();
// The n-th initialize from now on (1 = the next) fails with the code.
void failNthInitialize(uint64_t n, int32_t code);
// Configurations initialized and not yet finalized.
int64_t openConfigurations();

void reset();

}  // namespace nQHWC100::testing
