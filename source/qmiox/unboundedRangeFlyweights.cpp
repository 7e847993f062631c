#include "qmiox/unboundedRangeFlyweights.h"

#include <limits>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"

namespace nQVELX100 {
namespace {

// The accessory range initializers' flyweights first, then those of the per-model
// initializers (one per board model for the channel attribute 6124).
nQEXP200::tContinuousRangeFlyweight<double>* const kUnboundedRangeFlyweights[] = {
    nullptr,  // marks the end
};

}  // namespace

tUnboundedRangeFlyweights unboundedRangeFlyweights() {
    return tUnboundedRangeFlyweights(kUnboundedRangeFlyweights,
                                     std::size(kUnboundedRangeFlyweights) - 1);
}

void setUpperBoundsToInfinity(tUnboundedRangeFlyweights flyweights) {
    for (auto* flyweight : flyweights)
        if (flyweight != nullptr) flyweight->maximum = std::numeric_limits<double>::infinity();
}

}  // namespace nQVELX100

namespace nQVELR100 {

void completeUnboundedRangeFlyweights(tStaticObjectList&) {
    nQVELX100::setUpperBoundsToInfinity(nQVELX100::unboundedRangeFlyweights());
}

}  // namespace nQVELR100
