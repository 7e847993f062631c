// Feeds arbitrary EEPROM size answers and area bytes to the calibration-image loader. Byte 0
// picks the mode (bit 0: an image size near 4 GiB, bit 1: a scripted image answer), bytes 1-2
// the image size, 3-4 the area size, 5-6 the area offset; the rest is the answer of the word
// read (and, in mode bit 1, of the image read). Sizes that no blob can hold must be -50150
// with nothing read or stored; otherwise a success stores exactly the image, 16 zero bytes and
// the whole words answered, and any failure stores and commits nothing. Nothing may be read
// past an answer and no store object or runtime may be left.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "qmior/status.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/tStoreThroughClient.h"

namespace {

namespace C = nCFGDB::testing;
namespace R = nQRTL100::testing;
using L = nQVELR100::tDravikOstrelCalCFGDBLoader;
using tBytes = std::vector<uint8_t>;

constexpr uint32_t kBlobKey = 0xE2C00014;
const tBytes kOldBlob = {0xAB};

void check(bool condition) {
    if (!condition) std::abort();
}

tBytes words(std::initializer_list<uint32_t> values) {
    tBytes bytes;
    for (uint32_t value : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

uint32_t u16At(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }

bool sentControl(uint32_t code) {
    for (const auto& record : R::runtimeCalls(R::tRuntimeCall::kControl))
        if (record.code == code) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7 || size > (1u << 16)) return 0;
    C::reset();
    R::reset();
    nQVELRK::testing::reset();
    nQVELRU_TEST::useStoreThroughClient();
    const uint8_t deviceBytes[16] = {0xD1, 0xA7};
    const nQOBJ100::tGUID device(deviceBytes);
    nQVELRK::testing::tBoard board;
    board.productID = 0x5C60;
    for (size_t i = 0; i < board.eeprom.bytes.size(); ++i)
        board.eeprom.bytes[i] = static_cast<uint8_t>(i * 13);
    nQVELRK::testing::addBoard(device, board);
    const C::tObjectID object = C::addDevice(u"", device, u"Dev1");
    const C::tObjectID capability =
        C::addCapability(object, nQHWC100::calibrationCapabilityClassID());
    C::setBlob(capability, kBlobKey, kOldBlob);

    const bool huge = (data[0] & 1) != 0;
    const bool scriptedImage = (data[0] & 2) != 0;
    const uint32_t imageSize = huge ? 0xFFFFFFFFu - (data[1] & 0xFF) : u16At(data + 1);
    const uint32_t areaSize = huge ? 0x100 + u16At(data + 3) : u16At(data + 3);
    const uint32_t offset = u16At(data + 5);
    const tBytes rest(data + 7, data + size);
    R::scriptPrimitiveAnswer(258, words({imageSize}));
    R::scriptPrimitiveAnswer(257, words({areaSize, offset}));
    R::scriptPrimitiveAnswer(267, rest);
    if (scriptedImage) R::scriptPrimitiveAnswer(259, rest);

    {
        nQRTL120::tDriverProxy handle(device);
        nQVELR100::tMIOEEPROMRuntimeManager storage;
        nQSTAT100::tStatus2 status;
        storage.attach(&handle, status);
        storage.open(status);
        check(status.code == 0);
        L::loadCalibrationData(device, "", storage, status);

        const uint64_t total = uint64_t{imageSize} + areaSize;
        if (areaSize < 16 || total > UINT32_MAX) {
            check(status.code == nQVELR100::kErrNotSupported && !sentControl(259));
        }
        if (status.code == 0) {
            tBytes expected(total, 0);
            const tBytes& image = scriptedImage ? rest : board.eeprom.bytes;
            check(image.size() >= imageSize);
            std::copy_n(image.begin(), imageSize, expected.begin());
            const uint32_t wordBytes = (areaSize - 16) / 4 * 4;
            check(rest.size() >= wordBytes || wordBytes == 0);
            std::copy_n(rest.begin(), wordBytes, expected.begin() + imageSize + 16);
            check(C::committedBlobBytes(capability, kBlobKey) == expected);
            check(C::commitCount(u"") == 1);
        } else {
            check(C::committedBlobBytes(capability, kBlobKey) == kOldBlob);
            check(C::commitCount(u"") == 0);
        }
        nQSTAT100::tStatus2 closing;
        storage.close(closing);
    }
    check(C::heldReferences() == 0 && R::liveRuntimes() == 0);
    nQVELRU_TEST::leaveStoreThroughClient();
    C::reset();
    R::reset();
    nQVELRK::testing::reset();
    return 0;
}
