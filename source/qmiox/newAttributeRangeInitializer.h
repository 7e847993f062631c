// Creates an attribute range initializer through its class.
#pragma once
#include <cstdint>

#include "qexp/iAttributeRangeInitializer.h"
#include "qobj/tClass.h"

namespace nQVELX100 {

// Null with -89000 when the class makes something that is not a range initializer; the stray
// instance is deleted again through the class.
nQEXP200::iAttributeRangeInitializer* newAttributeRangeInitializer(const nQOBJ100::tClass& cls,
                                                                   int32_t& status);

}  // namespace nQVELX100
