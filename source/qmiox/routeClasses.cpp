// The route classes of the expert layer, registered by name.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/dravik/tDravikSampleOutputRouteExpert.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/tRTXRouteSpecifierStrategy.h"
#include "qmiox/tRouteExpert.h"
#include "qmiox/zora/tZORASampleOutputRouteExpert.h"

namespace nQVELR100 {

// Enters the expert layer's route strategies, parameter blocks and output route experts in the
// list under their qualified names.
void registerRouteClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    // The two interfaces are entered as abstract classes, ahead of the concrete parameter block
    // that derives from the second one.
    list.registerAbstractClass<iRouteSpecifierStrategy>("nQVELX100::iRouteSpecifierStrategy");
    list.registerAbstractClass<iRouteSpecifierStrategyParamBlock>(
        "nQVELX100::iRouteSpecifierStrategyParamBlock");
    list.registerClass<tZORASampleOutputRouteExpert>("nQVELX100::tZORASampleOutputRouteExpert");
    // This class supplies its own registered name; the names given as literals here have to be
    // changed by hand when a class is renamed.
    list.registerClass<tDravikSampleOutputRouteExpert>(tDravikSampleOutputRouteExpert::kClassName);
    list.registerClass<tRTXRouteSpecifierStrategy>("nQVELX100::tRTXRouteSpecifierStrategy");
    list.registerClass<tRTXRouteSpecifierStrategyParamBlock>(
        "nQVELX100::tRTXRouteSpecifierStrategyParamBlock");
    list.registerClass<tOutputRouteExpert>("nQVELX100::tOutputRouteExpert");
}

}  // namespace nQVELR100
