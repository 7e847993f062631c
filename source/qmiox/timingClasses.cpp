// Registration of the timing expert base, its timebase sub-experts and the wait for the next
// sample clock.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"

namespace nQVELR100 {

void registerTimingClasses(tStaticObjectList& list) {
    list.registerClass<nQVELX100::tWaitForNextSampleClockExpert>(
        nQVELX100::tWaitForNextSampleClockExpert::kClassName);
}

}  // namespace nQVELR100
