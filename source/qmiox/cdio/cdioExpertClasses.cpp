// Registration of the correlated digital channel expert.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"

namespace nQVELR100 {

void registerCDIOChannelExpertClass(tStaticObjectList& list) {
    list.registerClass<nQVELX100::tCDIOChannelExpert>(nQVELX100::tCDIOChannelExpert::kClassName);
}

}  // namespace nQVELR100
