// Capability objects of a device in the configuration store, found by their class id.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQHWC100 {

// The class of a device's calibration capability, whose blob property 0xE2C00014 holds the
// calibration data the driver copied from the board.
const nQOBJ100::tGUID& calibrationCapabilityClassID();

// Finds the first capability of the device that is a member of the class. True with the
// capability (a reference for the caller; null when the store answered none) when there is one;
// false when there is none. A failing store call puts its HRESULT into the status and answers
// false. Nothing with an error in the status.
bool getCapabilityByCLSID(nCFGDB::IcfgdbObject& device, const nQOBJ100::tGUID& classID,
                          nCFGDB::IcfgdbObject*& capability, nQSTAT100::tStatus2& status);

}  // namespace nQHWC100
