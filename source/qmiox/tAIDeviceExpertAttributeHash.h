// The hash of the AI device expert's 7 attribute ids, indexed by an id's low byte.
#pragma once
#include <cstdint>

#include "qmiox/iAttributeHash.h"

namespace nQVELX100 {

class tAIDeviceExpertAttributeHash : public iAttributeHash {
  public:
    static constexpr uint32_t kSize = 7;

    uint32_t size() const override { return kSize; }
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
    const uint32_t* begin() const override;
    const uint32_t* end() const override;

    // The library's one instance, from load to unload; null outside that time.
    static const tAIDeviceExpertAttributeHash* getInstance();
    static void createInstance(nQVELR100::tStaticObjectList& list);
};

}  // namespace nQVELX100
