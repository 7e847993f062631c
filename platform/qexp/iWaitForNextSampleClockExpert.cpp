#include "qexp/iWaitForNextSampleClockExpert.h"

namespace nQEXP200 {

nQOBJ100::tClassIDWord iWaitForNextSampleClockExpert::kClassIDWord =
    &iWaitForNextSampleClockExpert::kClassIDWord;

void* iWaitForNextSampleClockExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iWaitForNextSampleClockExpert, nQOBJ100::tObject>(this,
                                                                                        classID);
}

// Known to the broker by its class-id word only, like the other expert interfaces: it is never
// created by name.
const nQOBJ100::tClass& iWaitForNextSampleClockExpert::getInterfaceClass() {
    static nQOBJ100::tClassImplementation implementation(
        "nQEXP200::iWaitForNextSampleClockExpert", nullptr, nullptr, &kClassIDWord,
        nQOBJ100::tClassImplementation::kByClassIDOnly);
    return *implementation.getClass();
}

}  // namespace nQEXP200
