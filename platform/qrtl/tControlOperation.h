// One control to one runtime part.
#pragma once
#include <cstdint>

namespace nQRTL100 {

struct tControlOperation {
    uint32_t primitiveID;
    uint32_t code;

    bool operator==(const tControlOperation& other) const {
        return primitiveID == other.primitiveID && code == other.code;
    }
};

}  // namespace nQRTL100
