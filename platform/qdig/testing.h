// Test controls of the digital expert library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>

namespace nQDIGX100::testing {

// Calls of tDigDeviceCapabilities::initialize since the last reset.
uint64_t capabilitiesInitializeCalls();
// Every capabilities initialize from now on fails with the code (0 switches it off).
void failCapabilitiesInitialize(int32_t code);

void reset();

}  // namespace nQDIGX100::testing
