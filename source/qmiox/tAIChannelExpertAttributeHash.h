// The hash of the AI channel expert's 51 attribute ids.
#pragma once
#include <cstdint>

#include "qmiox/iAttributeHash.h"

namespace nQVELX100 {

class tAIChannelExpertAttributeHash : public iAttributeHash {
  public:
    static constexpr uint32_t kSize = 51;

    uint32_t size() const override { return kSize; }
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
    const uint32_t* begin() const override;
    const uint32_t* end() const override;

    // The library's one instance, from load to unload; null outside that time.
    static const tAIChannelExpertAttributeHash* getInstance();
    static void createInstance(nQVELR100::tStaticObjectList& list);
};

}  // namespace nQVELX100
