#include "qhost/tQFWVersion.h"

#include <cstdio>

void tQFWVersion::toString(char* buffer, std::size_t capacity) const {
    if (buffer == nullptr || capacity == 0) return;
    std::snprintf(buffer, capacity, "%u.%u.%u.%u", static_cast<unsigned>(word >> 24),
                  static_cast<unsigned>((word >> 16) & 0xFF),
                  static_cast<unsigned>((word >> 8) & 0xFF), static_cast<unsigned>(word & 0xFF));
}
