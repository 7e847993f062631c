// Reads a kernel-side driver's tunable 32-bit parameters.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQRTBASE100 {

class iGlobalDriverParametersDataProvider {
  public:
    virtual ~iGlobalDriverParametersDataProvider() = default;
    // True when the value was read into *result; *result is 0 whenever the answer is false.
    virtual bool readU32Parameter(const char* driverName, const char16_t* valueName,
                                  uint32_t* result, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQRTBASE100
