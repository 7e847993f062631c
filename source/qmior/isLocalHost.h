// Whether a device's runtime host is this machine.
#pragma once
#include <string>

#include "qstat/tStatus2.h"

namespace nQVELR100 {

// True for an empty name, "localhost" and "127.0.0.1", compared exactly; false with an error
// in the status. The status is never changed.
bool isLocalHost(const std::string& host, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
