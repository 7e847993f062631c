/*
 * Gives the observable attribute a class id of its own and answers casts to it, passing other ids
 * to the underlying attribute; int32_t is instantiated.
 */
#include "qexp/tAttributeObservable.h"

namespace nQEXP200 {

template <class T, class S>
nQOBJ100::tClassIDWord tAttributeObservable<T, S>::kClassIDWord =
    &tAttributeObservable<T, S>::kClassIDWord;

template <class T, class S>
void* tAttributeObservable<T, S>::___CPPKRLDynamicCast(const void* classID) {
    if (classID == &kClassIDWord) return static_cast<void*>(this);
    return tAttribute<T, S>::___CPPKRLCast(classID);
}

template class tAttributeObservable<int32_t>;

}  // namespace nQEXP200
