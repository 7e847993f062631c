/*
 * Creates the AI experts' attribute hashes in a fixed order, handing each the caller's static
 * object list; a further hash class would need its own call here.
 */
#include "qmiox/iAttributeHash.h"

#include "package/staticObjectSteps.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qmiox/tAIDeviceExpertAttributeHash.h"
#include "qmiox/tAIWiringSubExpertAttributeHash.h"

namespace nQVELR100 {

void buildAttributeHashes(tStaticObjectList& list) {
    nQVELX100::tAIChannelExpertAttributeHash::createInstance(list);
    nQVELX100::tAIDeviceExpertAttributeHash::createInstance(list);
    nQVELX100::tAIWiringSubExpertAttributeHash::createInstance(list);
}

}  // namespace nQVELR100
