// Test controls of the runtime library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>

namespace nQRTL100::testing {

// While on, every string buffer of an identifier or environment id fails to allocate: the
// value's allocation-failed flag is set instead.
void failStringAllocations(bool on);

void reset();

}  // namespace nQRTL100::testing
