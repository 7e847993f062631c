// Refreshes an attribute's coerced value before it is read.
#pragma once

#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iAttribute;

class iAttributeRetrievalStrategy {
  public:
    virtual ~iAttributeRetrievalStrategy() = default;
    virtual void retrieveAttribute(iAttribute& attribute, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQEXP200
