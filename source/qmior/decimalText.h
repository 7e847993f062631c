// Small decimal text functions for reading numbers out of names.
#pragma once
#include <cstdint>

namespace nQVELR100::nQGLORN_1_0 {

// Writes the digits of the value and a terminator into a buffer of at least 11 characters;
// answers the position of the terminator.
char16_t* unsignedToDecimal(char16_t* buffer, uint32_t value);

// After leading white space: "0x" selects base 16, else base 10, where "radix#digits" reads the
// digits in that radix. The value wraps in 32 bits. A null text reads as 0.
uint32_t parseUnsigned(const char* text);
// A '-' after leading white space negates the unsigned value of the rest.
int32_t parseInteger(const char* text);

}  // namespace nQVELR100::nQGLORN_1_0
