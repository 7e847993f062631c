// The hash of the AI wiring sub-expert's 12 attribute ids, indexed by an id's low byte.
#pragma once
#include <cstdint>

#include "qmiox/iAttributeHash.h"

namespace nQVELX100 {

class tAIWiringSubExpertAttributeHash : public iAttributeHash {
  public:
    static constexpr uint32_t kSize = 12;

    uint32_t size() const override { return kSize; }
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
    const uint32_t* begin() const override;
    const uint32_t* end() const override;

    // The library's one instance, from load to unload; null outside that time.
    static const tAIWiringSubExpertAttributeHash* getInstance();
    static void createInstance(nQVELR100::tStaticObjectList& list);
};

}  // namespace nQVELX100
