/*
 * Defines the self-addressed id words that casts compare, and binds an object's class on the first
 * good getClass call, trying again on later calls while the lookup still answers null.
 */
#include "qobj/tObject.h"

#include "qobj/iNetworkVersion.h"
#include "qobj/tClass.h"

namespace nQOBJ100 {

tClassIDWord tObject::kClassIDWord = &tObject::kClassIDWord;

tObject::~tObject() = default;

void* tObject::___CPPKRLDynamicCast(const void* classID) { return ___CPPKRLCast(classID); }

tClass* tObject::getClass(int32_t& status) {
    if (mClass == nullptr && status >= 0) mClass = tClass::forClassIDWord(_getClassIDWord());
    return mClass;
}

}  // namespace nQOBJ100

nQOBJ100::tClassIDWord nQRPCServer100::iNetworkVersion::kClassIDWord =
    &nQRPCServer100::iNetworkVersion::kClassIDWord;
