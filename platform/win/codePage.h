// Code-page conversion of the Windows kernel, over the C library. Code page 0 (the system's
// default) is UTF-8; 1252, 932, 949 and 936 convert through iconv. Invalid input, an unknown
// code page and a too small buffer answer 0.
#pragma once
#include <cstdint>

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t MB_ERR_INVALID_CHARS = 0x8;

// A source length of -1 means a terminated source, and the answer counts the terminator.
// A destination size of 0 asks for the length only. Answers the units written, or 0.
int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* source,
                            int32_t sourceBytes, char16_t* destination, int32_t destinationUnits);
int32_t WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* source,
                            int32_t sourceUnits, char* destination, int32_t destinationBytes,
                            const char* defaultChar, int32_t* usedDefaultChar);
