// The framework's numeric attribute code.
#pragma once
#include <cstdint>

namespace nQATTR100 {

using tAttributeID = uint32_t;

}  // namespace nQATTR100
