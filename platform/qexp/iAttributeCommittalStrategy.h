// Applies an attribute change to a committed task.
#pragma once

#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iAttribute;

class iAttributeCommittalStrategy {
  public:
    virtual ~iAttributeCommittalStrategy() = default;
    // The framework judges the commit by the status alone; the answer is handed back to the
    // caller of the setter.
    virtual bool commitAttribute(iAttribute& attribute, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQEXP200
