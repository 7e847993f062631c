// The EEPROM part of a board: its bytes, its two calibration areas and the field and element
// stores the EEPROM primitive keeps in it. It belongs to the board and outlives every runtime.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace nQVELRK {

struct tEEPROMArea {
    uint32_t start = 0;
    uint32_t length = 0;
    bool operator==(const tEEPROMArea&) const = default;
};

// A calibration element: area, element id, group, channel, the 16 range bytes, index.
using tEEPROMElementKey =
    std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, std::array<uint8_t, 16>, uint32_t>;

struct tEEPROMPart {
    static constexpr uint32_t kSize = 65536;
    static constexpr uint32_t kSelfCalibrationArea = 14693;
    static constexpr uint32_t kExternalCalibrationArea = 14694;

    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize, 0);
    std::map<uint32_t, tEEPROMArea> areas = {{kSelfCalibrationArea, {0x400, 0x400}},
                                             {kExternalCalibrationArea, {0x800, 0x400}}};
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> fields;  // (area, field id)
    std::map<tEEPROMElementKey, std::vector<uint8_t>> elements;

    bool operator==(const tEEPROMPart&) const = default;
};

}  // namespace nQVELRK
