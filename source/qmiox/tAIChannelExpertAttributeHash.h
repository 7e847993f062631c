// The hash of the AI channel expert's 51 attribute ids.
#pragma once
#include <cstdint>

#include "qmiox/tListedAttributeHash.h"

namespace nQVELX100 {

class tAIChannelExpertAttributeHash
    : public tListedAttributeHash<tAIChannelExpertAttributeHash, 51> {
  public:
    tAIChannelExpertAttributeHash();
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
};

}  // namespace nQVELX100
