/*
 * Instantiates the class through the shared newInstanceAs helper, with iAttributeRangeInitializer
 * as the required type, and hands back its result unchanged.
 */
#include "qmiox/newAttributeRangeInitializer.h"

#include "qmior/newInstanceAs.h"

namespace nQVELX100 {

nQEXP200::iAttributeRangeInitializer* newAttributeRangeInitializer(const nQOBJ100::tClass& cls,
                                                                   int32_t& status) {
    return newInstanceAs<nQEXP200::iAttributeRangeInitializer>(cls, status);
}

}  // namespace nQVELX100
