#include "qexp/iWaitForNextSampleClockExpert.h"

namespace nQEXP200 {

nQOBJ100::tClassIDWord iWaitForNextSampleClockExpert::kClassIDWord =
    &iWaitForNextSampleClockExpert::kClassIDWord;
void* iWaitForNextSampleClockExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iWaitForNextSampleClockExpert, nQOBJ100::tObject>(this,
                                                                                        classID);
}

}  // namespace nQEXP200
