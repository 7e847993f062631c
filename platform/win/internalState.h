// State shared by the parts of the Windows services stand-in; neither the plug-in nor tests
// include it (tests use win/testing.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace nWIN::detail {

bool codePageConversionFails();
void journalCodePageCall(bool toWide, uint32_t codePage, int32_t answer);

// UTF-16 and UTF-8 as the file system and dlopen see names; false for invalid text.
bool utf16ToUtf8(const char16_t* text, std::size_t units, std::string& out);
bool utf8ToUtf16(const char* text, std::size_t bytes, std::u16string& out);

void resetCodePage();
void resetRegistry();
void resetLibraries();
void resetCriticalSections();
void resetFiles();

// Restores the load state of every part but the module file name.
void resetServices();

}  // namespace nWIN::detail
