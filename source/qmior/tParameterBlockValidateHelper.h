// The check of a control's parameter block on the remote side.
#pragma once
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// -50004 when the status is good and there is no block.
void validateParameterBlock(const void* block, nQSTAT100::tStatus2& status);

// Takes the status of a control's block reads and writes into a good caller's status: an error
// replaces it, the overrun warning 88800 becomes -50150, other warnings are dropped. True when
// the caller's status then holds no error.
bool mergeParameterBlockStatus(const nQSTAT100::tStatus2& block, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
