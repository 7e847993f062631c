// Module entry and package phase function of the library.
#pragma once
#include <cstdint>

extern "C" {
// Reasons: 1 process attach, 2 thread attach, 3 thread detach, 0 process detach.
int32_t DllMain(void* module, uint32_t reason, void* reserved);
int32_t qfwMain(int32_t phase);

// For tests only: the next runs of `phase` answer `result` (0 restores the normal answer).
void qvelruForcePhaseResultForTests(int32_t phase, int32_t result);
}

namespace nQVELR100 {
inline constexpr const char* kModuleFileName = "qvelru.dll";
const char* getBuildBanner();
}  // namespace nQVELR100
