// The analog trigger classes the library registers by name.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/dravik/tDravikAnalogTriggerSubExpert.h"
#include "qmiox/iCapsProvider.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"

namespace nQVELR100 {

// Enters the two interface types as abstract classes and the two trigger sub-experts as concrete
// ones. The name given for a type is the kClassName it declares itself, so changing that constant
// also changes the name under which the class is registered.
void registerAnalogTriggerClasses(tStaticObjectList& list) {
    list.registerAbstractClass<nQVELX100::iChipAnalogTriggerSubExpert>(
        nQVELX100::iChipAnalogTriggerSubExpert::kClassName);
    list.registerAbstractClass<nQVELX100::iCapsProvider>(nQVELX100::iCapsProvider::kClassName);
    list.registerClass<nQVELX100::tDravikAnalogTriggerSubExpert>(
        nQVELX100::tDravikAnalogTriggerSubExpert::kClassName);
    list.registerClass<nQVELX100::tZORAAnalogTriggerSubExpert>(
        nQVELX100::tZORAAnalogTriggerSubExpert::kClassName);
}

}  // namespace nQVELR100
