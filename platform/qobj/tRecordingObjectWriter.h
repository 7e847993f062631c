// Object writer of the serialised form: little-endian values at their width, a string as a
// u32 byte count and its bytes. It also keeps the tape of what was written.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qobj/iObjectStream.h"
#include "qobj/tObjectStreamTape.h"

namespace nQOBJ100 {

class tRecordingObjectWriter : public iObjectWriter {
  public:
    tRecordingObjectWriter() = default;
    // Without a tape the writer keeps the bytes alone.
    explicit tRecordingObjectWriter(bool keepTape) : mKeepTape(keepTape) {}

    void writeString(const std::string& value, int32_t& status) override;
    void writeI16(int16_t value, int32_t& status) override;
    void writeU16(uint16_t value, int32_t& status) override;
    void writeI32(int32_t value, int32_t& status) override;
    void writeU32(uint32_t value, int32_t& status) override;
    void writeU64(uint64_t value, int32_t& status) override;

    const std::vector<uint8_t>& bytes() const { return mBytes; }
    const tTape& tape() const { return mTape; }
    void clear();
    void reserve(std::size_t bytes, std::size_t values) {
        mBytes.reserve(bytes);
        if (mKeepTape) mTape.reserve(values);
    }
    // Hands the bytes and the tape over; the writer is left empty.
    void moveInto(std::vector<uint8_t>& bytes, tTape& tape) {
        bytes = std::move(mBytes);
        tape = std::move(mTape);
        clear();
    }

    // The n-th value written from now on (1 = the next) fails with the code and writes nothing.
    void failAtValue(uint64_t n, int32_t code);

  private:
    void _write(const tStreamValue& value, int32_t& status);
    void _put(tStreamValueKind kind, uint64_t bits, int32_t& status);

    std::vector<uint8_t> mBytes;
    tTape mTape;
    uint64_t mFailAt = 0;
    int32_t mFailCode = 0;
    bool mKeepTape = true;
};

}  // namespace nQOBJ100
