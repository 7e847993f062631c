// What the route experts need of the framework's expert interfaces: the adder through which
// an expert hands its items (control operations among them) to the framework's lists.
#pragma once

#include "qstat/tStatus2.h"

namespace nQEXP200 {

template <class T>
class iItemAdder {
  public:
    virtual ~iItemAdder() = default;
    // Slot 2 of the framework's adder.
    virtual void add(const T& item, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQEXP200
