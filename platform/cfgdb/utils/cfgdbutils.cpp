// The store's utility library: text forms of numbers and GUIDs, and the store's free.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cfgdb/cfgdb.h"

namespace {

// Answers -1 for anything that is no hex digit, the terminating zero included, which is how the
// GUID parser notices a text that ends too early.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The byte order of the text's 16 byte pairs: the first three groups are little-endian.
constexpr int kByteOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

HRESULT copyNarrow(const char* text, char16_t* buffer, uint32_t capacity) {
    const std::size_t length = std::strlen(text);
    // The capacity counts units with the terminator, so "42" needs a capacity of 3. A refused
    // buffer is left untouched.
    if (buffer == nullptr || capacity <= length) return E_FAIL;
    // The loop runs up to and including the length, which copies the terminator too.
    for (std::size_t i = 0; i <= length; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
    return S_OK;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT cfgdbU32ToString(uint32_t value, char16_t* buffer,
                                                                uint32_t capacity) {
    char text[16];
    // The largest value, 4294967295, has ten digits and fits with its terminator.
    std::snprintf(text, sizeof text, "%u", value);
    return copyNarrow(text, buffer, capacity);
}

__attribute__((visibility("default"))) HRESULT cfgdbGuidFromString(const char16_t* text,
                                                                   uint8_t* guid16) {
    if (text == nullptr || guid16 == nullptr) return E_FAIL;
    // {8-4-4-4-12}
    static constexpr int kDashes[] = {9, 14, 19, 24};
    if (text[0] != u'{') return E_FAIL;
    uint8_t bytes[16];
    int position = 1;
    for (int b = 0; b < 16; ++b) {
        // Positions count the opening brace: after it and eight digits the position is 9, the
        // first dash. The dash is stepped over before the next pair is read.
        for (int dash : kDashes)
            if (position == dash) {
                if (text[position] != u'-') return E_FAIL;
                ++position;
            }
        const int high = hexValue(text[position]);
        // The second digit is read only when the first one was valid, so the parser does not run
        // past the terminator of a short text.
        const int low = high < 0 ? -1 : hexValue(text[position + 1]);
        if (low < 0) return E_FAIL;
        // For a text starting "{12345678-", the pair 12 goes to byte 3 and the pair 78 to byte 0.
        bytes[kByteOrder[b]] = static_cast<uint8_t>(high * 16 + low);
        position += 2;
    }
    if (text[position] != u'}' || text[position + 1] != 0) return E_FAIL;
    // The caller's bytes are written only once the whole text has been accepted, so a failed parse
    // changes nothing.
    std::memcpy(guid16, bytes, 16);
    return S_OK;
}

__attribute__((visibility("default"))) HRESULT cfgdbGuidToString(const uint8_t* guid16,
                                                                 char16_t* buffer,
                                                                 uint32_t capacity) {
    if (guid16 == nullptr) return E_FAIL;
    const uint8_t* g = guid16;
    char text[40];
    // The text has 38 characters, so the caller's buffer needs a capacity of at least 39.
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3],
                  g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return copyNarrow(text, buffer, capacity);
}

__attribute__((visibility("default"))) void cfgdbFree(void* block) { std::free(block); }

}  // extern "C"
