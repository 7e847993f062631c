// The parameter blocks of the driver controls: encoders fill an input block of exactly the
// control's size, decoders read an answer no further than the driver wrote it (the output
// block's write position). A block that overruns (warning 88800) is -50150.
#pragma once
#include <cstdint>
#include <vector>

#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

struct tDriverControlBlocks {
    static constexpr const char* kSourceFile = "qmior/driverControlBlocks";
    // Lines of the reports.
    static constexpr uint32_t kBlockOverrunLine = 40;
    static constexpr uint32_t kBlockStorageLine = 52;
    static constexpr uint32_t kImageTooLongLine = 77;
    static constexpr uint32_t kNoImageLine = 84;
    static constexpr uint32_t kChildCountAboveLimitLine = 131;
    static constexpr uint32_t kChildGUIDsShortLine = 158;
    static constexpr uint32_t kChildGUIDStorageLine = 171;
    static constexpr uint32_t kUnknownProductLine = 184;

    // {u32} answers of 11, 19, 35, the older boards' 5 and kinds 2 and 5 of 10; the token
    // input of the older boards' 6; the status input of 18.
    static constexpr uint32_t kWordSize = 4;
    static constexpr uint32_t kImageHeaderSize = 8;  // {i32 kind, u32 length}
    // Control 36's output: room per child; the GUIDs lie back to back at its start.
    static constexpr uint32_t kChildGUIDRoom = 80;
    static constexpr uint32_t kChildGUIDSize = 16;
    static constexpr uint32_t kChildCountLimit = 65535;
};

// -50352 when a block could not get storage of `size` bytes.
bool checkBlockStorage(const nQRTL100::iControlParameterBlock& block, uint64_t size,
                       nQSTAT100::tStatus2& status);
// The same, reported at the caller's source and line.
bool checkBlockStorage(const nQRTL100::iControlParameterBlock& block, uint64_t size,
                       const char* sourceFile, uint32_t line, nQSTAT100::tStatus2& status);
// Takes a block's own status into the caller's: the overrun warning becomes -50150 at the
// source and line. False when the caller's status then holds an error.
bool settleBlockStatus(const nQSTAT100::tStatus2& block, const char* sourceFile, uint32_t line,
                       nQSTAT100::tStatus2& status);

// Encoders.
// Control 10's input size for an image of `length` bytes; -50150 when no block holds it.
uint32_t downloadImageInputSize(uint64_t length, nQSTAT100::tStatus2& status);
// {i32 kind, u32 length, the bytes}.
void encodeDownloadImage(int32_t kind, const uint8_t* image, uint32_t length,
                         nQRTL100::iControlParameterBlock& input, nQSTAT100::tStatus2& status);
// The older boards' 6: {i32 token}.
void encodeEndCalibration(int32_t token, nQRTL100::iControlParameterBlock& input,
                          nQSTAT100::tStatus2& status);
// 18: {i32 the failing status code}.
void encodeInitializationFailed(int32_t failure, nQRTL100::iControlParameterBlock& input,
                                nQSTAT100::tStatus2& status);

// Decoders; each answers 0 and leaves the outputs alone on failure.
uint32_t decodeProductID(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status);
int32_t decodeSimulated(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status);
int32_t decodeCalibrationToken(nQRTL100::iControlParameterBlock& answer,
                               nQSTAT100::tStatus2& status);
uint32_t decodeMemorySize(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status);
// The count comes from the driver: above 65535 it is refused with -50150.
uint32_t decodeChildCount(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status);
// Control 36's output size for `count` children, in 64 bits.
uint64_t childGUIDsOutputSize(uint32_t count);
// Appends up to `count` GUIDs, read only while the answer holds them; an answer that ends
// before the last is -50150 after those read before it.
void decodeChildGUIDs(nQRTL100::iControlParameterBlock& answer, uint32_t count,
                      std::vector<nQOBJ100::tGUID>& children, nQSTAT100::tStatus2& status);

// The model of the product id that control 11 answered; -223747 when the table lacks it.
const nQVELRLP100::tDeviceModelRecord* lookUpDeviceModel(uint32_t productID,
                                                         nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
