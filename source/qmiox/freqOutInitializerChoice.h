// The frequency-output experts do not take their initializers from the per-model table: they
// pick one of the generated frequency-output cells by what the board's record says of its
// digital ports and its reference clock.
#pragma once

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"

namespace nQVELX100 {

// Port 0 with 6 lines and port 1 with 4: the "PFI8" cell; 2 and 8 lines: the "PFI5" cell; any
// other layout, no static digital I/O table or fewer than two ports: the "PFI14" cell.
tAttributeInitializerFunction findFREQOUTChannelAttributeInitializer(
    const nQVELRLP100::tDeviceModelRecord& record);

// The cell with the reference-clock attributes when the timing record has a reference clock,
// else the one without (also without a timing record).
tAttributeInitializerFunction findFREQOUTDeviceAttributeInitializer(
    const nQVELRLP100::tDeviceModelRecord& record);

}  // namespace nQVELX100
