// Object writer and reader: the serialised form of settings and other externalisable objects.
#pragma once
#include <cstdint>
#include <string>

namespace nQOBJ100 {

class iObjectWriter {
  public:
    virtual ~iObjectWriter() = default;
    virtual void writeString(const std::string& value, int32_t& status) = 0;
    virtual void writeI16(int16_t value, int32_t& status) = 0;
    virtual void writeU16(uint16_t value, int32_t& status) = 0;
    virtual void writeI32(int32_t value, int32_t& status) = 0;
    virtual void writeU32(uint32_t value, int32_t& status) = 0;
    virtual void writeU64(uint64_t value, int32_t& status) = 0;
};

// Every read leaves its output untouched when it fails.
class iObjectReader {
  public:
    virtual ~iObjectReader() = default;
    virtual void readString(std::string& value, int32_t& status) = 0;
    virtual void readI16(int16_t& value, int32_t& status) = 0;
    virtual void readU16(uint16_t& value, int32_t& status) = 0;
    virtual void readI32(int32_t& value, int32_t& status) = 0;
    virtual void readU32(uint32_t& value, int32_t& status) = 0;
    virtual void readU64(uint64_t& value, int32_t& status) = 0;
};

}  // namespace nQOBJ100
