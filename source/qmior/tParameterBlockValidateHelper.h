// The check of a control's parameter block on the remote side.
#pragma once
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// -50004 when the status is good and there is no block.
void validateParameterBlock(const void* block, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
