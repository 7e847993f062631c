// The EEPROM primitive's controls and their blocks, sent through an open storage. Every
// sender does nothing with an error in the status; a block that cannot be had is -50352, an
// answer shorter than its block -50150 (the bytes answered are still copied, the rest zero).
#pragma once
#include <cstdint>

#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/driverControlBlocks.h"
#include "qmior/tScaledValue.h"
#include "qrtl/iControlParameterBlock.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

enum tEEPROMControlCode : uint32_t {
    kEEPROMSelectArea = 255,
    kEEPROMSelectedArea = 256,
    kEEPROMAreaExtent = 257,
    kEEPROMImageSize = 258,
    kEEPROMReadImage = 259,
    kEEPROMBeginRead = 260,
    kEEPROMBeginWrite = 261,
    kEEPROMEndAccess = 262,
    kEEPROMWriteByte = 263,
    kEEPROMWriteBytes = 264,
    kEEPROMReadBytes = 265,
    kEEPROMReadElements = 267,
    kEEPROMCommitWrites = 268,
    kEEPROMControl269 = 269,
    kEEPROMRestore = 270,
    kEEPROMWriteCalibrationElement = 273,
    kEEPROMReadCalibrationElementOlder = 274,
    kEEPROMReadCalibrationElementNewer = 275,
    kEEPROMWriteField = 276,
    kEEPROMWriteField2 = 277,
    kEEPROMReadField = 278,
    kEEPROMReadField2 = 279,
    kEEPROMWriteStringField = 280,
    kEEPROMWriteStringField2 = 281,
    kEEPROMReadStringField = 282,
    kEEPROMReadStringField2 = 283,
    kEEPROMValue285 = 285,
};

// Where a calibration element lives.
struct tEEPROMElementAddress {
    uint32_t elementID = 0;
    uint32_t group = 0;  // 1 analog input, 2 analog output, 3 analog trigger
    uint32_t channel = 0;
    tScaledRange range{};
    uint32_t index = 0;
};

// The general sender: an input of `inputSize` bytes filled by `fill` (block, status), an
// answer of `answerSize` bytes copied into `answer`. A size of 0 sends a null block.
template <class tFill>
void exchangeEEPROMControl(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint64_t inputSize,
                           tFill&& fill, uint8_t* answer, uint64_t answerSize,
                           nQSTAT100::tStatus2& status);

// A control without input that answers {u32}: 256, 258, 285. 0 on an error.
uint32_t askEEPROMWord(tMIOEEPROMRuntimeManager& storage, uint32_t code,
                       nQSTAT100::tStatus2& status);
// 257 {i32 area} -> {u32 length, u32 start}.
void getEEPROMAreaExtent(tMIOEEPROMRuntimeManager& storage, int32_t area, uint32_t& length,
                         uint32_t& start, nQSTAT100::tStatus2& status);
// 258 -> {u32 size}; 0 on an error.
uint32_t getEEPROMImageSize(tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status);
// 264 {u32 address, u32 n, n bytes}: the primitive's image only, until 268.
void writeEEPROMBytes(tMIOEEPROMRuntimeManager& storage, uint32_t address, const uint8_t* bytes,
                      uint32_t n, nQSTAT100::tStatus2& status);
// 265 {u32 address, u32 n} -> n bytes.
void readEEPROMBytes265(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t* destination,
                        uint32_t n, nQSTAT100::tStatus2& status);
// 267 {u32 address, u32 element size (1 or 4), u32 count} -> size x count bytes.
void readEEPROMElements(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint32_t elementSize,
                        uint32_t count, uint8_t* destination, nQSTAT100::tStatus2& status);
// 273 {element address, u32 n, n bytes}.
void writeEEPROMCalibrationElement(tMIOEEPROMRuntimeManager& storage,
                                   const tEEPROMElementAddress& element, const uint8_t* bytes,
                                   uint32_t n, nQSTAT100::tStatus2& status);
// 274 (older boards) or 275 (newer boards) {element address, u32 4} -> {u32 value}.
uint32_t readEEPROMCalibrationElement(tMIOEEPROMRuntimeManager& storage, uint32_t code,
                                      const tEEPROMElementAddress& element,
                                      nQSTAT100::tStatus2& status);
// 276 or 277 {u32 field, u32 n, n bytes}.
void writeEEPROMField(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field,
                      const uint8_t* bytes, uint32_t n, nQSTAT100::tStatus2& status);
// 278 or 279 {u32 field, u32 n} -> n bytes.
void readEEPROMField(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t field,
                     uint8_t* destination, uint32_t n, nQSTAT100::tStatus2& status);

namespace nEEPROMControlDetail {
// Reports for the general sender; each false with the failure in the status.
bool checkSizes(uint64_t inputSize, const uint8_t* answer, uint64_t answerSize,
                nQSTAT100::tStatus2& status);
void copyAnswer(nQRTL100::iControlParameterBlock& output, uint8_t* answer, uint32_t size,
                nQSTAT100::tStatus2& status);
}  // namespace nEEPROMControlDetail

template <class tFill>
void exchangeEEPROMControl(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint64_t inputSize,
                           tFill&& fill, uint8_t* answer, uint64_t answerSize,
                           nQSTAT100::tStatus2& status) {
    namespace D = nEEPROMControlDetail;
    if (status.code < 0 || !D::checkSizes(inputSize, answer, answerSize, status)) return;
    nQRTL100::tFixedSizeControlParameterBlock input(static_cast<uint32_t>(inputSize));
    nQRTL100::tFixedSizeControlParameterBlock output(static_cast<uint32_t>(answerSize));
    using S = tMIOEEPROMRuntimeManager;
    if (!checkBlockStorage(input, inputSize, S::kSourceFile, S::kBlockStorageLine, status) ||
        !checkBlockStorage(output, answerSize, S::kSourceFile, S::kBlockStorageLine, status))
        return;
    if (inputSize != 0) {
        nQSTAT100::tStatus2 block;
        fill(static_cast<nQRTL100::iControlParameterBlock&>(input), block);
        if (!settleBlockStatus(block, S::kSourceFile, S::kBlockOverrunLine, status)) return;
    }
    storage.sendControl(code, inputSize != 0 ? &input : nullptr,
                        answerSize != 0 ? &output : nullptr, status);
    if (answerSize != 0) D::copyAnswer(output, answer, static_cast<uint32_t>(answerSize), status);
}

// An input of nothing.
inline void noInput(nQRTL100::iControlParameterBlock&, nQSTAT100::tStatus2&) {}

}  // namespace nQVELR100
