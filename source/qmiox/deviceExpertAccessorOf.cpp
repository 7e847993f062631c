/*
 * Searches one object for a second interface, starting both casts from its tObject base; the
 * language's cast runs only after checkedCast gives null.
 */
#include "qmiox/deviceExpertAccessorOf.h"

#include "qobj/tObject.h"

namespace nQVELX100 {

nQEXP200::iDeviceExpertAccessor* deviceExpertAccessorOf(nQEXP200::iDeviceExpert* expert) {
    if (expert == nullptr) return nullptr;
    auto* object = static_cast<nQOBJ100::tObject*>(expert);
    if (auto* accessor = nQOBJ100::checkedCast<nQEXP200::iDeviceExpertAccessor>(object))
        return accessor;
    return dynamic_cast<nQEXP200::iDeviceExpertAccessor*>(object);
}

}  // namespace nQVELX100
