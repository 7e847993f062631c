// Registration of the timing expert base, its timebase sub-experts and the wait for the next
// sample clock.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/tFixedFreqTimebaseSubExpert.h"
#include "qmiox/tMasterTimebaseSubExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"

namespace nQVELR100 {

void registerTimingClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tFixedFreqTimebaseSubExpert>(tFixedFreqTimebaseSubExpert::kClassName);
    list.registerClass<tMasterTimebaseSubExpert>(tMasterTimebaseSubExpert::kClassName);
    list.registerAbstractClass<tTimebaseSubExpert>(tTimebaseSubExpert::kClassName);
    list.registerClass<tTimingExpert>(tTimingExpert::kClassName);
    list.registerClass<tWaitForNextSampleClockExpert>(tWaitForNextSampleClockExpert::kClassName);
}

}  // namespace nQVELR100
