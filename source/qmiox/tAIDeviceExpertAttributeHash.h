// The hash of the AI device expert's 7 attribute ids, indexed by an id's low byte.
#pragma once
#include <cstdint>

#include "qmiox/tListedAttributeHash.h"

namespace nQVELX100 {

class tAIDeviceExpertAttributeHash : public tListedAttributeHash<tAIDeviceExpertAttributeHash, 7> {
  public:
    tAIDeviceExpertAttributeHash();
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
};

}  // namespace nQVELX100
