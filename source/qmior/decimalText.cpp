/*
 * Converts between 32-bit values and text without the C library's number functions. The parsers
 * share the digit reader, and the signed one builds on the unsigned one.
 */
#include "qmior/decimalText.h"

namespace nQVELR100::nQGLORN_1_0 {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipWhiteSpace(const char* text) {
    while (isWhiteSpace(*text)) ++text;
    return text;
}

// 0..35 for a digit or letter, else a value no base accepts.
uint32_t digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 10);
    return UINT32_MAX;
}

// Stops at the first character that is no digit of the base and leaves text there, so the caller
// can look for '#'.
uint32_t readDigits(const char*& text, uint32_t base) {
    uint32_t value = 0;
    for (uint32_t digit = digitValue(*text); digit < base; digit = digitValue(*++text))
        value = value * base + digit;
    return value;
}

}  // namespace

char16_t* unsignedToDecimal(char16_t* buffer, uint32_t value) {
    char16_t digits[10];
    int count = 0;
    // Digits come out lowest first and are then copied backwards: 407 is stored as 7, 0, 4. The do
    // loop makes 0 yield one digit.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *buffer++ = digits[--count];
    *buffer = 0;
    return buffer;
}

uint32_t parseUnsigned(const char* text) {
    if (text == nullptr) return 0;
    text = skipWhiteSpace(text);
    if (text[0] == '0' && text[1] == 'x') {
        text += 2;
        return readDigits(text, 16);
    }
    const uint32_t value = readDigits(text, 10);
    // The number just read becomes the radix: "16#ff" reads 16, then 255.
    if (*text != '#') return value;
    ++text;
    return readDigits(text, value);
}

int32_t parseInteger(const char* text) {
    if (text == nullptr) return 0;
    // For "-5", 0 - 5 wraps to 4294967291, which converts to -5.
    text = skipWhiteSpace(text);
    // Negated in unsigned arithmetic, so that no value overflows.
    if (*text == '-') return static_cast<int32_t>(0u - parseUnsigned(text + 1));
    return static_cast<int32_t>(parseUnsigned(text));
}

}  // namespace nQVELR100::nQGLORN_1_0
