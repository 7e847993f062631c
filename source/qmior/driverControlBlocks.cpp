/*
 * Translates between plain values and the parameter blocks exchanged with the driver, and looks up
 * the model for a product id. Words and images pass through a local block status, which is then
 * settled into the caller's, because a block signals an overrun as a mere warning. Child devices
 * take several steps: the count is decoded and limited, it sizes the output block, and the GUIDs
 * are then decoded from the answer.
 */
#include "qmior/driverControlBlocks.h"

#include <algorithm>
#include <new>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using B = tDriverControlBlocks;

// Reads of an answer go through a view of the bytes the driver wrote.
class tAnswer : public nQRTL100::tDelegatingControlParameterBlock {
  public:
    // The view is bounded by the write position, not by the buffer's capacity. If only 2 bytes
    // were written into a 256-byte buffer, reading a 4-byte word overruns instead of returning
    // stale bytes.
    explicit tAnswer(nQRTL100::iControlParameterBlock& answer)
        : tDelegatingControlParameterBlock(answer.getBufferPtr(), answer.getWritePosition()) {}
};

bool settle(const nQSTAT100::tStatus2& block, nQSTAT100::tStatus2& status) {
    return settleBlockStatus(block, B::kSourceFile, B::kBlockOverrunLine, status);
}

// Gives 0 on any failure, which looks the same as an answered 0, so callers must check the status.
template <class T>
T readWord(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    tAnswer view(answer);
    nQSTAT100::tStatus2 block;
    uint32_t word = 0;
    view.readU32(word, block);
    // The word is read unsigned and then converted, so 0xFFFFFFFF becomes -1 for a signed result.
    return settle(block, status) ? static_cast<T>(word) : 0;
}

void writeWord(int32_t value, nQRTL100::iControlParameterBlock& input,
               nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    nQSTAT100::tStatus2 block;
    input.writeI32(value, block);
    settle(block, status);
}

}  // namespace

bool checkBlockStorage(const nQRTL100::iControlParameterBlock& block, uint64_t size,
                       nQSTAT100::tStatus2& status) {
    return checkBlockStorage(block, size, B::kSourceFile, B::kBlockStorageLine, status);
}

bool checkBlockStorage(const nQRTL100::iControlParameterBlock& block, uint64_t size,
                       const char* sourceFile, uint32_t line, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // The capacity must match exactly; a block that is larger than asked for is refused just like
    // one that is smaller.
    if (block.getCapacity() == size) return true;
    setError(status, kErrAllocationFailed, sourceFile, line);
    return false;
}

bool settleBlockStatus(const nQSTAT100::tStatus2& block, const char* sourceFile, uint32_t line,
                       nQSTAT100::tStatus2& status) {
    // The overrun code is not negative, so merely merging it would let a truncated read or write
    // pass as a success.
    if (block.code == nQRTL100::kBlockOverrunWarning)
        setError(status, kErrNotSupported, sourceFile, line);
    else
        mergeStatus(status, block);
    // The answer reflects the merged status, so an error the caller already had gives false even
    // when the block itself had none.
    return status.code >= 0;
}

uint32_t downloadImageInputSize(uint64_t length, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    // The header is subtracted from the limit, not added to the length, and the length is still 64
    // bits wide, so nothing can wrap. The longest accepted image gives exactly UINT32_MAX.
    if (length > UINT32_MAX - B::kImageHeaderSize) {
        setError(status, kErrNotSupported, B::kSourceFile, B::kImageTooLongLine);
        return 0;
    }
    return static_cast<uint32_t>(length) + B::kImageHeaderSize;
}

void encodeDownloadImage(int32_t kind, const uint8_t* image, uint32_t length,
                         nQRTL100::iControlParameterBlock& input, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // A null image is accepted with length 0; the block then holds only the kind and the length.
    if (image == nullptr && length != 0) {
        setError(status, kErrNullPointer, B::kSourceFile, B::kNoImageLine);
        return;
    }
    nQSTAT100::tStatus2 block;
    // The layout is kind, length, bytes: a 3-byte image takes 4 + 4 + 3 = 11 bytes.
    input.writeI32(kind, block);
    input.writeU32(length, block);
    // Byte by byte: the writing stops at the first failure.
    for (uint32_t i = 0; i < length && block.code == 0; ++i) input.writeU8(image[i], block);
    settle(block, status);
}

void encodeEndCalibration(int32_t token, nQRTL100::iControlParameterBlock& input,
                          nQSTAT100::tStatus2& status) {
    writeWord(token, input, status);
}

void encodeInitializationFailed(int32_t failure, nQRTL100::iControlParameterBlock& input,
                                nQSTAT100::tStatus2& status) {
    writeWord(failure, input, status);
}

uint32_t decodeProductID(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status) {
    return readWord<uint32_t>(answer, status);
}

int32_t decodeSimulated(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status) {
    return readWord<int32_t>(answer, status);
}

int32_t decodeCalibrationToken(nQRTL100::iControlParameterBlock& answer,
                               nQSTAT100::tStatus2& status) {
    return readWord<int32_t>(answer, status);
}

uint32_t decodeMemorySize(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status) {
    return readWord<uint32_t>(answer, status);
}

uint32_t decodeChildCount(nQRTL100::iControlParameterBlock& answer, nQSTAT100::tStatus2& status) {
    const uint32_t count = readWord<uint32_t>(answer, status);
    // The limit itself still passes. A larger count is refused here, before it can size an output
    // block.
    if (count > B::kChildCountLimit) {
        setError(status, kErrNotSupported, B::kSourceFile, B::kChildCountAboveLimitLine);
        return 0;
    }
    return count;
}

uint64_t childGUIDsOutputSize(uint32_t count) {
    // The count is widened before the multiplication so that the product cannot wrap at 32 bits.
    return static_cast<uint64_t>(count) * B::kChildGUIDRoom;
}

// Appends to the vector and keeps what it already held. After a failure the GUIDs decoded so far
// remain, so the status decides whether the list is complete.
void decodeChildGUIDs(nQRTL100::iControlParameterBlock& answer, uint32_t count,
                      std::vector<nQOBJ100::tGUID>& children, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tAnswer view(answer);
    nQRTL100::tControlBlockObjectReader reader(view);
    try {
        // Never more room than the answer could fill.
        children.reserve(children.size() +
                         std::min<uint64_t>(count, view.getCapacity() / B::kChildGUIDSize));
        for (uint32_t i = 0; i < count; ++i) {
            // The remaining bytes are checked before each GUID: an answer holding two and a half
            // of them with a count of 3 appends two and then fails.
            if (view.getCapacity() - view.getReadPosition() < B::kChildGUIDSize) {
                setError(status, kErrNotSupported, B::kSourceFile, B::kChildGUIDsShortLine);
                return;
            }
            nQOBJ100::tGUID child;
            int32_t read = 0;
            child.readExternal(reader, read);
            if (read < 0) {
                mergeCode(status, read);
                return;
            }
            children.push_back(child);
        }
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, B::kSourceFile, B::kChildGUIDStorageLine);
    }
}

const nQVELRLP100::tDeviceModelRecord* lookUpDeviceModel(uint32_t productID,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    int32_t lookup = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(productID, lookup);
    // A negative lookup code is reported as it stands; a lookup that merely found nothing becomes
    // kErrUnknownProduct.
    if (model == nullptr)
        setError(status, lookup < 0 ? lookup : kErrUnknownProduct, B::kSourceFile,
                 B::kUnknownProductLine);
    return model;
}

}  // namespace nQVELR100
