// Driver access by device GUID: controls without a handle, and the driver clients of other
// devices.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/iControlParameterBlock.h"
#include "qstat/tStatus2.h"

namespace nQRTL120 {

class tDriverBroker {
  public:
    // The device's driver on `host` ("", "localhost" or "127.0.0.1": the current machine);
    // blocks as for iDriverHandle::control. A device that is not on that host is -88340.
    static void controlDriver(const nQOBJ100::tGUID& device, const std::string& host, uint32_t code,
                              nQRTL100::iControlParameterBlock* input,
                              nQRTL100::iControlParameterBlock* output,
                              nQSTAT100::tStatus2& status);
    // Makes the device's driver client by its registered class name and, when it is an
    // nQRTL120::iDriverClient, initializes it with a handle for the device; a failed
    // initialize deletes it again. Null on failure.
    static nQOBJ100::tObject* createDriverClient(const nQOBJ100::tGUID& device,
                                                 nQSTAT100::tStatus2& status);
    // Deletes a client made by createDriverClient; any other object is -88341. Null is ignored.
    static void destroyDriverClient(nQOBJ100::tObject* client, nQSTAT100::tStatus2& status);
};

}  // namespace nQRTL120
