// Test controls of the runtime library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qobj/tObject.h"

namespace nQRTL100::testing {

// While on, every string buffer of an identifier or environment id fails to allocate: the
// value's allocation-failed flag is set instead.
void failStringAllocations(bool on);

// ---- Driver access ------------------------------------------------------------------------

// Another machine knows the test's own machine by this name.
inline constexpr const char* kHomeMachineName = "qvelhome";
// The machine whose code runs now; "", "localhost" and "127.0.0.1" are the test's own. Driver
// handles answer "" as the host of the boards on it.
void setCurrentMachine(std::string machine);
std::string currentMachine();

// nQRTL120::tDriverProxy objects alive, clones included.
int64_t liveDriverHandles();
// Made by tDriverBroker::createDriverClient and not yet destroyed.
int64_t liveDriverClients();

enum class tBrokerCall { kControl, kCreate, kDestroy };
struct tBrokerCallRecord {
    uint64_t stamp = 0;
    tBrokerCall call = tBrokerCall::kControl;
    nQOBJ100::tGUID device;
    std::string host;                           // controlDriver
    uint32_t code = 0;                          // controlDriver
    std::string className;                      // createDriverClient: the class asked for
    const nQOBJ100::tObject* client = nullptr;  // made or destroyed; compared, never used
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
const std::vector<tBrokerCallRecord>& brokerCalls();
// The nth createDriverClient from now on (1 = the next) fails with the code.
void failNthDriverClientCreation(uint64_t n, int32_t code);

// Part of reset(): the current machine back home, the journal and scripts forgotten; clients
// left alive are forgotten too (the test that left them has failed).
void resetDriverAccess();

void reset();

}  // namespace nQRTL100::testing
