// One driver control over any of the three routes to a board's driver: a driver handle, the
// driver proxy of a driver initializer, or the driver broker by device GUID and host.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iDriverHandle.h"
#include "qrtl/tDriverProxy.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// A device reached through the driver broker.
struct tBrokeredDevice {
    nQOBJ100::tGUID device;
    std::string host;  // "", "localhost" or "127.0.0.1": this machine
};

// A null block stands for "none". Nothing is sent with an error in the status.
void sendDriverControl(nQRTL120::iDriverHandle& handle, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);
void sendDriverControl(nQRTL100::tDriverProxy& proxy, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);
void sendDriverControl(const tBrokeredDevice& device, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
