// Feeds arbitrary bytes as the driver's answer to every decoder of a driver control, straight
// and through the driver stand-in and a handle. Nothing may read past the answer (the
// sanitizers watch), a short answer must be -50150, and what is decoded must be the answer's
// bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qmior/driverControlBlocks.h"
#include "qmior/driverControls.h"
#include "qmior/status.h"
#include "qrtl/tDriverProxy.h"
#include "qvelrk/testing.h"

namespace {

namespace K = nQVELRK::testing;
using B = nQVELR100::tDriverControlBlocks;
using nQSTAT100::tStatus2;

// Works in builds with NDEBUG too, where assert would vanish; the fuzzer records the abort as a
// crash.
void check(bool condition) {
    if (!condition) std::abort();
}

// Little-endian, so 01 02 00 00 gives 513. The caller must have four bytes at data; the top byte
// is widened to unsigned before its shift to stay clear of the sign bit.
uint32_t wordAt(const uint8_t* data) {
    return data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
}

// A block holding exactly the answer, as a route leaves it.
struct tAnswerBlock {
    // The capacity equals the answer's size, so a decoder that asks for one byte more is already
    // outside the block.
    tAnswerBlock(const uint8_t* data, size_t size) : block(static_cast<uint32_t>(size)) {
        tStatus2 status;
        for (size_t i = 0; i < size; ++i) block.writeU8(data[i], status);
    }
    nQRTL100::tFixedSizeControlParameterBlock block;
};

// T is deduced from the decoder, so one check serves decoders of different return types. For short
// answers the status line is compared as well as the code, which ties the failure to the block
// overrun.
template <class T>
void checkWord(const uint8_t* data, size_t size,
               T (*decode)(nQRTL100::iControlParameterBlock&, tStatus2&)) {
    tAnswerBlock answer(data, size);
    tStatus2 status;
    const T value = decode(answer.block, status);
    if (size < 4) {
        check(status.code == nQVELR100::kErrNotSupported && value == 0);
        check(status.getLine() == B::kBlockOverrunLine);
    } else {
        check(status.code == 0 && static_cast<uint32_t>(value) == wordAt(data));
    }
}

// A count larger than the answer holds must fail yet keep the whole GUIDs: 40 bytes with count 3
// give two children and an error, while count 2 succeeds and leaves the last 8 bytes unused.
void checkChildGUIDs(const uint8_t* data, size_t size, uint32_t count) {
    tAnswerBlock answer(data, size);
    tStatus2 status;
    std::vector<nQOBJ100::tGUID> children;
    nQVELR100::decodeChildGUIDs(answer.block, count, children, status);
    const uint64_t held = size / B::kChildGUIDSize;
    check(children.size() == std::min<uint64_t>(count, held));
    check((status.code == 0) == (count <= held));
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = 0; j < 16; ++j) check(children[i].bytes()[j] == data[16 * i + j]);
}

// The same answer scripted into the driver for each control and read by its sender.
void throughTheDriver(const uint8_t* data, size_t size) {
    K::reset();
    const uint8_t deviceBytes[16] = {1};
    const nQOBJ100::tGUID device(deviceBytes);
    K::tBoard board;
    board.calibrationToken = 1;
    K::addBoard(device, board);
    const std::vector<uint8_t> answer(data, data + size);
    for (uint32_t code : {5u, 10u, 11u, 19u, 35u, 36u}) K::scriptAnswer(device, code, answer);
    nQRTL120::tDriverProxy handle(device);
    const uint8_t image[1] = {0};
    const bool fits = size <= 4;
    tStatus2 status;
    const uint32_t productID = nQVELR100::getProductID(handle, status);
    check(fits ? (status.code == 0) == (size == 4) : status.code == K::kBadDriverControl);
    check(status.code < 0 || productID == wordAt(data));
    // Each call gets its own status, so an earlier failure cannot carry over into the next one.
    tStatus2 simulated;
    nQVELR100::getSimulated(handle, simulated);
    tStatus2 token;
    nQVELR100::beginCalibrationWithToken(handle, token);
    tStatus2 memory;
    nQVELR100::downloadImageForMemorySize(handle, nQVELR100::kImageKindAI, image, 1, memory);
    tStatus2 children;
    std::vector<nQOBJ100::tGUID> list;
    nQVELR100::getChildren(handle, list, children);
    // Holds whatever child count the answer's bytes claim, since the list may not outgrow the
    // whole GUIDs in it.
    check(list.size() <= size / 16);
    K::reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bounds the work per input, as the answer is copied byte by byte into a new block for each
    // check.
    if (size > (1u << 20)) return 0;
    checkWord(data, size, &nQVELR100::decodeProductID);
    checkWord(data, size, &nQVELR100::decodeSimulated);
    checkWord(data, size, &nQVELR100::decodeCalibrationToken);
    checkWord(data, size, &nQVELR100::decodeMemorySize);
    {
        tAnswerBlock answer(data, size);
        tStatus2 status;
        // A count above kChildCountLimit must be refused like a short answer and come back as 0,
        // so no caller sizes a list by it.
        const uint32_t count = nQVELR100::decodeChildCount(answer.block, status);
        if (size >= 4 && wordAt(data) <= B::kChildCountLimit)
            check(status.code == 0 && count == wordAt(data));
        else
            check(status.code == nQVELR100::kErrNotSupported && count == 0);
    }
    const uint32_t held = static_cast<uint32_t>(size / 16);
    // Tries both sides of the boundary: with 32 bytes held is 2, so counts 0, 1 and 2 succeed,
    // while 3 and 65535 must fail with two children.
    for (uint32_t count : {0u, 1u, held, held + 1, 65535u}) checkChildGUIDs(data, size, count);
    throughTheDriver(data, size);
    return 0;
}
