// A board on the test's machine for EEPROM tests: its driver answers the model's product id,
// and its EEPROM part is reached through the storage's runtime.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tGUID.h"
#include "qvelrk/testing.h"

namespace nQVELRU_TEST {

inline const nQOBJ100::tGUID& eepromBoardGUID() {
    static const uint8_t kBytes[16] = {0xE1, 0xE2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static const nQOBJ100::tGUID kGUID(kBytes);
    return kGUID;
}

// Adds (or replaces) the board with the product id; answers its GUID.
inline const nQOBJ100::tGUID& addEEPROMBoard(uint32_t productID, int32_t simulated = 0) {
    nQVELRK::testing::tBoard board;
    board.productID = productID;
    board.simulated = simulated;
    nQVELRK::testing::addBoard(eepromBoardGUID(), board);
    return eepromBoardGUID();
}

// The little-endian bytes of words, for expected blocks.
inline std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace nQVELRU_TEST
