// Cost of handing a settings object to the runtime as a stream: writing it and reading it
// back over a plain byte writer and reader (the plug-in's own cost), the same over the
// recording writer that also keeps a tape, and the whole checked add of the runtime stand-in,
// against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qmior/eeprom/tEEPROMSettings.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"

namespace {

// Times four ways of moving one filled settings object: a write and read back over the two small
// byte classes defined here, the same trip over the recording writer, a memcpy of the recorded
// bytes, and an update inside the recording runtime. Both byte classes take a status by reference
// and do nothing once it is negative, so a benchmark can run a whole trip before it looks at the
// result. The plain trip ends with an untimed comparison against the recorded bytes.
const nQOBJ100::tGUID kDevice(0x01020304, 0x0506, 0x0708, {1, 1, 2, 2, 3, 3, 4, 4});

void fill(nQVELR100::tEEPROMSettings& settings) {
    nQSTAT100::tStatus2 status;
    settings.identifier = nQRTL100::tGeneralIdentifier(kDevice, "tEEPROM", 0, status);
    settings.linkedPrimitiveID = 12;
    settings.setRuntimePrimitiveID(3, status);
}

// The serialised form and nothing else: little-endian values at their width, a string as its
// u32 byte count and bytes, into a fixed block (a write that does not fit fails with -50352).
class tPlainBytesWriter final : public nQOBJ100::iObjectWriter {
  public:
    void writeString(const std::string& value, int32_t& status) override {
        if (status < 0) return;
        if (value.size() > kCapacity - 4 - mSize) {
            status = -50352;
            return;
        }
        writeU32(static_cast<uint32_t>(value.size()), status);
        std::memcpy(mBytes.data() + mSize, value.data(), value.size());
        mSize += value.size();
    }
    void writeI16(int16_t value, int32_t& status) override {
        // The cast to the unsigned type of the same width keeps the bit pattern: -2 becomes 0xFFFE
        // and goes out as the bytes FE FF.
        _put(static_cast<uint16_t>(value), 2, status);
    }
    void writeU16(uint16_t value, int32_t& status) override { _put(value, 2, status); }
    void writeI32(int32_t value, int32_t& status) override {
        _put(static_cast<uint32_t>(value), 4, status);
    }
    void writeU32(uint32_t value, int32_t& status) override { _put(value, 4, status); }
    void writeU64(uint64_t value, int32_t& status) override { _put(value, 8, status); }

    const uint8_t* data() const { return mBytes.data(); }
    std::size_t size() const { return mSize; }
    void clear() { mSize = 0; }

  private:
    static constexpr std::size_t kCapacity = 256;
    void _put(uint64_t bits, unsigned width, int32_t& status) {
        if (status < 0) return;
        if (width > kCapacity - mSize) {
            status = -50352;
            return;
        }
        // Lowest byte first: 0x01020304 at width 4 is stored as 04 03 02 01.
        for (unsigned k = 0; k < width; ++k)
            mBytes[mSize + k] = static_cast<uint8_t>(bits >> (8 * k));
        mSize += width;
    }
    std::array<uint8_t, kCapacity> mBytes{};
    std::size_t mSize = 0;
};

// Reads that form back, bounded by the bytes: a read past the end fails and changes nothing.
class tPlainBytesReader final : public nQOBJ100::iObjectReader {
  public:
    // Keeps the pointer without copying, so the bytes must outlive the reader and stay unchanged
    // while it reads.
    tPlainBytesReader(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    void readString(std::string& value, int32_t& status) override {
        uint64_t count = 0;
        // The count is peeked, not read, so a string cut short leaves the position in front of its
        // count.
        if (!_peek(4, count, status)) return;
        // The peek proved that four bytes remain, so the subtraction cannot wrap: with 10 bytes
        // and position 0, a count of 6 passes and 7 fails.
        if (count > mSize - mPosition - 4) {
            status = nQOBJ100::testing::kStreamEnded;
            return;
        }
        value.assign(reinterpret_cast<const char*>(mData + mPosition + 4), count);
        mPosition += 4 + count;
    }
    void readI16(int16_t& value, int32_t& status) override { _read(value, status); }
    void readU16(uint16_t& value, int32_t& status) override { _read(value, status); }
    void readI32(int32_t& value, int32_t& status) override { _read(value, status); }
    void readU32(uint32_t& value, int32_t& status) override { _read(value, status); }
    void readU64(uint64_t& value, int32_t& status) override { _read(value, status); }

  private:
    bool _peek(std::size_t width, uint64_t& bits, int32_t& status) const {
        if (status < 0) return false;
        // The position moves only past bytes already checked, so it stays at or below mSize and
        // this difference cannot wrap.
        if (width > mSize - mPosition) {
            status = nQOBJ100::testing::kStreamEnded;
            return false;
        }
        bits = 0;
        // Each byte is widened before its shift, because a promoted int could not take the shifts
        // of 32 and more that a u64 needs.
        for (std::size_t k = 0; k < width; ++k)
            bits |= static_cast<uint64_t>(mData[mPosition + k]) << (8 * k);
        return true;
    }
    template <class T>
    void _read(T& value, int32_t& status) {
        uint64_t bits = 0;
        if (!_peek(sizeof(T), bits, status)) return;
        mPosition += sizeof(T);
        // The conversion back to T restores the sign: FE FF gives 0xFFFE, which as int16_t is -2.
        value = static_cast<T>(bits);
    }
    const uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

void writeAndReadBackPlain(benchmark::State& state) {
    nQVELR100::tEEPROMSettings source;
    fill(source);
    nQVELR100::tEEPROMSettings target;
    tPlainBytesWriter writer;
    for (auto _ : state) {
        int32_t status = 0;
        // The writer is shared by all passes; without this the second pass would append, and the
        // reader would start on the first pass's bytes.
        writer.clear();
        source.writeExternal(writer, status);
        tPlainBytesReader reader(writer.data(), writer.size());
        target.readExternal(reader, status);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(target.linkedPrimitiveID);
    }
    // The plain stream must be the recorded one's bytes, or the two figures measure different work.
    int32_t status = 0;
    nQOBJ100::tRecordingObjectWriter recorded;
    source.writeExternal(recorded, status);
    const std::vector<uint8_t> plain(writer.data(), writer.data() + writer.size());
    if (recorded.bytes() != plain || target.linkedPrimitiveID != source.linkedPrimitiveID)
        state.SkipWithError("the plain stream differs from the recorded one");
}
BENCHMARK(writeAndReadBackPlain);

void writeAndReadBackRecorded(benchmark::State& state) {
    nQVELR100::tEEPROMSettings source;
    fill(source);
    nQVELR100::tEEPROMSettings target;
    for (auto _ : state) {
        int32_t status = 0;
        // Built anew in each pass, so its construction and the growth of its record are part of
        // this figure.
        nQOBJ100::tRecordingObjectWriter writer;
        source.writeExternal(writer, status);
        nQOBJ100::tBytesObjectReader reader(writer.bytes());
        target.readExternal(reader, status);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(target.linkedPrimitiveID);
    }
}
BENCHMARK(writeAndReadBackRecorded);

void plainCopyOfTheBytes(benchmark::State& state) {
    nQVELR100::tEEPROMSettings source;
    fill(source);
    int32_t status = 0;
    nQOBJ100::tRecordingObjectWriter writer;
    source.writeExternal(writer, status);
    const std::vector<uint8_t>& bytes = writer.bytes();
    for (auto _ : state) {
        // The allocation and zero fill of the new vector are timed together with the memcpy.
        std::vector<uint8_t> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(plainCopyOfTheBytes);

void checkedUpdateInTheRuntime(benchmark::State& state) {
    nQVELR100::tEEPROMSettings settings;
    fill(settings);
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    nQRTL100::tEnvironmentID environment(1, 0, status);
    // Replaces the primitive ID 3 from fill with one reserved in this runtime, before the settings
    // are added.
    settings.setRuntimePrimitiveID(runtime.reservePrimitiveID(status), status);
    runtime.addSettings(settings, "nQVELR100::tZORAEEPROMSupervisor", environment, status);
    for (auto _ : state) {
        runtime.updateSettings(settings, environment, 0, status);
        runtime.clearCalls();
    }
    // One status runs through setup and each update and is looked at once, outside the timed loop;
    // a positive code counts as a refusal too.
    if (status.code != 0) state.SkipWithError("the runtime refused the settings");
}
BENCHMARK(checkedUpdateInTheRuntime);

}  // namespace
