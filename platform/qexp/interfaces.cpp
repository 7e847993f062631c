// Class-id words of the expert framework's interfaces.
#include "qexp/iAttribute.h"
#include "qexp/iAttributeRangeInitializer.h"
#include "qexp/iTaskFacade.h"

namespace nQEXP200 {

// The word is initialised with its own address, so its value differs from that of every other
// interface and no id has to be assigned by hand.
nQOBJ100::tClassIDWord iAttribute::kClassIDWord = &iAttribute::kClassIDWord;
void* iAttribute::___CPPKRLDynamicCast(const void* classID) {
    // The type arguments name the class itself and then its direct base; keep them in step with
    // the inheritance in the header.
    return nQOBJ100::castThroughBases<iAttribute, nQOBJ100::tObject>(this, classID);
}

nQOBJ100::tClassIDWord iTaskFacade::kClassIDWord = &iTaskFacade::kClassIDWord;
void* iTaskFacade::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iTaskFacade, nQOBJ100::tObject>(this, classID);
}

nQOBJ100::tClassIDWord iAttributeRangeInitializer::kClassIDWord =
    &iAttributeRangeInitializer::kClassIDWord;
void* iAttributeRangeInitializer::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iAttributeRangeInitializer, nQOBJ100::tObject>(this, classID);
}

}  // namespace nQEXP200
