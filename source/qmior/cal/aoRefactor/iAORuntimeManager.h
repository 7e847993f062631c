// An analog output runtime of a calibration: one code at a time on one output channel.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iAORuntimeManager {
  public:
    virtual ~iAORuntimeManager() = default;
    // Sets fields 2 to 5 of the channel's DAC record and brings its parts to the started state.
    virtual void configureChannel(uint32_t channel, int32_t field2, int32_t field3, int32_t field4,
                                  int32_t field5, uint32_t unused, nQSTAT100::tStatus2& status) = 0;
    // One 16-bit code to the channel's output stream.
    virtual void writeCode(uint32_t channel, uint16_t code, nQSTAT100::tStatus2& status) = 0;
    // Stops every started channel and tears the runtime down.
    virtual void close(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
