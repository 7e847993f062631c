// Test controls of the power-up library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>

namespace nQPDX000::testing {

// Calls of the base initialize since the last reset, and the task facade of the last one.
uint64_t baseInitializeCalls();
const void* lastTaskFacade();
// Every base initialize from now on fails with the code (0 switches it off).
void failBaseInitialize(int32_t code);

void reset();

}  // namespace nQPDX000::testing
