// Where bring-up leaves a board's data in the hardware-configuration store: the calibration
// capability's blob, read back by the experts' calibration-data retrievers, and the AI and AO
// sample-memory sizes, read back by the device experts.
#pragma once
#include <cstdint>

#include "qobj/tGUID.h"

namespace nQVELR100 {

// A GUID spelled out, so that it is a constant without any code run at load.
struct tGUIDConstant {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    nQOBJ100::tGUID guid() const {
        const uint8_t (&tail)[8] = data4;
        return nQOBJ100::tGUID(data1, data2, data3, tail);
    }
};

// {d516205e-2fe4-3803-115b-8bef28875d96}
inline constexpr tGUIDConstant kCalibrationCapabilityCLSID = {
    0xd516205e, 0x2fe4, 0x3803, {0x11, 0x5b, 0x8b, 0xef, 0x28, 0x87, 0x5d, 0x96}};
inline constexpr uint32_t kCalibrationImagePropertyKey = 0xE2C00014;
inline constexpr uint32_t kAIMemorySizePropertyKey = 0x58C003E8;
inline constexpr uint32_t kAOMemorySizePropertyKey = 0x58C003E9;

}  // namespace nQVELR100
