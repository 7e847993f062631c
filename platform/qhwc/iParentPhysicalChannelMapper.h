// What the hardware configuration asks a device's parent physical channel mapper: which device
// experts serve one of its physical channels. The driver's plug-in registers the mapper by
// class name.
#pragma once
#include <string>
#include <vector>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qhwc/tQDCConfiguration.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQHWC100 {

// One device expert for a physical channel: the device it serves, the channel's names (the
// first is the one the channel is known by, "ai0") and the registered class of the expert
// (empty keeps the device's own).
struct tPhysicalChannelMapping {
    nQOBJ100::tGUID device;
    std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>> physicalChannelNames;
    std::string className;
};

class iParentPhysicalChannelMapper : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // Fills `mappings` with the mappings of the channel, its own first.
    virtual void mapPhysicalChannel(tQDCConfiguration& configuration,
                                    const tPhysicalChannelMapping& channel,
                                    std::vector<tPhysicalChannelMapping>& mappings,
                                    nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQHWC100
