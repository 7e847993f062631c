// What the hardware configuration asks a device's physical-channel supplier, which the device
// driver's plug-in registers by class name.
#pragma once
#include <vector>

#include "qhwc/tPhysicalChannelInfo.h"
#include "qhwc/tQDCConfiguration.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQHWC100 {

class iPhysicalChannelSupplier : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // Appends the device's physical channels to `channels`.
    virtual void supply(const nQOBJ100::tGUID& device, std::vector<tPhysicalChannelInfo>& channels,
                        tQDCConfiguration& configuration, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQHWC100
