// A per-device driver object through which driver controls travel.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qstat/tStatus2.h"

namespace nQRTL120 {

// The input block goes to the driver up to its capacity. The driver's answer is written into
// the output block from its start, so the output's write position is the answer's length and
// its read position 0; beyond the answer the block keeps what it held.
class iDriverHandle {
  public:
    virtual ~iDriverHandle() = default;
    // Slot 1: a new handle for the same device, owned by the caller.
    virtual iDriverHandle* clone(nQSTAT100::tStatus2& status) = 0;
    // Slot 2.
    virtual void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                         nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) = 0;
    // Slot 3.
    virtual nQOBJ100::tGUID getDeviceGUID(nQSTAT100::tStatus2& status) = 0;
    // Slot 4: the machine that holds the device; "" when it is the machine running the caller.
    virtual std::string getHostName(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQRTL120
