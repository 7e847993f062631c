/*
 * Holds a 16-byte identifier whose first three fields are stored lowest byte first and whose last
 * eight bytes keep their given order. The text form and the stream form both work from that
 * layout.
 */
#include "qobj/tGUID.h"

#include <cstdio>
#include <cstring>

#include "qobj/iObjectStream.h"

namespace nQOBJ100 {

tGUID::tGUID(const uint8_t (&bytes)[16]) { std::memcpy(mBytes.data(), bytes, 16); }

tGUID::tGUID(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t (&data4)[8]) {
    // A data1 of 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) mBytes[i] = static_cast<uint8_t>(data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) mBytes[4 + i] = static_cast<uint8_t>(data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) mBytes[6 + i] = static_cast<uint8_t>(data3 >> (8 * i));
    std::memcpy(mBytes.data() + 8, data4, 8);
}

bool tGUID::isZero() const {
    for (uint8_t b : mBytes)
        if (b != 0) return false;
    return true;
}

void tGUID::toString(std::string& out) const {
    const auto& b = mBytes;
    // Room for 32 digits, 4 hyphens and the terminating null.
    char text[37];
    // The first three groups take their bytes in reverse, so 04 03 02 01 prints as 01020304.
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    out = text;
}

void tGUID::writeExternal(iObjectWriter& writer, int32_t& status) const {
    for (int word = 0; word < 4; ++word) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(mBytes[word * 4 + i]) << (8 * i);
        writer.writeU32(value, status);
    }
}

void tGUID::readExternal(iObjectReader& reader, int32_t& status) {
    // Read into a copy, so a failure at a later word leaves the identifier whole, although the
    // reader has already moved past the words before it.
    std::array<uint8_t, 16> bytes = mBytes;
    for (int word = 0; word < 4 && status >= 0; ++word) {
        uint32_t value = 0;
        reader.readU32(value, status);
        if (status < 0) return;
        for (int i = 0; i < 4; ++i) bytes[word * 4 + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    if (status >= 0) mBytes = bytes;
}

}  // namespace nQOBJ100
