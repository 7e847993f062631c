// The table of a device expert's failed initialize: what every case must have given back once
// the expert is gone, and undoing the stand-in failures a case arranged.
#pragma once

#include "qexp/testing.h"

namespace nQVELRU_TEST {

// No store reference, reserved id, hardware configuration, terminal utilities, brokered
// instance or stream flavour is left; the DMA experts are the caller's to count.
void expectDeviceExpertLeftNothing(nQEXP200::testing::tRuntimeTaskFacade& facade);

// The stand-ins back to working and the facade's casts answering; the board is the caller's
// to set up again.
void undoDeviceExpertFailureCase(nQEXP200::testing::tRuntimeTaskFacade& facade);

}  // namespace nQVELRU_TEST
