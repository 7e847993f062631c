// Disables a device's child devices and enables them again; the driver client owns it.
#pragma once

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iChildDeviceDisabler {
  public:
    virtual ~iChildDeviceDisabler() = default;
    virtual void disableChildren(nQSTAT100::tStatus2& status) = 0;
    virtual void enableChildren(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
