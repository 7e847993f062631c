// Disables a device's child devices and enables them again; the driver client owns it.
#pragma once

#include <cstddef>

#include "package/tClassFrame.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iChildDeviceDisabler {
  public:
    // Disablers live in the platform allocator's storage.
    static void* operator new(std::size_t size) { return allocateObjectStorage(size); }
    static void operator delete(void* block) { freeObjectStorage(block); }

    virtual ~iChildDeviceDisabler() = default;
    virtual void disableChildren(nQSTAT100::tStatus2& status) = 0;
    virtual void enableChildren(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100
