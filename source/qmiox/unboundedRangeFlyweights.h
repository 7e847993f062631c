// Continuous double ranges without an upper bound. Their flyweights are constant data apart
// from the upper bound, which the library sets to +infinity when it loads, before any expert
// exists.
#pragma once
#include <span>

#include "qexp/tContinuousRangeFlyweight.h"

namespace nQVELX100 {

using tUnboundedRangeFlyweights = std::span<nQEXP200::tContinuousRangeFlyweight<double>* const>;

// Every flyweight that is completed at load, in the order of completion. Owners of such a
// flyweight add it to the list in unboundedRangeFlyweights.cpp.
tUnboundedRangeFlyweights unboundedRangeFlyweights();

void setUpperBoundsToInfinity(tUnboundedRangeFlyweights flyweights);

}  // namespace nQVELX100
