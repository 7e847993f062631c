// Test controls of the hardware configuration stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tGUID.h"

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
// The names getDeviceGuidByDeviceIdentifier knows, each for its device; an unknown name fails
// with the code (-50004 unless set).
void nameDevice(const nQOBJ100::tGUID& device, std::u16string name);
void setUnknownDeviceNameCode(int32_t code);
// Calls of enableCFGDBChangeDetection, each with its status on exit.
std::vector<int32_t> changeDetectionCalls();
// Part of reset(): no names, no calls.
void resetDeviceNames();

// Configurations initialized and not yet finalized.
int64_t openConfigurations();

void reset();

}  // namespace nQHWC100::testing
