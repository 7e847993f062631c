// State shared by the parts of the Windows services stand-in; neither the plug-in nor tests
// include it (tests use win/testing.h).
#pragma once
#include <cstdint>

namespace nWIN::detail {

bool codePageConversionFails();
void journalCodePageCall(bool toWide, uint32_t codePage, int32_t answer);

// Restores the load state of every part but the module file name.
void resetServices();

}  // namespace nWIN::detail
