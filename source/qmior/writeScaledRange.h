// A scaled range in a control parameter block.
#pragma once

#include "qmior/tScaledValue.h"
#include "qrtl/iControlParameterBlock.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// The minimum, then the maximum, each as i32 mantissa, i16 exponent and i16 unit: 16 bytes.
// A block without room leaves the overrun warning in the status.
void writeScaledRange(nQRTL100::iControlParameterBlock& block, const tScaledRange& range,
                      nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
