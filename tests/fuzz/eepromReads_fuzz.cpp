// Feeds arbitrary bytes as the EEPROM primitive's answer to the storage's string-field reads
// and to the byte reads. The first byte picks the string field's unit count and the byte
// count; the rest is the answer. Nothing may be read past the answer (the sanitizers watch),
// an answer shorter than its block must be -50150, and what is taken must be the answer's
// bytes: a string up to its first zero unit, zero-padded, or the bytes asked for.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qmior/status.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"

namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using tBytes = std::vector<uint8_t>;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkString(nQVELR100::tMIOEEPROMRuntimeManager& storage, const tBytes& answer,
                 uint32_t units) {
    for (uint32_t code : {282u, 283u}) R::scriptPrimitiveAnswer(code, answer);
    for (int which = 0; which < 2; ++which) {
        tStatus2 status;
        const std::u16string text = which == 0 ? storage.readStringField(14690, units, status)
                                               : storage.readStringField2(14692, units, status);
        if (answer.size() < 2 * static_cast<size_t>(units)) {
            check(status.code == nQVELR100::kErrNotSupported && text.empty());
            continue;
        }
        check(status.code == 0 && text.size() == units + 2u);
        bool ended = false;
        for (uint32_t i = 0; i < units + 2u; ++i) {
            const char16_t sent =
                i < units ? static_cast<char16_t>(answer[2 * i] | answer[2 * i + 1] << 8) : 0;
            check(text[i] == (ended ? 0 : sent));
            ended = ended || sent == 0;
        }
    }
}

void checkBytes(nQVELR100::tMIOEEPROMRuntimeManager& storage, const tBytes& answer,
                uint32_t count) {
    for (uint32_t code : {259u, 265u, 267u, 278u, 279u}) R::scriptPrimitiveAnswer(code, answer);
    const auto expect = [&](const tBytes& read, const tStatus2& status) {
        const bool whole = answer.size() >= count;
        check(status.code == (whole ? 0 : nQVELR100::kErrNotSupported));
        for (uint32_t i = 0; i < count; ++i) check(read[i] == (i < answer.size() ? answer[i] : 0));
    };
    const auto each = [&](auto read) {
        tBytes buffer(count, 0xEE);
        tStatus2 status;
        read(buffer.data(), status);
        expect(buffer, status);
    };
    each([&](uint8_t* d, tStatus2& s) { nQVELR100::readEEPROMBytes(storage, d, 0, count, s); });
    each([&](uint8_t* d, tStatus2& s) { nQVELR100::readEEPROMBytes265(storage, 0, d, count, s); });
    each([&](uint8_t* d, tStatus2& s) { storage.readImage(d, count, s); });
    each([&](uint8_t* d, tStatus2& s) {
        nQVELR100::readEEPROMField(storage, 278, 14687, d, count, s);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16)) return 0;
    nQVELRK::testing::reset();
    R::reset();
    const uint8_t deviceBytes[16] = {0xE1};
    const nQOBJ100::tGUID device(deviceBytes);
    nQVELRK::testing::tBoard board;
    board.productID = 0x5C60;
    nQVELRK::testing::addBoard(device, board);
    {
        nQRTL120::tDriverProxy handle(device);
        nQVELR100::tMIOEEPROMRuntimeManager storage;
        tStatus2 status;
        storage.attach(&handle, status);
        storage.open(status);
        check(status.code == 0);
        const tBytes answer(data + 1, data + size);
        checkString(storage, answer, data[0] & 0x0F);
        checkBytes(storage, answer, data[0]);
        storage.close(status);
        check(status.code == 0 && R::liveRuntimes() == 0);
    }
    R::reset();
    nQVELRK::testing::reset();
    return 0;
}
