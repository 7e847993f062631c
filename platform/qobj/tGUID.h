// 16-byte GUID value.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace nQOBJ100 {

class iObjectWriter;
class iObjectReader;

class tGUID {
  public:
    tGUID() = default;
    explicit tGUID(const uint8_t (&bytes)[16]);
    tGUID(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t (&data4)[8]);
    tGUID(const tGUID& other) = default;
    tGUID& operator=(const tGUID& other) {
        if (this != &other) mBytes = other.mBytes;
        return *this;
    }

    bool operator==(const tGUID& other) const { return mBytes == other.mBytes; }
    bool operator!=(const tGUID& other) const { return !(*this == other); }
    bool isZero() const;
    const std::array<uint8_t, 16>& bytes() const { return mBytes; }

    // Lowercase 8-4-4-4-12; the first three fields are stored little-endian.
    void toString(std::string& out) const;

    // Four u32 words of the 16 bytes in order.
    void writeExternal(iObjectWriter& writer, int32_t& status) const;
    void readExternal(iObjectReader& reader, int32_t& status);

  private:
    std::array<uint8_t, 16> mBytes{};
};

}  // namespace nQOBJ100
