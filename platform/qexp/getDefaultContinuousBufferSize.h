// The framework's default buffer size, in samples per channel, of a continuous task at a rate.
#pragma once
#include <cstdint>

namespace nQMEX200 {

uint64_t getDefaultContinuousBufferSize(double rate);

}  // namespace nQMEX200
