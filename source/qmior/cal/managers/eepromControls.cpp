/*
 * Turns EEPROM requests into control exchanges: each function states the input size, writes
 * exactly that many bytes through a lambda and names the buffer for the answer. Requests that
 * share a layout go through common helpers and differ only in control code and key. Sizes are
 * computed in 64 bits so that the size check sees the true value before it is narrowed. Answers
 * that are words are assembled from bytes, lowest first, and read as 0 after an error.
 */
#include "qmior/cal/managers/eepromControls.h"

#include <algorithm>

#include "qmior/status.h"
#include "qmior/tScaledValue.h"

namespace nQVELR100 {

namespace {

using S = tMIOEEPROMRuntimeManager;

// {u32 element id, u32 group, u32 channel, range, u32 index}.
constexpr uint64_t kElementAddressSize = 4 * 3 + 16 + 4;

// The order and widths here must match kElementAddressSize: three words are 12 bytes, the range 16
// and the index 4, together 32. A field added here without changing the constant would make the
// stated input size wrong.
void writeElementAddress(nQRTL100::iControlParameterBlock& block,
                         const tEEPROMElementAddress& element, nQSTAT100::tStatus2& status) {
    block.writeU32(element.elementID, status);
    block.writeU32(element.group, status);
    block.writeU32(element.channel, status);
    writeScaledRange(block, element.range, status);
    block.writeU32(element.index, status);
}

void writeBytes(nQRTL100::iControlParameterBlock& block, const uint8_t* bytes, uint32_t n,
                nQSTAT100::tStatus2& status) {
    // Stops at any status other than 0, positive ones included, whereas the checks elsewhere in
    // these functions stop only at negative ones.
    for (uint32_t i = 0; i < n && status.code == 0; ++i) block.writeU8(bytes[i], status);
}

uint32_t wordOf(const uint8_t* bytes) {
    // The bytes 0x10, 0x27, 0, 0 give 0x2710, which is 10000, whatever the byte order of the host.
    // The top byte is cast first because it would otherwise be shifted as a signed int, and a
    // value from 0x80 up would reach the sign bit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Data to write must be there when its count is not 0.
bool checkSource(const uint8_t* bytes, uint32_t n, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (bytes != nullptr || n == 0) return true;
    setError(status, kErrNullPointer, S::kSourceFile, S::kNoDestinationLine);
    return false;
}

// {u32 key, u32 n, n bytes}: 264 by address, 276 and 277 by field.
void writeCounted(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t key,
                  const uint8_t* bytes, uint32_t n, nQSTAT100::tStatus2& status) {
    if (!checkSource(bytes, n, status)) return;
    // The two words in front of the data take 8 bytes. The sum is widened first: in 32 bits, a
    // count of 4294967295 would wrap to a size of 7.
    exchangeEEPROMControl(
        storage, code, 8 + static_cast<uint64_t>(n),
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeU32(key, s);
            block.writeU32(n, s);
            writeBytes(block, bytes, n, s);
        },
        nullptr, 0, status);
}

// {u32 key, u32 n} -> n bytes: 265 by address, 278 and 279 by field.
void readCounted(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t key,
                 uint8_t* destination, uint32_t n, nQSTAT100::tStatus2& status) {
    // The count is used twice, as a field of the request and as the size of the expected answer,
    // so the two cannot differ.
    exchangeEEPROMControl(
        storage, code, 8,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeU32(key, s);
            block.writeU32(n, s);
        },
        destination, n, status);
}

}  // namespace

namespace nEEPROMControlDetail {

bool checkSizes(uint64_t inputSize, const uint8_t* answer, uint64_t answerSize,
                nQSTAT100::tStatus2& status) {
    if (inputSize > UINT32_MAX || answerSize > UINT32_MAX) {
        setError(status, kErrNotSupported, S::kSourceFile, S::kBlockTooLargeLine);
        return false;
    }
    // A null answer is accepted when its size is 0, which is how the write requests call it.
    if (answerSize != 0 && answer == nullptr) {
        setError(status, kErrNullPointer, S::kSourceFile, S::kNoDestinationLine);
        return false;
    }
    return true;
}

void copyAnswer(nQRTL100::iControlParameterBlock& output, uint8_t* answer, uint32_t size,
                nQSTAT100::tStatus2& status) {
    // The whole block, also after a failed control: what was not answered is zero.
    std::copy_n(output.getBufferPtr(), size, answer);
    // A control that succeeded but wrote fewer bytes than expected, say 4 of 8, becomes an error
    // here. A failure already in the status is not replaced by this one.
    if (status.code >= 0 && output.getWritePosition() < size)
        setError(status, kErrNotSupported, S::kSourceFile, S::kShortAnswerLine);
}

}  // namespace nEEPROMControlDetail

void getEEPROMAreaExtent(tMIOEEPROMRuntimeManager& storage, int32_t area, uint32_t& length,
                         uint32_t& start, nQSTAT100::tStatus2& status) {
    uint8_t answer[8] = {};
    exchangeEEPROMControl(
        storage, kEEPROMAreaExtent, 4,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeI32(area, s);
        },
        answer, sizeof answer, status);
    // On failure both outputs keep the values the caller gave them.
    if (status.code < 0) return;
    // The answer holds the length first and the start second.
    length = wordOf(answer);
    start = wordOf(answer + 4);
}

uint32_t askEEPROMWord(tMIOEEPROMRuntimeManager& storage, uint32_t code,
                       nQSTAT100::tStatus2& status) {
    uint8_t answer[4] = {};
    exchangeEEPROMControl(storage, code, 0, noInput, answer, sizeof answer, status);
    // A 0 may be a real answer or the sign of a failure, and only the status tells them apart.
    return status.code < 0 ? 0 : wordOf(answer);
}

uint32_t getEEPROMImageSize(tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status) {
    return askEEPROMWord(storage, kEEPROMImageSize, status);
}

void writeEEPROMBytes(tMIOEEPROMRuntimeManager& storage, uint32_t address, const uint8_t* bytes,
                      uint32_t n, nQSTAT100::tStatus2& status) {
    writeCounted(storage, kEEPROMWriteBytes, address, bytes, n, status);
}

void readEEPROMBytes265(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t* destination,
                        uint32_t n, nQSTAT100::tStatus2& status) {
    readCounted(storage, kEEPROMReadBytes, address, destination, n, status);
}

void readEEPROMElements(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint32_t elementSize,
                        uint32_t count, uint8_t* destination, nQSTAT100::tStatus2& status) {
    // The answer size is multiplied in 64 bits: 65536 elements of 65536 bytes are 4294967296,
    // which 32 bits would turn into 0 and so slip past the size check.
    exchangeEEPROMControl(
        storage, kEEPROMReadElements, 12,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeU32(address, s);
            block.writeU32(elementSize, s);
            block.writeU32(count, s);
        },
        destination, static_cast<uint64_t>(elementSize) * count, status);
}

void writeEEPROMCalibrationElement(tMIOEEPROMRuntimeManager& storage,
                                   const tEEPROMElementAddress& element, const uint8_t* bytes,
                                   uint32_t n, nQSTAT100::tStatus2& status) {
    if (!checkSource(bytes, n, status)) return;
    // The input is the 32-byte element address, the 4-byte count and the data, so 4 data bytes
    // make 40. The constant is 64 bits wide, which keeps the sum from wrapping.
    exchangeEEPROMControl(
        storage, kEEPROMWriteCalibrationElement, kElementAddressSize + 4 + n,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            writeElementAddress(block, element, s);
            block.writeU32(n, s);
            writeBytes(block, bytes, n, s);
        },
        nullptr, 0, status);
}

uint32_t readEEPROMCalibrationElement(tMIOEEPROMRuntimeManager& storage, uint32_t code,
                                      const tEEPROMElementAddress& element,
                                      nQSTAT100::tStatus2& status) {
    uint8_t answer[4] = {};
    exchangeEEPROMControl(
        storage, code, kElementAddressSize + 4,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            writeElementAddress(block, element, s);
            // The request states the number of bytes wanted, taken from the answer buffer itself
            // so that both stay equal.
            block.writeU32(sizeof answer, s);
        },
        answer, sizeof answer, status);
    return status.code < 0 ? 0 : wordOf(answer);
}

void writeEEPROMField(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field,
                      const uint8_t* bytes, uint32_t n, nQSTAT100::tStatus2& status) {
    // The field number takes the place that the address has in a write by address; the caller's
    // code decides how it is read.
    writeCounted(storage, code, field, bytes, n, status);
}

void readEEPROMField(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field,
                     uint8_t* destination, uint32_t n, nQSTAT100::tStatus2& status) {
    readCounted(storage, code, field, destination, n, status);
}

}  // namespace nQVELR100
