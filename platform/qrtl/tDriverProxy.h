// The driver of one device, reached by its GUID: the proxy the framework hands to a driver
// initializer, and the handle the plug-in makes for itself.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class tDriverProxy {
  public:
    explicit tDriverProxy(const nQOBJ100::tGUID& device) : mDevice(device) {}
    // Blocks as for nQRTL120::iDriverHandle::control.
    void control(uint32_t code, iControlParameterBlock* input, iControlParameterBlock* output,
                 nQSTAT100::tStatus2& status);
    nQOBJ100::tGUID getDeviceGUID(nQSTAT100::tStatus2& status) const;

  private:
    nQOBJ100::tGUID mDevice;
};

}  // namespace nQRTL100

namespace nQRTL120 {

class tDriverProxy : public iDriverHandle {
  public:
    explicit tDriverProxy(const nQOBJ100::tGUID& device);
    tDriverProxy(const tDriverProxy&) = delete;
    tDriverProxy& operator=(const tDriverProxy&) = delete;
    ~tDriverProxy() override;

    iDriverHandle* clone(nQSTAT100::tStatus2& status) override;
    void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                 nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) override;
    nQOBJ100::tGUID getDeviceGUID(nQSTAT100::tStatus2& status) override;
    // "" for a board on the current machine, else the board's machine.
    std::string getHostName(nQSTAT100::tStatus2& status) override;

  private:
    nQOBJ100::tGUID mDevice;
};

}  // namespace nQRTL120
