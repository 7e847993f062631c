// Test controls of the Windows services stand-in. Never included by the plug-in.
#pragma once

namespace nWIN::testing {
void failModuleFileName(bool on);
void reset();
}  // namespace nWIN::testing
