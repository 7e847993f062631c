// The hash of the AI wiring sub-expert's 12 attribute ids, indexed by an id's low byte.
#pragma once
#include <cstdint>

#include "qmiox/tListedAttributeHash.h"

namespace nQVELX100 {

class tAIWiringSubExpertAttributeHash
    : public tListedAttributeHash<tAIWiringSubExpertAttributeHash, 12> {
  public:
    tAIWiringSubExpertAttributeHash();
    uint32_t indexOf(nQATTR100::tAttributeID id) const override;
};

}  // namespace nQVELX100
