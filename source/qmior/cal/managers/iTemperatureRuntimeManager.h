// A runtime of the board's temperature-sensor part, read one word pair at a time.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iTemperatureRuntimeManager {
  public:
    // Closes first.
    virtual ~iTemperatureRuntimeManager() = default;
    virtual void open(nQSTAT100::tStatus2& status) = 0;
    // One reading: answers the first word and stores the second, the reading, in `second`.
    virtual uint32_t readRaw(uint32_t& second, nQSTAT100::tStatus2& status) = 0;
    virtual void close(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
