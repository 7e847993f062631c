#include "qmiox/unboundedRangeFlyweights.h"

#include <limits>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/aiChannelUnboundedRanges.h"

namespace nQVELX100 {
namespace {

// The accessory range initializers' flyweights first, then those of the per-model
// initializers (one per board model for the channel attribute 6124).
nQEXP200::tContinuousRangeFlyweight<double>* const kUnboundedRangeFlyweights[] = {
    &kAIChannel6124Ranges[0],
    &kAIChannel6124Ranges[1],
    &kAIChannel6124Ranges[2],
    &kAIChannel6124Ranges[3],
    &kAIChannel6124Ranges[4],
    &kAIChannel6124Ranges[5],
    &kAIChannel6124Ranges[6],
    &kAIChannel6124Ranges[7],
    &kAIChannel6124Ranges[8],
    &kAIChannel6124Ranges[9],
    &kAIChannel6124Ranges[10],
    &kAIChannel6124Ranges[11],
    &kAIChannel6124Ranges[12],
    &kAIChannel6124Ranges[13],
    &kAIChannel6124Ranges[14],
    &kAIChannel6124Ranges[15],
    &kAIChannel6124Ranges[16],
    &kAIChannel6124Ranges[17],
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
