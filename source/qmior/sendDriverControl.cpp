/*
 * Forwards one driver control to a handle, a proxy or the broker, with the same guard in front of
 * each route. The caller's status is passed on, so the route reports straight into it.
 */
#include "qmior/sendDriverControl.h"

#include "qrtl/tDriverBroker.h"

namespace nQVELR100 {

void sendDriverControl(nQRTL120::iDriverHandle& handle, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) {
    // Only an error stops the control; with a warning, a positive code, it is still sent.
    if (status.code < 0) return;
    handle.control(code, input, output, status);
}

void sendDriverControl(nQRTL100::tDriverProxy& proxy, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    proxy.control(code, input, output, status);
}

void sendDriverControl(const tBrokeredDevice& device, uint32_t code,
                       nQRTL100::iControlParameterBlock* input,
                       nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    nQRTL120::tDriverBroker::controlDriver(device.device, device.host, code, input, output, status);
}

}  // namespace nQVELR100
