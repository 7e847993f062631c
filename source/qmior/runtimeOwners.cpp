/*
 * Destroys runtimes and change lists through their factories; a deleter has no caller's status, so
 * each gives the factory a local one.
 */
#include "qmior/runtimeOwners.h"

namespace nQVELR100 {

void tRuntimeDeleter::operator()(nQRTL110::iRuntime* runtime) const {
    nQSTAT100::tStatus2 dropped;
    nQRTL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
}

void tChangeListDeleter::operator()(nQRTL100::iRuntimeSpecificationChangeList* list) const {
    nQSTAT100::tStatus2 dropped;
    nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(list, dropped);
}

}  // namespace nQVELR100
