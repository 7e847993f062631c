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
// initialize2 calls so far; the n-th from now on (1 = the next) fails with the code.
uint64_t initialize2Calls();
void failNthInitialize2(uint64_t n, int32_t code);

// The device identifier getDeviceIdentifier answers for the GUID. An unknown GUID fails with
// the code given here (-50004 unless set).
void setDeviceIdentifier(const nQOBJ100::tGUID& device, std::u16string identifier);
void setUnknownDeviceIdentifierCode(int32_t code);
std::vector<nQOBJ100::tGUID> deviceIdentifierQueries();

// Configurations initialized and not yet finalized.
int64_t openConfigurations();

void reset();

}  // namespace nQHWC100::testing
