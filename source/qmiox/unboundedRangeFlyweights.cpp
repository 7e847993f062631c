/*
 * Sets the upper bound of a fixed list of range flyweights to +infinity. The load step hands the
 * whole list, as a span over a constant pointer array, to the function that writes each maximum. A
 * flyweight missing from the array is not touched here.
 */
#include "qmiox/unboundedRangeFlyweights.h"

#include <limits>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/Accessories/accessoryRangeInitializers.h"
#include "qmiox/modelAttributeInitializers.h"

namespace nQVELX100 {
namespace {

// The accessory range initializers' flyweights first, then those of the per-model
// initializers (one per board model for the channel attribute 6124).
nQEXP200::tContinuousRangeFlyweight<double>* const kUnboundedRangeFlyweights[] = {
    &kTXC_20CJCSensor4193Range,
    &kPCIZ820AIChannel6124Range,
    &kPCIZ822AIChannel6124Range,
    &kPCIZ840AIChannel6124Range,
    &kPCIZ850AIChannel6124Range,
    &kPCIZ862AIChannel6124Range,
    &kPCIZ864AIChannel6124Range,
    &kPCIZ872AIChannel6124Range,
    &kPCIZ874AIChannel6124Range,
    &kPCIZ880AIChannel6124Range,
    &kPCIZ890AIChannel6124Range,
    &kPXIZ840AIChannel6124Range,
    &kPXIZ850AIChannel6124Range,
    &kPXIZ862AIChannel6124Range,
    &kPXIZ864AIChannel6124Range,
    &kPXIZ872AIChannel6124Range,
    &kPXIZ874AIChannel6124Range,
    &kPXIZ880AIChannel6124Range,
    &kPXIeZ866AIChannel6124Range,
    nullptr,  // marks the end
};

}  // namespace

tUnboundedRangeFlyweights unboundedRangeFlyweights() {
    // The array ends in a null entry, so the span is one shorter than the array: 20 elements give
    // a span of 19.
    return tUnboundedRangeFlyweights(kUnboundedRangeFlyweights,
                                     std::size(kUnboundedRangeFlyweights) - 1);
}

void setUpperBoundsToInfinity(tUnboundedRangeFlyweights flyweights) {
    // Null entries are skipped, so a span that still includes the end marker also works. Running
    // this twice gives the same bounds.
    for (auto* flyweight : flyweights)
        if (flyweight != nullptr) flyweight->maximum = std::numeric_limits<double>::infinity();
}

}  // namespace nQVELX100

namespace nQVELR100 {

void completeUnboundedRangeFlyweights(tStaticObjectList&) {
    nQVELX100::setUpperBoundsToInfinity(nQVELX100::unboundedRangeFlyweights());
}

}  // namespace nQVELR100
