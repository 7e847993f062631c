// The framework's collector of list items (control operations, terminals, class names): an
// expert hands each item to the adder it was given.
#pragma once

#include "qstat/tStatus2.h"

namespace nQEXP200 {

template <class T>
class iItemAdder {
  public:
    virtual ~iItemAdder() = default;
    // Slot 2 of the framework's adder; the adder keeps a copy.
    virtual void add(const T& item, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQEXP200
