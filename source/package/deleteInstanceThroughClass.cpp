#include "package/deleteInstanceThroughClass.h"

#include "qmior/status.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

void deleteInstanceThroughClass(nQOBJ100::tObject* object, nQSTAT100::tStatus2& status) {
    if (object == nullptr) return;
    // A fresh code: an error already in the status must not stop the deletion.
    int32_t code = 0;
    nQOBJ100::tClass* cls = object->getClass(code);
    if (cls == nullptr) return;
    cls->deleteInstance(object, code);
    if (code < 0) setCode(status, code);
}

}  // namespace nQVELR100
