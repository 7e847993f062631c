#include "qmiox/newAttributeRangeInitializer.h"

#include "qmior/status.h"

namespace nQVELX100 {

nQEXP200::iAttributeRangeInitializer* newAttributeRangeInitializer(const nQOBJ100::tClass& cls,
                                                                   int32_t& status) {
    nQOBJ100::tObject* object = cls.newInstance(status);
    auto* initializer = nQOBJ100::checkedCast<nQEXP200::iAttributeRangeInitializer>(object);
    if (initializer != nullptr) return initializer;
    nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
    if (object != nullptr) {
        int32_t local = 0;
        cls.deleteInstance(object, local);
        nQVELR100::mergeCode(status, local);
    }
    return nullptr;
}

}  // namespace nQVELX100
