// Test controls of the Windows services stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <vector>

namespace nWIN::testing {
void failModuleFileName(bool on);

// Code-page conversion.
struct tCodePageCall {
    bool toWide;  // MultiByteToWideChar, else WideCharToMultiByte
    uint32_t codePage;
    int32_t answer;
};
std::vector<tCodePageCall> codePageCalls();
void failCodePageConversion(bool on);

void reset();
}  // namespace nWIN::testing
