// Owners of a runtime and a change list made by the runtime library's factories: each ends
// through its factory, the outcome dropped, so that neither is left behind on any path.
#pragma once
#include <memory>

#include "qmior/status.h"
#include "qrtl/iRuntime.h"
#include "qrtl/iRuntimeSpecificationChangeList.h"

namespace nQVELR100 {

struct tRuntimeDeleter {
    void operator()(nQRTL110::iRuntime* runtime) const;
};
struct tChangeListDeleter {
    void operator()(nQRTL100::iRuntimeSpecificationChangeList* list) const;
};

using tRuntimeOwner = std::unique_ptr<nQRTL110::iRuntime, tRuntimeDeleter>;
using tChangeListOwner =
    std::unique_ptr<nQRTL100::iRuntimeSpecificationChangeList, tChangeListDeleter>;

// One step that must run whatever came before it: under a status of its own, merged into the
// caller's (the first error wins).
template <class tStep>
void separateStep(nQSTAT100::tStatus2& status, tStep step) {
    nQSTAT100::tStatus2 own;
    step(own);
    mergeStatus(status, own);
}

}  // namespace nQVELR100
