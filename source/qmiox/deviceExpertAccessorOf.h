// The accessor part of a device expert, for the experts that hand device queries to a parent.
#pragma once

#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"

namespace nQVELX100 {

// Null for a null expert or one that is no accessor. The broker's cast is asked first; an
// expert whose cast does not list the accessor part (the AI device expert's does not) is found
// through the language's cast, as the framework's host finds it.
nQEXP200::iDeviceExpertAccessor* deviceExpertAccessorOf(nQEXP200::iDeviceExpert* expert);

}  // namespace nQVELX100
