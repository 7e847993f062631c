// Object reader of the serialised form, bounded by the bytes it is given: it never reads past
// their end. Reading past it fails with -88320; when it reads a recorded stream, a read whose
// width differs from the value written there fails with -88321 (the same width with the other
// signedness is accepted). A failed read changes neither the output nor the position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/iObjectStream.h"
#include "qobj/tObjectStreamTape.h"

namespace nQOBJ100 {

class tRecordingObjectWriter;

class tBytesObjectReader : public iObjectReader {
  public:
    // Views the bytes; they must outlive the reader.
    tBytesObjectReader(const uint8_t* data, std::size_t size);
    explicit tBytesObjectReader(const std::vector<uint8_t>& bytes);
    // Views a recorded stream and checks each read against the kind written.
    explicit tBytesObjectReader(const tRecordingObjectWriter& recording);

    void readString(std::string& value, int32_t& status) override;
    void readI16(int16_t& value, int32_t& status) override;
    void readU16(uint16_t& value, int32_t& status) override;
    void readI32(int32_t& value, int32_t& status) override;
    void readU32(uint32_t& value, int32_t& status) override;
    void readU64(uint64_t& value, int32_t& status) override;

    std::size_t consumed() const { return mPosition; }
    std::size_t remaining() const { return mSize - mPosition; }
    uint64_t valuesRead() const { return mValuesRead; }

  private:
    bool _checkKind(tStreamValueKind kind, int32_t& status) const;
    bool _take(uint32_t width, uint64_t& bits, int32_t& status);

    const uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
    const tTape* mKinds = nullptr;
    uint64_t mValuesRead = 0;
};

}  // namespace nQOBJ100
