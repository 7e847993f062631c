/*
 * Turns values into a flat byte stream and back. Numbers are stored lowest byte first in 2, 4 or 8
 * bytes, and a string as a 4-byte length followed by its characters. The writer can also keep a
 * tape of the values, and a reader built on a recording compares each read with the kind on that
 * tape. Both sides do nothing once the status is negative, so a series of calls can be checked
 * once at its end.
 */
#include <algorithm>
#include <new>
#include <sstream>

#include "qobj/tBytesObjectReader.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"

namespace nQOBJ100 {

namespace {
constexpr int32_t kAllocationFailed = -50352;

// Keeps the first error: a status that is already negative is not overwritten.
void setError(int32_t& status, int32_t code) {
    if (status >= 0) status = code;
}

// streamWidth, inlined on the writer's path.
constexpr uint32_t widthOf(tStreamValueKind kind) {
    return kind == tStreamValueKind::kI16 || kind == tStreamValueKind::kU16   ? 2
           : kind == tStreamValueKind::kI32 || kind == tStreamValueKind::kU32 ? 4
           : kind == tStreamValueKind::kU64                                   ? 8
                                                                              : 0;
}

bool isSigned(tStreamValueKind kind) {
    return kind == tStreamValueKind::kI16 || kind == tStreamValueKind::kI32;
}
}  // namespace

uint32_t streamWidth(tStreamValueKind kind) {
    switch (kind) {
        case tStreamValueKind::kI16:
        case tStreamValueKind::kU16:
            return 2;
        case tStreamValueKind::kI32:
        case tStreamValueKind::kU32:
            return 4;
        case tStreamValueKind::kU64:
            return 8;
        // 0 marks a kind without a fixed width. _checkKind relies on it to keep strings out of its
        // signedness exception.
        case tStreamValueKind::kString:
            return 0;
    }
    return 0;
}

std::string printTape(const tTape& tape) {
    // Indexed by the numeric value of the kind, so the order must match the enumerators of
    // tStreamValueKind.
    static const char* const kNames[] = {"String", "I16", "U16", "I32", "U32", "U64"};
    std::ostringstream out;
    for (const auto& value : tape) {
        out << kNames[static_cast<int>(value.kind)] << ' ';
        // Signed kinds are narrowed back before printing: an I16 of -1 is on the tape as 65535 and
        // prints as -1.
        if (value.kind == tStreamValueKind::kString)
            out << '"' << value.text << '"';
        else if (value.kind == tStreamValueKind::kI16)
            out << static_cast<int16_t>(value.bits);
        else if (value.kind == tStreamValueKind::kI32)
            out << static_cast<int32_t>(value.bits);
        else
            out << value.bits;
        out << '\n';
    }
    return out.str();
}

// Writer.

void tRecordingObjectWriter::_write(const tStreamValue& value, int32_t& status) {
    if (status < 0) return;
    // Counts numbers and strings in one sequence with _put. The value that brings the countdown to
    // 0 fails and is not written; after that the countdown is off and later values pass.
    if (mFailAt != 0 && --mFailAt == 0) {
        setError(status, mFailCode);
        return;
    }
    const bool isString = value.kind == tStreamValueKind::kString;
    // The length prefix has 32 bits, so a longer string could not be described by it.
    if (isString && value.text.size() > 0xFFFFFFFFu) {
        setError(status, testing::kStreamWidthMismatch);
        return;
    }
    // For a string these are the length and the width of its prefix; the characters follow after
    // the loop. "AB" becomes 02 00 00 00 41 42.
    const uint64_t bits = isString ? value.text.size() : value.bits;
    const uint32_t width = isString ? 4 : streamWidth(value.kind);
    try {
        if (mKeepTape) mTape.push_back(value);
        // Reserving just the missing bytes could reallocate at nearly each value, so the capacity
        // at least doubles. With 10 bytes full and 4 to add it becomes 20 or more; from empty, the
        // second argument gives 4.
        if (mBytes.capacity() - mBytes.size() < width)
            mBytes.reserve(std::max<std::size_t>(2 * mBytes.size(), mBytes.size() + width));
        for (uint32_t i = 0; i < width; ++i)
            mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        if (isString) mBytes.insert(mBytes.end(), value.text.begin(), value.text.end());
    } catch (const std::bad_alloc&) {
        setError(status, kAllocationFailed);
    }
}

// A number: its bytes appended in place and, when the tape is kept, its entry, without a value
// object of its own.
void tRecordingObjectWriter::_put(tStreamValueKind kind, uint64_t bits, int32_t& status) {
    // Must follow the same steps as _write for status, countdown and byte order, since both append
    // to one stream.
    if (status < 0) return;
    if (mFailAt != 0 && --mFailAt == 0) {
        setError(status, mFailCode);
        return;
    }
    const uint32_t width = widthOf(kind);
    try {
        if (mKeepTape) mTape.push_back({kind, bits, {}});
        if (mBytes.capacity() - mBytes.size() < width)
            mBytes.reserve(std::max<std::size_t>(2 * mBytes.size(), mBytes.size() + width));
        // Lowest byte first: a U16 of 0x1234 is appended as 34 12.
        for (uint32_t i = 0; i < width; ++i)
            mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    } catch (const std::bad_alloc&) {
        setError(status, kAllocationFailed);
    }
}

void tRecordingObjectWriter::writeString(const std::string& value, int32_t& status) {
    if (status < 0) return;
    // Building the stream value copies the text, which can throw before _write is entered and so
    // outside its own handler.
    try {
        _write(tStreamValue::string(value), status);
    } catch (const std::bad_alloc&) {
        setError(status, kAllocationFailed);
    }
}
void tRecordingObjectWriter::writeI16(int16_t value, int32_t& status) {
    // Going through the unsigned type of the same width keeps the upper bits zero: -1 is passed as
    // 0xFFFF, not as 64 set bits.
    _put(tStreamValueKind::kI16, uint16_t(value), status);
}
void tRecordingObjectWriter::writeU16(uint16_t value, int32_t& status) {
    _put(tStreamValueKind::kU16, value, status);
}
void tRecordingObjectWriter::writeI32(int32_t value, int32_t& status) {
    _put(tStreamValueKind::kI32, uint32_t(value), status);
}
void tRecordingObjectWriter::writeU32(uint32_t value, int32_t& status) {
    _put(tStreamValueKind::kU32, value, status);
}
void tRecordingObjectWriter::writeU64(uint64_t value, int32_t& status) {
    _put(tStreamValueKind::kU64, value, status);
}

// Drops the recorded values but leaves a planned failure armed with its remaining count.
void tRecordingObjectWriter::clear() {
    mBytes.clear();
    mTape.clear();
}

// 1 fails the next value, and 0 cancels a planned failure.
void tRecordingObjectWriter::failAtValue(uint64_t n, int32_t code) {
    mFailAt = n;
    mFailCode = code;
}

// Reader.

tBytesObjectReader::tBytesObjectReader(const uint8_t* data, std::size_t size)
    : mData(data), mSize(data != nullptr ? size : 0) {}

tBytesObjectReader::tBytesObjectReader(const std::vector<uint8_t>& bytes)
    : tBytesObjectReader(bytes.data(), bytes.size()) {}

tBytesObjectReader::tBytesObjectReader(const tRecordingObjectWriter& recording)
    : tBytesObjectReader(recording.bytes()) {
    // Points at the recording's own tape, so the recording must outlive the reader.
    mKinds = &recording.tape();
}

// Compares the requested kind with the tape entry at mValuesRead. That works only because each
// successful read advances the counter by exactly one. Without a tape there is nothing to compare
// and all kinds pass.
bool tBytesObjectReader::_checkKind(tStreamValueKind kind, int32_t& status) const {
    if (mKinds == nullptr) return true;
    if (mValuesRead >= mKinds->size()) {
        setError(status, testing::kStreamEnded);
        return false;
    }
    const tStreamValueKind written = (*mKinds)[mValuesRead].kind;
    const bool sameKind = written == kind;
    // A value written as U16 may be read as I16, both being 2 bytes wide. One written as U32 may
    // not, as 4 differs from 2.
    const bool otherSignedness = streamWidth(written) != 0 &&
                                 streamWidth(written) == streamWidth(kind) &&
                                 isSigned(written) != isSigned(kind);
    if (!sameKind && !otherSignedness) {
        setError(status, testing::kStreamWidthMismatch);
        return false;
    }
    return true;
}

bool tBytesObjectReader::_take(uint32_t width, uint64_t& bits, int32_t& status) {
    // Checked before anything changes, so a short stream leaves both the position and the value
    // count alone.
    if (remaining() < width) {
        setError(status, testing::kStreamEnded);
        return false;
    }
    bits = 0;
    // Reverses the writer's order: 34 12 gives 0x34 | 0x12 << 8, which is 0x1234.
    for (uint32_t i = 0; i < width; ++i)
        bits |= static_cast<uint64_t>(mData[mPosition + i]) << (8 * i);
    mPosition += width;
    ++mValuesRead;
    return true;
}

void tBytesObjectReader::readString(std::string& value, int32_t& status) {
    if (status < 0 || !_checkKind(tStreamValueKind::kString, status)) return;
    // This check also keeps remaining() - 4 further down from wrapping below zero.
    if (remaining() < 4) {
        setError(status, testing::kStreamEnded);
        return;
    }
    // The length is read without _take, which would move the position and count a value before the
    // characters are known to be there.
    uint64_t count = 0;
    for (uint32_t i = 0; i < 4; ++i)
        count |= static_cast<uint64_t>(mData[mPosition + i]) << (8 * i);
    // The count comes from the stream: it is trusted only as far as the bytes reach.
    if (remaining() - 4 < count) {
        setError(status, testing::kStreamEnded);
        return;
    }
    try {
        value.assign(reinterpret_cast<const char*>(mData + mPosition + 4), count);
    } catch (const std::bad_alloc&) {
        setError(status, kAllocationFailed);
        return;
    }
    // Advanced only after the text has been assigned. For "AB" the position moves by 6, yet the
    // string counts as one value.
    mPosition += 4 + count;
    ++mValuesRead;
}

void tBytesObjectReader::readI16(int16_t& value, int32_t& status) {
    uint64_t bits = 0;
    // The order matters: _take consumes bytes, so it runs only after the status and the kind have
    // passed.
    if (status < 0 || !_checkKind(tStreamValueKind::kI16, status) || !_take(2, bits, status))
        return;
    // Narrowed to 16 bits first and then reinterpreted as signed, so FF FF reads as -1.
    value = static_cast<int16_t>(static_cast<uint16_t>(bits));
}
void tBytesObjectReader::readU16(uint16_t& value, int32_t& status) {
    uint64_t bits = 0;
    if (status < 0 || !_checkKind(tStreamValueKind::kU16, status) || !_take(2, bits, status))
        return;
    value = static_cast<uint16_t>(bits);
}
void tBytesObjectReader::readI32(int32_t& value, int32_t& status) {
    uint64_t bits = 0;
    if (status < 0 || !_checkKind(tStreamValueKind::kI32, status) || !_take(4, bits, status))
        return;
    value = static_cast<int32_t>(static_cast<uint32_t>(bits));
}
void tBytesObjectReader::readU32(uint32_t& value, int32_t& status) {
    uint64_t bits = 0;
    if (status < 0 || !_checkKind(tStreamValueKind::kU32, status) || !_take(4, bits, status))
        return;
    value = static_cast<uint32_t>(bits);
}
void tBytesObjectReader::readU64(uint64_t& value, int32_t& status) {
    uint64_t bits = 0;
    if (status < 0 || !_checkKind(tStreamValueKind::kU64, status) || !_take(8, bits, status))
        return;
    value = bits;
}

}  // namespace nQOBJ100
