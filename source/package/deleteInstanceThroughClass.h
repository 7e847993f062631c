// Deletes a brokered object through the class of its tObject part, so the broker that made it
// also takes it apart.
#pragma once

#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// Null is ignored; the deleter's failure goes into a good status.
void deleteInstanceThroughClass(nQOBJ100::tObject* object, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
