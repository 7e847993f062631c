// Input and output blocks of controls: values packed little-endian in call order, a wide
// string as a u32 unit count and its units. A value that does not fit in the capacity is not
// written or read, and the status gets the warning +88800 (when it holds success).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/iObjectStream.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

constexpr int32_t kBlockOverrunWarning = 88800;

class iControlParameterBlock {
  public:
    virtual ~iControlParameterBlock() = default;
    virtual void writeU8(uint8_t value, nQSTAT100::tStatus2& status) = 0;
    virtual void writeI16(int16_t value, nQSTAT100::tStatus2& status) = 0;
    virtual void writeI32(int32_t value, nQSTAT100::tStatus2& status) = 0;
    virtual void writeU32(uint32_t value, nQSTAT100::tStatus2& status) = 0;
    virtual void writeF64(double value, nQSTAT100::tStatus2& status) = 0;
    virtual void writeWideString(const std::u16string& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readU8(uint8_t& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readI16(int16_t& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readI32(int32_t& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readU32(uint32_t& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readF64(double& value, nQSTAT100::tStatus2& status) = 0;
    virtual void readWideString(std::u16string& value, nQSTAT100::tStatus2& status) = 0;
    virtual uint8_t* getBufferPtr() = 0;
    virtual uint32_t getCapacity() const = 0;
    // Bytes written so far and the next byte to read.
    virtual uint32_t getWritePosition() const = 0;
    virtual uint32_t getReadPosition() const = 0;
    virtual void rewind() = 0;  // both positions back to 0
};

// A block over storage that someone else owns.
class tDelegatingControlParameterBlock : public iControlParameterBlock {
  public:
    tDelegatingControlParameterBlock(uint8_t* buffer, uint32_t capacity)
        : mBuffer(buffer), mCapacity(buffer != nullptr ? capacity : 0) {}

    void writeU8(uint8_t value, nQSTAT100::tStatus2& status) override;
    void writeI16(int16_t value, nQSTAT100::tStatus2& status) override;
    void writeI32(int32_t value, nQSTAT100::tStatus2& status) override;
    void writeU32(uint32_t value, nQSTAT100::tStatus2& status) override;
    void writeF64(double value, nQSTAT100::tStatus2& status) override;
    void writeWideString(const std::u16string& value, nQSTAT100::tStatus2& status) override;
    void readU8(uint8_t& value, nQSTAT100::tStatus2& status) override;
    void readI16(int16_t& value, nQSTAT100::tStatus2& status) override;
    void readI32(int32_t& value, nQSTAT100::tStatus2& status) override;
    void readU32(uint32_t& value, nQSTAT100::tStatus2& status) override;
    void readF64(double& value, nQSTAT100::tStatus2& status) override;
    void readWideString(std::u16string& value, nQSTAT100::tStatus2& status) override;
    uint8_t* getBufferPtr() override { return mBuffer; }
    uint32_t getCapacity() const override { return mCapacity; }
    uint32_t getWritePosition() const override { return mWritePosition; }
    uint32_t getReadPosition() const override { return mReadPosition; }
    void rewind() override { mWritePosition = mReadPosition = 0; }

  protected:
    void _setStorage(uint8_t* buffer, uint32_t capacity) {
        mBuffer = buffer;
        mCapacity = buffer != nullptr ? capacity : 0;
    }

  private:
    bool _put(uint64_t bits, uint32_t width, nQSTAT100::tStatus2& status);
    bool _get(uint64_t& bits, uint32_t width, nQSTAT100::tStatus2& status);

    uint8_t* mBuffer;
    uint32_t mCapacity;
    uint32_t mWritePosition = 0;
    uint32_t mReadPosition = 0;
};

// A zero-filled block of its own of a fixed size.
class tFixedSizeControlParameterBlock : public tDelegatingControlParameterBlock {
  public:
    explicit tFixedSizeControlParameterBlock(uint32_t size);
    tFixedSizeControlParameterBlock(const tFixedSizeControlParameterBlock&) = delete;
    tFixedSizeControlParameterBlock& operator=(const tFixedSizeControlParameterBlock&) = delete;

  private:
    std::vector<uint8_t> mStorage;
};

// Reads a block as an object stream; GUIDs in a block lie back to back, 16 bytes each. A read
// past the block is -88320.
class tControlBlockObjectReader : public nQOBJ100::iObjectReader {
  public:
    explicit tControlBlockObjectReader(iControlParameterBlock& block) : mBlock(block) {}
    void readString(std::string& value, int32_t& status) override;
    void readI16(int16_t& value, int32_t& status) override;
    void readU16(uint16_t& value, int32_t& status) override;
    void readI32(int32_t& value, int32_t& status) override;
    void readU32(uint32_t& value, int32_t& status) override;
    void readU64(uint64_t& value, int32_t& status) override;

  private:
    bool _read(uint8_t* out, uint32_t count, int32_t& status);
    iControlParameterBlock& mBlock;
};

}  // namespace nQRTL100
